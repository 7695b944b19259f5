#pragma once
// A soak of the real client under forced disconnects while a person uses it: the client runs under
// an X server of its own against the loopback backend's hub world; the person opens the Hub and,
// round after round, sends a message, the backend takes the socket away (a drop without a close
// frame, a close with an error code, a restart refusing upgrades with 503, upgrades refused with
// 401, a sign-in refused, and in long runs a sign-in never answered), the person sends another
// message while the client is down, and the client signs in again. At the end every message is
// held by the backend once, or the client reported it failed; none is lost or sent twice; the
// client is alive, follows on its last connection what it followed on its first, its transcript
// holds what the backend holds, and its resident memory is read before and after.
//
//   ClientSoakFigures figures = run_client_soak(home, {.disconnects = 100, .reconnect_delay = 250ms});
//   EXPECT_EQ(figures.lost, 0);
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>

#include "dashboard/dashboard_persist/mock_store.hpp"
#include "tests/e2e/live_client.hpp"
#include "tests/support/dashboard_world.hpp"
#include "tests/support/fault_script.hpp"
#include "tests/support/fixtures.hpp"
#include "tests/support/service_world.hpp"
// Last: the X headers define names such as None and Status.
#include "tests/e2e/x_person.hpp"

namespace velmar::e2e {

struct ClientSoakFigures {
    std::string skipped;  // why the soak could not run (no X server, no XTEST); empty when it ran
    std::string failed;   // the step the soak stopped at; empty when every round ran
    int disconnects = 0;  // forced by the backend
    int signed_in_again = 0;
    int sent = 0;             // messages the person sent
    int sent_while_down = 0;  // of them, taken by the client while it was not signed in
    int delivered = 0;        // held by the backend once
    int reported_failed = 0;  // lines in which the client reported a message failed
    int twice = 0;            // held by the backend more than once
    int lost = 0;             // neither delivered nor reported failed
    int misreported = 0;      // reported failed, though the backend holds it
    bool alive = false;
    bool follows_restored = false;  // the last connection follows what the first one followed
    int transcript_entries = -1;    // what the client's Hub shows of the channel at the end
    int backend_held = 0;           // the messages the backend holds for it
    std::map<std::string, int> faults;  // the disconnects by kind
    // With saves in flight: Ctrl+S before each disconnect, the backend's answer held back so that
    // the disconnect comes while it is out. Asked counts the client's "saving" lines; a save is
    // held once its version stands at the backend; misreported: said saved and not held, or held
    // and said failed; lost: neither saved nor failed said.
    int saves_asked = 0, saves_posted = 0, saves_held = 0, saves_reported = 0, saves_failed = 0;
    int saves_lost = 0, saves_twice = 0, saves_misreported = 0;
    long rss_before_kb = 0, rss_after_kb = 0;
    double seconds = 0;
    int exit_code = -1;
    // The harness's own clock: gaps of more than 5 s between its 100 ms ticks (the whole machine
    // stood still) and the longest gap, in milliseconds.
    int stalls = 0;
    long longest_stall_ms = 0;
    std::string stacks;  // the client's threads when a round stopped waiting for it
    std::string err;     // what the client said
};

// Ticks every 100 ms and keeps the longest gap between ticks: a machine that stands still (a
// paused virtual machine, a host that takes the cores away) makes every deadline pass at once,
// which is no fault of the client's.
class StallWatch {
public:
    StallWatch()
        : ticker_([this](std::stop_token stop) {
              auto last = std::chrono::steady_clock::now();
              while (!stop.stop_requested()) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(100));
                  const auto now = std::chrono::steady_clock::now();
                  const long gap = std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count();
                  last = now;
                  if (gap > 5000) stalls_.fetch_add(1);
                  long seen = longest_.load();
                  while (gap > seen && !longest_.compare_exchange_weak(seen, gap)) {}
                  stalled_ms_.fetch_add(gap > 5000 ? gap : 0);
              }
          }) {}
    int stalls() const { return stalls_.load(); }
    long longest_ms() const { return longest_.load(); }
    // The time lost to stalls so far, in milliseconds.
    long stalled_ms() const { return stalled_ms_.load(); }

private:
    std::atomic<int> stalls_{0};
    std::atomic<long> longest_{0};
    std::atomic<long> stalled_ms_{0};
    std::jthread ticker_;
};

// Every thread's stack of a running process, through gdb (empty when gdb is not installed).
inline std::string thread_stacks(pid_t pid) {
    const std::string command = "gdb -p " + std::to_string(pid) + " -batch -ex 'thread apply all bt' 2>&1";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
        ::pclose(pipe);
    }
    return out;
}

struct ClientSoakPlan {
    int disconnects = 100;
    // Handed to the client as RECONNECT_DELAY_MS; zero leaves its own 5 s.
    std::chrono::milliseconds reconnect_delay{0};
    std::chrono::milliseconds restart_down{3000};  // how long a restart refuses upgrades
    std::chrono::milliseconds pace{60};            // the person's pause after each key or click
    bool unanswered_sign_in = false;               // one round whose sign-in is never answered (30 s)
    bool saves = false;                            // a dashboard saved each round too
    // How long the backend holds a save's answer: past the disconnect that follows it in the round.
    std::chrono::milliseconds save_answer_delay{4000};
    // Rounds stop being started once the soak has run this long (zero: no limit); the figures
    // count the rounds that ran.
    std::chrono::minutes time_limit{0};
};

inline long client_resident_kb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
    return 0;
}

inline std::size_t occurrences(const std::string& text, std::string_view line) {
    std::size_t count = 0;
    for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++count;
    return count;
}

// Where the rail's entries stand, from the client's last "[ui] rail" line.
inline std::map<std::string, std::pair<int, int>> rail_places_of(const std::string& err) {
    std::map<std::string, std::pair<int, int>> places;
    const std::size_t at = err.rfind("[ui] rail ");
    if (at == std::string::npos) return places;
    const std::string line = err.substr(at + 10, err.find('\n', at) - at - 10);
    for (std::size_t start = 0; start < line.size();) {
        const std::size_t end = std::min(line.find(' ', start), line.size());
        const std::string entry = line.substr(start, end - start);
        const std::size_t mark = entry.find('@'), comma = entry.find(',');
        if (mark != std::string::npos && comma != std::string::npos)
            places[entry.substr(0, mark)] = {std::stoi(entry.substr(mark + 1)), std::stoi(entry.substr(comma + 1))};
        start = end + 1;
    }
    return places;
}

// The hub world the soak runs against: channels "ops" and "desk"; sent messages are accepted and
// published on their channel.
struct HubWorld {
    static constexpr std::int64_t kRisk = 101;
    static constexpr std::string_view kSaveRisk = "/api/asset/101/save-version";
    // With `save_delay`, the user's own Risk (the demo corpus's first dashboard) stands on the
    // ring too, and the backend answers its saves that long after it has stored them.
    explicit HubWorld(std::optional<std::chrono::milliseconds> save_delay = std::nullopt) {
        services.add_channel("c-ops", "ops");
        services.add_channel("c-desk", "desk");
        if (save_delay) {
            dashboard_persist::MockStore corpus = dashboard_persist::seed_corpus();
            const dashboard_persist::StoredDoc& doc = corpus.store().docs.front();
            test_support::StoredDashboard risk{.id = kRisk, .name = doc.name, .description = doc.description,
                                               .owner = test_support::DashboardBackend::kMe};
            for (const dashboard_persist::StoredVersion& version : doc.versions) risk.layouts.push_back(version.doc.to_json_pretty());
            world.assets.add_dashboard(std::move(risk));
        }
        world.set_override([this, save_delay](const test_support::HttpSeen& seen) -> std::optional<test_support::HttpAnswer> {
            if (save_delay && seen.method == "POST" && seen.target == kSaveRisk) {
                test_support::HttpAnswer answer = world.assets.serve(seen);
                answer.delay = *save_delay;
                return answer;
            }
            return services.serve(seen);
        });
    }
    // The versions of Risk the backend holds beyond the first, and the saves posted to it.
    int risk_versions_added() const {
        const auto risk = world.assets.dashboard(kRisk);
        return risk ? static_cast<int>(risk->layouts.size()) - 1 : 0;
    }
    int risk_saves_posted() const { return static_cast<int>(world.seen(std::string(kSaveRisk), "POST").size()); }
    ~HubWorld() { world.set_override({}); }
    // The messages whose text is exactly `text` that the backend took in.
    int sends_of(std::string_view text) const {
        const std::string member = "\"text\":\"" + std::string(text) + "\"";
        int count = 0;
        for (const std::string& frame : world.socket->received_texts())
            if (frame.find("\"SendEventRequestDTO\"") != std::string::npos && frame.find(member) != std::string::npos) ++count;
        return count;
    }
    std::map<std::string, std::optional<std::string>> client_env(const std::string& display) const {
        return {{"CHAT_URL", world.socket->url()},
                {"REST_URL", world.rest->base_url()},
                {"SDL_VIDEODRIVER", "x11"},
                {"DISPLAY", display},
                {"DASH_WINDOW", "1280x720"},
                {"SPDLOG_LEVEL", "info,velmar_client::ui=debug,velmar_client::hub_slot=debug"}};
    }

    test_support::DashboardWorld world;
    test_support::ServiceWorld services;
    test_support::FaultScript faults{*world.socket, services.socket_script({.redirect_empty = false})};
};

inline constexpr std::string_view kSignedInLine = "[app] connection: Connected \u00b7 UAT";
inline constexpr std::string_view kReconnectingLine = "[app] connection: Reconnecting";
inline constexpr std::string_view kMainWindowTitle = "dashboard \u2014 ana@example.com";
// The composer of the shown Hub in a 1280x720 window: the box under the transcript.
inline constexpr int kComposerX = 640, kComposerY = 665;

// Opens the Hub through the rail and waits until it is shown; false when a step did not come.
inline bool open_hub(LiveClient& client, Person& person) {
    using namespace std::chrono_literals;
    if (!client.wait_for(kSignedInLine) || !client.wait_for("[app] first frame presented")) return false;
    if (!test_support::wait_until([&] { return rail_places_of(client.err()).contains("Hub"); }, 30s)) return false;
    if (!test_support::wait_until([&] { return person.find_window(std::string(kMainWindowTitle)); }, 30s)) return false;
    const auto hub = rail_places_of(client.err()).at("Hub");
    person.click(hub.first, hub.second);
    // The deck says " switching" after the section until it has slid in.
    return client.wait_for("[ui] section=Hub docked=", 20s);
}

// Types `text` into the Hub's composer and sends it with Enter.
inline void send_message(Person& person, const std::string& text) {
    person.click(kComposerX, kComposerY);
    person.type(text);
    person.key(XK_Return);
}

// The entries the Hub shows of `channel`, from the client's last "[hub] shown:" line naming it
// as the shown channel; -1 when there is none.
inline int shown_entries(const std::string& err, const std::string& channel) {
    const std::size_t at = err.rfind("[hub] shown: ");
    if (at == std::string::npos) return -1;
    const std::string line = err.substr(at, err.find('\n', at) - at);
    std::smatch match;
    if (!std::regex_search(line, match, std::regex("; " + channel + " (\\d+) entries"))) return -1;
    return std::stoi(match[1]);
}

// The socket fault of a round, by the round's place in a cycle of six; gives its name.
inline std::string inject_round_fault(test_support::FaultScript& faults, int round, const ClientSoakPlan& plan) {
    if (plan.unanswered_sign_in && round == plan.disconnects / 2) {
        faults.ignore_sign_in(1);
        faults.drop_all();
        return "sign-in not answered";
    }
    switch (round % 6) {
        case 0: faults.drop_all(); return "dropped, no close frame";
        case 1: faults.close_all(1011, "internal error"); return "closed 1011";
        case 2: faults.restart(plan.restart_down); return "restart, upgrades refused 503";
        case 3:
            faults.refuse_upgrades(401, R"({"message":"token expired"})", 2);
            faults.drop_all();
            return "upgrades refused 401";
        case 4:
            faults.refuse_sign_in(1);
            faults.drop_all();
            return "sign-in refused";
        default: faults.close_all(1012, "service restart"); return "closed 1012";
    }
}

inline ClientSoakFigures run_client_soak(const std::filesystem::path& home, ClientSoakPlan plan) {
    using namespace std::chrono_literals;
    ClientSoakFigures figures;
    const auto began = std::chrono::steady_clock::now();
    VirtualDisplay x_server("1280x720x24");
    if (x_server.name().empty()) {
        figures.skipped = "no X server could be started (Xvfb is installed by scripts/setup)";
        return figures;
    }
    Person person(x_server.name());
    if (!person.ready()) {
        figures.skipped = "the X server at " + x_server.name() + " offers no XTEST extension";
        return figures;
    }
    HubWorld hub(plan.saves ? std::optional(plan.save_answer_delay) : std::nullopt);
    auto env = hub.client_env(x_server.name());
    if (plan.reconnect_delay.count() > 0) env["RECONNECT_DELAY_MS"] = std::to_string(plan.reconnect_delay.count());
    LiveClient client(home, env);
    std::vector<std::string> messages;
    if (!open_hub(client, person)) figures.failed = "the Hub did not open";
    std::set<std::string> followed;
    if (figures.failed.empty()) {
        // The Hub's follows go out as it opens; what the soak checks at its end is this set, once still.
        followed = test_support::settled_subscriptions(hub.faults, 1);
        figures.rss_before_kb = client_resident_kb(client.pid());
        person.set_pace(plan.pace);
    }
    // The socket thread's own lines: a reconnection quicker than a frame never shows on the chip.
    const auto signed_in = [&] { return occurrences(client.err(), "auth: authenticated as "); };
    const auto reconnects = [&] { return occurrences(client.err(), "auth: reconnecting, attempt "); };
    const auto saves_asked = [&] { return occurrences(client.err(), "[persist] saving 'Risk' as a new version"); };
    const auto saves_answered = [&] {
        return occurrences(client.err(), "[persist] saved 'Risk' as v") + occurrences(client.err(), "[persist] save failed (");
    };
    // A wait for the client that a stall of the whole machine lengthens by the time it stood still.
    StallWatch watch;
    const auto wait_for_client = [&](const std::function<bool()>& condition, std::chrono::milliseconds limit) {
        for (long lost_before = watch.stalled_ms();;) {
            if (test_support::wait_until(condition, limit)) return true;
            const long lost = watch.stalled_ms() - lost_before;
            if (lost == 0) return false;
            lost_before += lost;
            limit = std::chrono::milliseconds(std::min<long>(lost, 600'000));
        }
    };
    const auto in_time = [&] {
        return plan.time_limit.count() == 0 || std::chrono::steady_clock::now() - began < plan.time_limit;
    };
    for (int round = 0; figures.failed.empty() && round < plan.disconnects && in_time(); ++round) {
        const std::string up = "u" + std::to_string(round), down = "d" + std::to_string(round);
        messages.push_back(up);
        send_message(person, up);
        if (plan.saves) {
            // The last save has its answer (a save asked while the same one is out is not sent
            // again); this one is out when the socket goes.
            if (!test_support::wait_until([&] { return saves_answered() >= saves_asked(); }, 60s)) {
                figures.failed = "no answer to save " + std::to_string(saves_asked());
                break;
            }
            // The save is the dashboards' key: the person goes to them, saves the one in front
            // (pressing it first when nothing is selected) and comes back to the Hub.
            const auto shows = [&](std::size_t from, std::string_view line) { return client.err().find(line, from) != std::string::npos; };
            const auto go_to = [&](const std::string& entry) {
                const std::size_t mark = client.err().size();
                const auto place = rail_places_of(client.err()).at(entry);
                person.click(place.first, place.second);
                return test_support::wait_until([&] { return shows(mark, "[ui] section=" + entry + " docked="); }, 30s);
            };
            if (!go_to("Dashboard")) {
                figures.failed = "the dashboards did not show in round " + std::to_string(round + 1);
                break;
            }
            // Risk docked, its divider between the two panes moved 24 pixels (left and right in
            // turn), the move adopted into the dashboard (A), and the change saved (Ctrl+S).
            const auto docked = [&] {
                const std::string err = client.err();
                const std::size_t at = err.rfind("[ui] section=");
                return at != std::string::npos && err.compare(at, 36, "[ui] section=Dashboard docked='Risk'") == 0;
            };
            if (!docked()) {
                person.click(640, 400);
                if (!test_support::wait_until(docked, 30s)) {
                    figures.failed = "Risk was not docked in round " + std::to_string(round + 1);
                    break;
                }
            }
            const int from = round % 2 == 0 ? 816 : 792;
            person.drag(from, 400, round % 2 == 0 ? from - 24 : from + 24, 400);
            // Escape takes the keys back from the data view the docking press gave them to, so
            // that A reaches the dashboard.
            const auto focused = [&] {
                const std::string err = client.err();
                const std::size_t at = err.rfind("[ui] section=");
                return at != std::string::npos && err.find(" focus=none ", at) > err.find('\n', at);
            };
            for (int press = 0; press < 2 && focused(); ++press) {
                person.key(XK_Escape);
                test_support::wait_until([&] { return !focused(); }, 5s);
            }
            const std::size_t asked = saves_asked();
            person.type("a");
            person.chord({XK_Control_L}, XK_s);
            if (!test_support::wait_until([&] { return saves_asked() > asked; }, 20s)) {
                const std::string err = client.err();
                const std::size_t said = err.rfind("[persist] ");
                figures.failed = "Ctrl+S asked for no save in round " + std::to_string(round + 1) + ": " +
                                 (said == std::string::npos ? std::string() : err.substr(said, err.find('\n', said) - said));
                break;
            }
            if (!go_to("Hub")) {
                figures.failed = "the Hub did not show again in round " + std::to_string(round + 1);
                break;
            }
        }
        // The second message is typed while the client is signed in and sent once it is not.
        messages.push_back(down);
        person.click(kComposerX, kComposerY);
        person.type(down);
        const std::size_t reconnecting = reconnects();
        const std::size_t before = signed_in();
        ++figures.faults[inject_round_fault(hub.faults, round, plan)];
        ++figures.disconnects;
        if (!wait_for_client([&] { return reconnects() > reconnecting; }, 60s)) {
            figures.failed = "no reconnect after disconnect " + std::to_string(round + 1);
            figures.stacks = thread_stacks(client.pid());
            break;
        }
        person.key(XK_Return);
        if (!wait_for_client([&] { return signed_in() > before; }, 120s)) {
            figures.failed = "no sign-in after disconnect " + std::to_string(round + 1);
            figures.stacks = thread_stacks(client.pid());
            break;
        }
        ++figures.signed_in_again;
    }
    // The last messages land or time out (the hub's commands wait at most 30 s for a reply).
    test_support::wait_until(
        [&] {
            for (const std::string& text : messages)
                if (hub.sends_of(text) == 0) return false;
            return true;
        },
        40s);
    // The follows of the last connection settle within a few frames of its sign-in.
    figures.follows_restored = test_support::wait_until(
        [&] { return !followed.empty() && hub.faults.subscriptions(hub.world.socket->accepted()) == followed; }, 20s);
    std::this_thread::sleep_for(2s);
    figures.rss_after_kb = client_resident_kb(client.pid());
    figures.alive = client.running();
    figures.sent = static_cast<int>(messages.size());
    figures.sent_while_down = static_cast<int>(occurrences(client.err(), "while not connected; kept until ready"));
    figures.reported_failed = static_cast<int>(occurrences(client.err(), "[velmar-hub] send rejected") +
                                               occurrences(client.err(), "[velmar-hub] command 'send_input' "));
    int not_held = 0;
    for (const std::string& text : messages) {
        const int held = hub.sends_of(text);
        figures.backend_held += held;
        if (held == 0) ++not_held;
        if (held == 1) ++figures.delivered;
        if (held > 1) ++figures.twice;
    }
    figures.transcript_entries = shown_entries(client.err(), "ops");
    // The lines name no message: a message the backend does not hold counts as reported while
    // there are failure lines for it; a line beyond those is a message reported failed that landed.
    figures.lost = std::max(0, not_held - figures.reported_failed);
    figures.misreported = std::max(0, figures.reported_failed - not_held);
    if (plan.saves) {
        test_support::wait_until([&] { return saves_answered() >= saves_asked(); }, 60s);
        figures.saves_asked = static_cast<int>(saves_asked());
        figures.saves_posted = hub.risk_saves_posted();
        figures.saves_held = hub.risk_versions_added();
        figures.saves_reported = static_cast<int>(occurrences(client.err(), "[persist] saved 'Risk' as v"));
        figures.saves_failed = static_cast<int>(occurrences(client.err(), "[persist] save failed ("));
        figures.saves_twice = std::max(0, figures.saves_held - figures.saves_asked);
        figures.saves_lost = std::max(0, figures.saves_asked - figures.saves_reported - figures.saves_failed);
        figures.saves_misreported = std::abs(figures.saves_held - figures.saves_reported);
    }
    figures.stalls = watch.stalls();
    figures.longest_stall_ms = watch.longest_ms();
    figures.exit_code = client.close();
    figures.err = client.err();
    figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    return figures;
}

}  // namespace velmar::e2e
