// The real client on its live arm while the loopback backend drops its socket again and again
// (each drop costs the client's 5 s reconnect delay). Counts the drops the client signed in again
// after, checks that it follows the same channels at the end as at the start, and reads its
// resident memory (VmRSS) once it settled after the first sign-in and again after the last.
// BM_ClientCommandSoak does the same under an X server while a person sends hub messages, one
// before each disconnect and one while the client reconnects, with the client's own 5 s delay and
// the faults of the CI soak plus one sign-in never answered, and counts what became of them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <thread>

#include "tests/e2e/live_client.hpp"
#include "tests/support/dashboard_world.hpp"
#include "tests/support/fault_script.hpp"
#include "tests/support/fixtures.hpp"
// Last: the X headers define names such as None and Status.
#include "tests/e2e/client_soak.hpp"

namespace {

using namespace std::chrono_literals;
namespace ts = velmar::test_support;

constexpr std::string_view kSignedIn = "[app] connection: Connected \u00b7 UAT";

long resident_kb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
    return 0;
}

std::size_t count_of(const std::string& text, std::string_view line) {
    std::size_t count = 0;
    for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++count;
    return count;
}

void BM_ClientLiveSoak(benchmark::State& state) {
    const int drops = static_cast<int>(state.range(0));
    for (auto _ : state) {
        ts::DashboardWorld world;
        ts::FaultScript faults(*world.socket, ts::world_script);
        ts::TempDir home;
        velmar::e2e::LiveClient client(home.path(), {{"CHAT_URL", world.socket->url()}, {"REST_URL", world.rest->base_url()}});
        if (!client.wait_for(kSignedIn)) {
            state.SkipWithError("the client never signed in");
            return;
        }
        std::this_thread::sleep_for(5s);
        const std::set<std::string> followed = faults.subscriptions(1);
        const long before = resident_kb(client.pid());
        int survived = 0;
        for (int drop = 0; drop < drops; ++drop) {
            faults.drop_all();
            if (!ts::wait_until([&] { return count_of(client.err(), kSignedIn) >= static_cast<std::size_t>(drop + 2); }, 60s))
                break;
            ++survived;
        }
        std::this_thread::sleep_for(5s);
        const long after = resident_kb(client.pid());
        const int last = world.socket->accepted();
        state.counters["disconnects"] = drops;
        state.counters["signed_in_again"] = survived;
        state.counters["follows_restored"] = faults.subscriptions(last) == followed ? 1 : 0;
        state.counters["alive"] = client.running() ? 1 : 0;
        state.counters["rss_before_kb"] = static_cast<double>(before);
        state.counters["rss_after_kb"] = static_cast<double>(after);
        state.counters["exit_code"] = client.close();
    }
}
BENCHMARK(BM_ClientLiveSoak)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond);

// Arg 0: the disconnects; arg 1: with a dashboard saved each round as well, its answer held back
// so the disconnect comes while the save is out.
void BM_ClientCommandSoak(benchmark::State& state) {
    for (auto _ : state) {
        ts::TempDir home;
        // SOAK_MINUTES bounds a long run to what the machine's session leaves it.
        const char* minutes = std::getenv("SOAK_MINUTES");
        const velmar::e2e::ClientSoakFigures figures = velmar::e2e::run_client_soak(
            home.path(), {.disconnects = static_cast<int>(state.range(0)),
                          .unanswered_sign_in = true,
                          .saves = state.range(1) != 0,
                          .time_limit = std::chrono::minutes(minutes ? std::atoi(minutes) : 0)});
        if (!figures.skipped.empty()) {
            state.SkipWithError(figures.skipped.c_str());
            return;
        }
        if (!figures.failed.empty()) {
            // What the client said last and where its threads stood tell why the round stopped.
            const std::size_t tail = figures.err.size() > 20'000 ? figures.err.size() - 20'000 : 0;
            std::cerr << figures.err.substr(tail) << "\n" << figures.stacks << "\n";
            state.SkipWithError(figures.failed.c_str());
        }
        state.counters["disconnects"] = figures.disconnects;
        state.counters["signed_in_again"] = figures.signed_in_again;
        state.counters["sent"] = figures.sent;
        state.counters["sent_while_down"] = figures.sent_while_down;
        state.counters["delivered"] = figures.delivered;
        state.counters["reported_failed"] = figures.reported_failed;
        state.counters["lost"] = figures.lost;
        state.counters["twice"] = figures.twice;
        state.counters["misreported"] = figures.misreported;
        state.counters["alive"] = figures.alive ? 1 : 0;
        state.counters["follows_restored"] = figures.follows_restored ? 1 : 0;
        state.counters["transcript_matches"] = figures.transcript_entries == figures.backend_held ? 1 : 0;
        state.counters["rss_before_kb"] = static_cast<double>(figures.rss_before_kb);
        state.counters["rss_after_kb"] = static_cast<double>(figures.rss_after_kb);
        state.counters["exit_code"] = figures.exit_code;
        if (state.range(1) != 0) {
            state.counters["saves_asked"] = figures.saves_asked;
            state.counters["saves_posted"] = figures.saves_posted;
            state.counters["saves_held"] = figures.saves_held;
            state.counters["saves_reported"] = figures.saves_reported;
            state.counters["saves_failed"] = figures.saves_failed;
            state.counters["saves_lost"] = figures.saves_lost;
            state.counters["saves_twice"] = figures.saves_twice;
            state.counters["saves_misreported"] = figures.saves_misreported;
        }
        state.counters["stalls"] = figures.stalls;
        state.counters["longest_stall_ms"] = static_cast<double>(figures.longest_stall_ms);
        for (const auto& [kind, count] : figures.faults) std::cout << "[soak] " << kind << ": " << count << "\n";
        // A run that stopped shows no counters: its figures go to the output as lines.
        if (!figures.failed.empty())
            for (const auto& [name, counter] : state.counters) std::cout << "[soak] " << name << " = " << counter.value << "\n";
    }
}
// With saves: 250 disconnects take about 45 minutes at the client's 5 s delay (about 11 s a round), 1,000
// about three hours; SOAK_MINUTES bounds a run to the time it has.
BENCHMARK(BM_ClientCommandSoak)->Args({100, 0})->Args({1000, 0})->Args({250, 1})->Args({1000, 1})->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
