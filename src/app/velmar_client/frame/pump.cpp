/*
 * Drives one wake's work through the ports in a fixed order and asks for redraws where a slot
 * reports that it moved. The ports do the work; what Pump remembers between runs is the minute and
 * the date it last handled.
 */
#include "app/velmar_client/frame/pump.hpp"

#include "base/clock.hpp"
#include "shell/ui_shell/perf.hpp"

namespace velmar::velmar_client {

Pump::Pump(const Clock& clock, std::size_t selected_clock) : clock_(clock), selected_clock_(selected_clock) {}

void Pump::run(PumpPorts& ports) {
    refresh_clocks(ports);
    ports.drain();

    const bool hub_moved = timed_pump(PumpedSlot::kHub, "hub.pump", ports);
    if (ports.has_router()) ports.grow_hub_lane();
    if (hub_moved) {
        ui_shell::perf_mark("live.hub.moved", 1);
        ports.redraw(RedrawTarget::kRoot, "sweep");
        ports.redraw(RedrawTarget::kAssistant, "damage");
        ports.redraw(RedrawTarget::kAgentCreator, "damage");
    }
    ports.share_channel();

    // Read once, so the agent, asset and data steps of this run go by the same answer. The agent
    // slot is told before its pump below.
    const bool on_studio = ports.deck_on_studio();
    ports.set_agent_studio_visible(on_studio);
    const bool agent_moved = timed_pump(PumpedSlot::kAgent, "agent.pump", ports);
    if (ports.has_router()) ports.on_agent_watch("on the agent frame");
    if (agent_moved) {
        ui_shell::perf_mark("live.agent.moved", 1);
        ports.redraw(RedrawTarget::kRoot, "sweep");
    }

    ports.drain_asks(AskDrain::kFirst);

    if (timed_pump(PumpedSlot::kAsset, "asset.pump", ports)) {
        // Off the Studio a moved slot causes no redraw, but its asks are still drained; the data
        // step treats its announcement the same way.
        if (on_studio) {
            ui_shell::perf_mark("live.asset.moved", 1);
            ports.redraw(RedrawTarget::kRoot, "sweep");
        }
        ports.drain_asset_editor_asks();
    }

    if (timed_pump(PumpedSlot::kData, "data.pump", ports)) {
        if (on_studio) {
            ui_shell::perf_mark("live.data.moved", 1);
            ports.redraw(RedrawTarget::kRoot, "sweep");
        }
        ports.announce_catalogue();
    }
    ports.answer_drop_schema();

    ports.drain_asks(AskDrain::kSecond);
    ports.pump_wire_outcomes();
    ports.pump_access();
    ports.pump_control();
}

bool Pump::timed_pump(PumpedSlot slot, std::string_view span, PumpPorts& ports) const {
    const ui_shell::ScopedPerfSpan timed(span);
    // Each slot reads the wall clock afresh: it sees its own present.
    return ports.pump_slot(slot, epoch_millis(clock_.wall_now()));
}

void Pump::refresh_clocks(PumpPorts& ports) {
    const auto wall = clock_.wall_now();
    const auto seconds = std::chrono::floor<std::chrono::seconds>(wall).time_since_epoch().count();
    // Times before the epoch count as minute 0, since casting a negative value would give a huge
    // one. 125 seconds gives minute 2.
    const std::uint64_t minute = seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds) / 60;
    // Tests for a different minute, not a later one, so a clock that is set back also refreshes
    // the rows.
    if (minute_memo_ == minute) return;
    minute_memo_ = minute;

    const auto rows = board_.rows_at(wall, selected_clock_);
    // The first pump only records the date; a later change of day recomputes the Wire rows.
    const LocalDate today = board_.local_date(wall);
    if (date_memo_ && *date_memo_ != today) ports.promote_wire(epoch_millis(wall));
    date_memo_ = today;
    if (ports.set_clocks(rows)) ports.redraw(RedrawTarget::kRoot, "damage");
}

}  // namespace velmar::velmar_client
