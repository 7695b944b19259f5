#pragma once
// A soak of the socket session under forced disconnects: a frame loop of its own sends a command
// every few milliseconds through the real `AuthSession` while the loopback backend drops the
// connection after a few frames, again and again, and now and then answers a sign-in slowly or not
// at all, or refuses commands. Each command ends as the client's command layer ends it: accepted
// (delivered), refused by the backend, refused by the transport (reported "not connected"), or
// without a reply by its deadline (reported "no reply"). The figures compare that with the
// backend's record.
//
//   SoakFigures figures = run_session_soak({.url = ..., .disconnects = 120});
//   EXPECT_EQ(figures.twice, 0);
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "base/json/value.hpp"
#include "net/session/session.hpp"
#include "tests/support/fault_script.hpp"
#include "tests/support/loopback_backend.hpp"

namespace velmar::test_support {

struct SoakFigures {
    int disconnects = 0;
    int sent = 0;
    int delivered = 0;        // accepted by the backend
    int rejected = 0;         // refused by the backend: reported
    int refused = 0;          // the transport refused it: reported at once
    int timed_out = 0;        // no answer by its deadline: reported
    int unresolved = 0;       // none of the three when the run ended: lost
    int twice = 0;            // correlation ids the backend saw more than once
    int not_recorded = 0;     // answered, yet missing from the backend's record
    int failed_but_held = 0;  // reported failed, though the backend holds it (its answer died with the socket)
    long rss_before_kb = 0;
    long rss_after_kb = 0;
};

struct SoakPlan {
    int disconnects = 100;
    std::chrono::milliseconds command_every{4};
    std::chrono::milliseconds reply_deadline{2'000};
    unsigned seed = 7;
};

inline long resident_kb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
    return 0;
}

inline std::string soak_command(int number) {
    return json::write(json::Object{{"clientOriginatingMessageTypeId", "SendEventRequestDTO"},
                                    {"correlationId", "soak-" + std::to_string(number)},
                                    {"channelId", "desk"},
                                    {"text", "order " + std::to_string(number)}});
}

// `config` points at the backend of `faults`, whose inner handler answers the sign-in and every
// "SendEventRequestDTO" with an accepting "SendEventResponseDTO".
inline SoakFigures run_session_soak(session::AuthConfig config, FaultScript& faults, SoakPlan plan) {
    using Clock = std::chrono::steady_clock;
    SoakFigures figures;
    std::mt19937 random(plan.seed);
    std::uniform_int_distribution<int> frames_before_drop(2, 8);
    auto session = session::AuthSession::spawn(std::move(config), std::chrono::milliseconds(1'000));

    std::map<std::string, Clock::time_point> pending;  // correlation id -> deadline
    std::map<std::string, bool> outcome;               // correlation id -> delivered
    std::set<std::string> refused_by_backend;
    int number = 0;
    int sign_ins = 0;
    bool ready = false;
    auto next_command = Clock::now();
    const auto give_up_at = Clock::now() + std::chrono::minutes(30);
    bool measured_start = false;
    while (Clock::now() < give_up_at) {
        for (session::SessionEvent& event : session.take_inbound()) {
            if (std::holds_alternative<session::SessionAuthenticated>(event.value)) {
                ready = true;
                if (!measured_start) {
                    measured_start = true;
                    figures.rss_before_kb = resident_kb();
                }
                if (figures.disconnects < plan.disconnects) faults.drop_after_frames(frames_before_drop(random));
                // Now and then the next sign-in is slow or never answered, or commands are refused.
                ++sign_ins;
                if (sign_ins % 7 == 0) faults.slow_sign_in(std::chrono::milliseconds(300));
                if (sign_ins % 25 == 0) faults.ignore_sign_in(1);
                if (sign_ins % 5 == 0) faults.refuse_command("SendEventRequestDTO", 6);
            } else if (std::holds_alternative<session::SessionDisconnected>(event.value)) {
                ready = false;
                ++figures.disconnects;
            } else if (const auto* frame = std::get_if<session::SessionFrame>(&event.value)) {
                if (frame->frame.type_id != "SendEventResponseDTO") continue;
                auto reply = json::parse(frame->frame.text);
                const json::Value* id = reply ? reply->find("correlationId") : nullptr;
                if (!id || !id->is_string()) continue;
                if (auto found = pending.find(std::string(*id->as_string())); found != pending.end()) {
                    pending.erase(found);
                    const json::Value* verdict = reply->find("responseType");
                    const bool accepted = verdict && verdict->is_string() && *verdict->as_string() == "Accept";
                    outcome[std::string(*id->as_string())] = accepted;
                    ++(accepted ? figures.delivered : figures.rejected);
                    if (!accepted) refused_by_backend.emplace(*id->as_string());
                }
            }
        }
        const auto now = Clock::now();
        for (auto at = pending.begin(); at != pending.end();) {
            if (at->second > now) {
                ++at;
                continue;
            }
            outcome[at->first] = false;
            ++figures.timed_out;
            at = pending.erase(at);
        }
        const bool sending = figures.disconnects < plan.disconnects;
        if (sending && ready && now >= next_command) {
            next_command = now + plan.command_every;
            const std::string id = "soak-" + std::to_string(++number);
            ++figures.sent;
            if (session.send(soak_command(number))) {
                pending.emplace(id, now + plan.reply_deadline);
            } else {
                outcome[id] = false;
                ++figures.refused;
            }
        }
        if (!sending && pending.empty()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    figures.unresolved = static_cast<int>(pending.size());
    figures.rss_after_kb = resident_kb();
    const std::map<std::string, int> held = faults.commands("SendEventRequestDTO");
    for (const auto& [id, count] : held) {
        if (count > 1) ++figures.twice;
        if (auto found = outcome.find(id); found != outcome.end() && !found->second && !refused_by_backend.contains(id))
            ++figures.failed_but_held;
    }
    for (const auto& [id, delivered] : outcome)
        if (delivered && !held.contains(id)) ++figures.not_recorded;
    return figures;
}

// The inner handler of a soak backend: the usual sign-in, and an accepting answer to every
// "SendEventRequestDTO".
inline WsBackend::TextHandler soak_backend_script() {
    return [sign_in = sign_in_script({.redirect_empty = false})](WsBackend& backend, int connection, const std::string& text) {
        sign_in(backend, connection, text);
        auto message = json::parse(text);
        const json::Value* type = message ? message->find("clientOriginatingMessageTypeId") : nullptr;
        if (!type || !type->is_string() || *type->as_string() != "SendEventRequestDTO") return;
        const json::Value* id = message->find("correlationId");
        backend.send_text(connection, json::write(json::Object{{"serverOriginatingMessageTypeId", "SendEventResponseDTO"},
                                                               {"correlationId", id && id->is_string() ? *id->as_string() : ""},
                                                               {"responseType", "Accept"},
                                                               {"message", ""},
                                                               {"eventId", "e"}}));
    };
}

}  // namespace velmar::test_support
