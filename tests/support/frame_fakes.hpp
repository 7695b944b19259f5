#pragma once
// A fake of what the frame loop's tick asks of the App: every answer is a field a test sets,
// every call is recorded. Its redraw list keeps capacity across ticks, so a warm tick over it
// allocates nothing.
#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "app/velmar_client/app/frame_ports.hpp"

namespace velmar::test_support {

class FakeTickPorts final : public velmar_client::TickPorts {
public:
    using CaretField = velmar_client::CaretField;
    using RedrawTarget = velmar_client::RedrawTarget;

    FakeTickPorts() { redraws.reserve(64); }

    velmar_client::FoldCandidates candidates{};
    bool preview = false;
    bool pulse_wanted = false;
    std::array<std::optional<std::int64_t>, 3> unix_dues{};
    std::optional<std::uint64_t> minute;
    std::array<std::optional<std::int64_t>, velmar_client::kServiceJobCount> job_dues{};
    std::array<std::optional<std::uint64_t>, velmar_client::kCaretFieldCount> owners{};
    std::vector<velmar_client::StickyRepaint> sticky;

    int pumps = 0;
    int pulses = 0;
    std::array<int, velmar_client::kServiceJobCount> jobs_scheduled{};
    std::array<std::optional<bool>, velmar_client::kCaretFieldCount> caret_shown{};
    std::vector<std::pair<RedrawTarget, std::string_view>> redraws;
    // Set to empty the candidates when the pump runs, as a pump that drained everything would.
    bool pump_clears = false;
    // The minute whose clocks the pump shows, once it ran (as the real pump rebuilds them).
    std::optional<std::uint64_t> minute_after_pump;
    // The offline feed's next publication once the pump stepped it.
    std::optional<std::int64_t> wire_due_after_pump;

    velmar_client::FoldCandidates fold_candidates(velmar_client::Instant, std::chrono::nanoseconds) override {
        return candidates;
    }
    void pump() override {
        ++pumps;
        if (pump_clears) candidates = {};
        if (minute_after_pump) minute = minute_after_pump;
        if (wire_due_after_pump) unix_dues[static_cast<std::size_t>(velmar_client::UnixTimer::kWire)] = wire_due_after_pump;
    }
    void redraw(RedrawTarget target, std::string_view reason) override { redraws.emplace_back(target, reason); }
    bool preview_pending() override { return preview; }
    bool wants_pulse() override { return pulse_wanted; }
    void pulse_fired() override { ++pulses; }
    std::optional<std::int64_t> unix_due(velmar_client::UnixTimer timer) override {
        return unix_dues[static_cast<std::size_t>(timer)];
    }
    std::optional<std::uint64_t> clocks_minute() override { return minute; }
    std::optional<std::int64_t> job_due(velmar_client::ServiceJob job) override {
        return job_dues[static_cast<std::size_t>(job)];
    }
    void schedule_job(velmar_client::ServiceJob job) override { ++jobs_scheduled[static_cast<std::size_t>(job)]; }
    std::optional<std::uint64_t> caret_owner(CaretField field) override { return owners[static_cast<std::size_t>(field)]; }
    void show_caret(CaretField field, bool visible) override { caret_shown[static_cast<std::size_t>(field)] = visible; }
    std::span<velmar_client::StickyRepaint> sticky_repaints() override { return sticky; }

    // The viewer settle: each dashboard window's settle end, the process clock (instants count
    // its milliseconds from the epoch of `Instant`) and the windows drawn again.
    std::vector<std::optional<double>> settle_ends;
    double process_ms = 0.0;
    std::vector<std::size_t> settled;
    std::size_t dashboard_window_count() override { return settle_ends.size(); }
    std::optional<double> settle_end(std::size_t window, double) override { return settle_ends[window]; }
    void settle_due(std::size_t window) override { settled.push_back(window); }
    double process_clock_ms() override { return process_ms; }
    velmar_client::OptionalInstant clock_at(double clock_ms) override {
        return velmar_client::Instant{} + std::chrono::microseconds(static_cast<std::int64_t>(clock_ms * 1000.0));
    }
    bool golden = false;
    bool golden_pending() override { return golden; }
    // The inspector's busy indicator: seconds to its next visible step, none at rest.
    std::optional<double> inspector_wait;
    std::optional<double> inspector_pulse_wait() override { return inspector_wait; }
};

}  // namespace velmar::test_support
