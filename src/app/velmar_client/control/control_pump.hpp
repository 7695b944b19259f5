#pragma once
// The frame loop's side of the control host: the context a pump hands it, the control step of
// the pump and the P key that starts the tour. Both run only while the persistence host exists.
//
//   const ControlPumpOutcome outcome = pump_control_host(host, context, now_ms);  // or, over the App:
//   run_control_step(app, std::chrono::steady_clock::now());
#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "app/velmar_client/control/control_host.hpp"

namespace velmar::velmar_client {

class App;

// The App's control host and the clock its tour is paced by.
struct ControlStation {
    ControlHost host;
    std::optional<std::chrono::steady_clock::time_point> epoch;  // the first pump the host ran in
};

// What the pump does after the control step: record the mark "live.control", and queue the
// redraw "damage" on the main viewer.
struct ControlPumpOutcome {
    bool mark = false;
    bool damage = false;
};

// Ticks the host, paces its tour and writes every answer as "[control] event: ..." through the
// host's lines.
ControlPumpOutcome pump_control_host(ControlHost& host, const ControlContext& context, std::uint64_t now_ms);

// The viewers of the App's dashboard windows and what its persistence host knows.
ControlContext control_context(App& app);
// The pump's control step over the App; nothing without a persistence host.
void run_control_step(App& app, std::chrono::steady_clock::time_point now);
// A busy host wants the pump again one frame period ahead.
bool control_busy(const App& app);

}  // namespace velmar::velmar_client
