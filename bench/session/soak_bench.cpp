// The long soak of the socket session: a thousand forced disconnects while commands go out every
// few milliseconds. Reports what was sent, delivered, reported failed and lost, and the resident
// memory before and after, as counters of one iteration.
#include <benchmark/benchmark.h>

#include "tests/support/fixtures.hpp"
#include "tests/support/session_soak.hpp"

namespace {

using namespace std::chrono_literals;
namespace ts = velmar::test_support;

void BM_SessionSoak(benchmark::State& state) {
    ts::TempDir data;
    ts::ScopedEnv xdg{"XDG_DATA_HOME", data.path().string()};
    for (auto _ : state) {
        auto backend = ts::WsBackend::start();
        ts::FaultScript faults(*backend, ts::soak_backend_script());
        auto config = velmar::session::AuthConfig::from_env(backend->url(), "UAT");
        if (!config) {
            state.SkipWithError("no session configuration");
            return;
        }
        config->reconnect_delay = 10ms;
        const ts::SoakFigures figures =
            ts::run_session_soak(std::move(*config), faults, {.disconnects = static_cast<int>(state.range(0))});
        state.counters["disconnects"] = figures.disconnects;
        state.counters["sent"] = figures.sent;
        state.counters["delivered"] = figures.delivered;
        state.counters["rejected"] = figures.rejected;
        state.counters["refused"] = figures.refused;
        state.counters["no_reply"] = figures.timed_out;
        state.counters["lost"] = figures.unresolved;
        state.counters["twice"] = figures.twice;
        state.counters["failed_but_held"] = figures.failed_but_held;
        state.counters["rss_before_kb"] = static_cast<double>(figures.rss_before_kb);
        state.counters["rss_after_kb"] = static_cast<double>(figures.rss_after_kb);
    }
}
BENCHMARK(BM_SessionSoak)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
