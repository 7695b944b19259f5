#pragma once
// A soak of the real client under forced disconnects while a person uses it: the client runs under
// an X server of its own against the loopback backend's hub world; the person opens the Hub and,
// round after round, sends a message, the backend drops the socket (or closes it with an error
// code, or restarts refusing upgrades), the person sends another message while the client
// reconnects, and the client signs in again. At the end every message is held by the backend
// once, or the client reported it failed; none is lost or sent twice; the client is alive and its
// resident memory is read before and after.
//
//   ClientSoakFigures figures = run_client_soak({.disconnects = 8});
//   EXPECT_EQ(figures.lost, 0);
#include <chrono>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>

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
    int delivered = 0;        // held by the backend once
    int reported_failed = 0;  // lines in which the client reported a message failed
    int twice = 0;            // held by the backend more than once
    int lost = 0;             // neither delivered nor reported failed
    bool alive = false;
    long rss_before_kb = 0, rss_after_kb = 0;
    int exit_code = -1;
    std::string err;  // what the client said
};

struct ClientSoakPlan {
    int disconnects = 100;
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
    HubWorld() {
        services.add_channel("c-ops", "ops");
        services.add_channel("c-desk", "desk");
        world.set_override([this](const test_support::HttpSeen& seen) { return services.serve(seen); });
    }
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
        return {{"CHAT_URL", world.socket->url()}, {"REST_URL", world.rest->base_url()}, {"SDL_VIDEODRIVER", "x11"},
                {"DISPLAY", display}, {"DASH_WINDOW", "1280x720"}, {"SPDLOG_LEVEL", "info,velmar_client::ui=debug"}};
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
    if (!test_support::wait_until([&] { return person.find_window(std::string(kMainWindowTitle)); }, 10s)) return false;
    const auto hub = rail_places_of(client.err()).at("Hub");
    person.click(hub.first, hub.second);
    if (!client.wait_for("[ui] section=Hub", 20s)) return false;
    std::this_thread::sleep_for(1500ms);  // the section slides in
    return true;
}

// Types `text` into the Hub's composer and sends it with Enter.
inline void send_message(Person& person, const std::string& text) {
    person.click(kComposerX, kComposerY);
    person.type(text);
    person.key(XK_Return);
}

inline ClientSoakFigures run_client_soak(const std::filesystem::path& home, ClientSoakPlan plan) {
    using namespace std::chrono_literals;
    ClientSoakFigures figures;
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
    HubWorld hub;
    LiveClient client(home, hub.client_env(x_server.name()));
    std::vector<std::string> messages;
    const auto say = [&](const std::string& text) {
        messages.push_back(text);
        send_message(person, text);
    };
    if (!open_hub(client, person)) figures.failed = "the Hub did not open";
    if (figures.failed.empty()) {
        std::this_thread::sleep_for(2s);
        figures.rss_before_kb = client_resident_kb(client.pid());
    }
    for (int round = 0; figures.failed.empty() && round < plan.disconnects; ++round) {
        say("up" + std::to_string(round));
        // Half the drops lose the socket without a word; of the rest, one closes it with an error
        // code and one is a restart that refuses upgrades for a while.
        const std::size_t reconnecting = occurrences(client.err(), kReconnectingLine);
        if (round % 4 == 3) hub.faults.restart(3s);
        else if (round % 4 == 1) hub.faults.close_all(1011, "internal error");
        else hub.faults.drop_all();
        ++figures.disconnects;
        if (!test_support::wait_until([&] { return occurrences(client.err(), kReconnectingLine) > reconnecting; }, 30s)) {
            figures.failed = "no reconnect after disconnect " + std::to_string(round + 1);
            break;
        }
        say("down" + std::to_string(round));
        if (!test_support::wait_until(
                [&] { return occurrences(client.err(), kSignedInLine) >= static_cast<std::size_t>(round + 2); }, 60s)) {
            figures.failed = "no sign-in after disconnect " + std::to_string(round + 1);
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
    std::this_thread::sleep_for(2s);
    figures.rss_after_kb = client_resident_kb(client.pid());
    figures.alive = client.running();
    figures.sent = static_cast<int>(messages.size());
    figures.reported_failed = static_cast<int>(occurrences(client.err(), "[velmar-hub] send rejected") +
                                               occurrences(client.err(), "[velmar-hub] command 'send_input' "));
    int not_held = 0;
    for (const std::string& text : messages) {
        const int held = hub.sends_of(text);
        if (held == 0) ++not_held;
        if (held == 1) ++figures.delivered;
        if (held > 1) ++figures.twice;
    }
    // The lines name no message: a message the backend does not hold counts as reported while
    // there are failure lines for it; a line beyond those is a message reported failed that landed.
    figures.lost = std::max(0, not_held - figures.reported_failed);
    figures.exit_code = client.close();
    figures.err = client.err();
    return figures;
}

}  // namespace velmar::e2e
