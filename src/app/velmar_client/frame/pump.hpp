#pragma once
// The per-wake drain of every service slot, on the frame thread, never waiting: the clocks once
// a wall-clock minute, then the session drain, then each slot in a fixed order (hub, agent,
// asset, data), the ask drains between them, the wire outcomes, access and the control host.
// Each slot's pump is timed by its own span, so a slow slot shows by name.
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "app/velmar_client/shared/market_clocks.hpp"
#include "app/velmar_client/app/frame_ports.hpp"

namespace velmar {
class Clock;
}

namespace velmar::velmar_client {

// The slots whose pump the drain times, in its order.
enum class PumpedSlot : std::uint8_t { kHub = 0, kAgent, kAsset, kData };
enum class AskDrain : std::uint8_t { kFirst = 0, kSecond };

// The steps of the pump that belong to the slots, the hosts and the viewer.
class PumpPorts {
public:
    virtual ~PumpPorts() = default;
    // Hands the rows to the root viewer; true when they differ from those it shows.
    virtual bool set_clocks(std::span<const ClockRow> rows) = 0;
    virtual void promote_wire(std::uint64_t now_ms) = 0;
    virtual void drain() = 0;
    // The slot's own pump at the wall clock; true when it moved.
    virtual bool pump_slot(PumpedSlot slot, std::uint64_t now_ms) = 0;
    virtual bool has_router() = 0;
    // Takes the hub's newly followed channel keys into the router's hub lane.
    virtual void grow_hub_lane() = 0;
    // Takes the hub's pending channel share and opens the Share room for it.
    virtual void share_channel() = 0;
    // The root deck rests on the Studio: no motion in flight and the Studio is current.
    virtual bool deck_on_studio() = 0;
    virtual void set_agent_studio_visible(bool visible) = 0;
    virtual void on_agent_watch(std::string_view place) = 0;
    virtual void drain_asks(AskDrain which) = 0;
    virtual void drain_asset_editor_asks() = 0;
    virtual void announce_catalogue() = 0;
    virtual void answer_drop_schema() = 0;
    virtual void pump_wire_outcomes() = 0;
    virtual void pump_access() = 0;
    virtual void pump_control() = 0;
    virtual void redraw(RedrawTarget target, std::string_view reason) = 0;
};

class Pump {
public:
    Pump(const Clock& clock, std::size_t selected_clock);
    void run(PumpPorts& ports);

    std::optional<std::uint64_t> minute_memo() const { return minute_memo_; }

private:
    void refresh_clocks(PumpPorts& ports);
    bool timed_pump(PumpedSlot slot, std::string_view span, PumpPorts& ports) const;

    const Clock& clock_;
    MarketClockBoard board_;
    std::size_t selected_clock_;
    std::optional<std::uint64_t> minute_memo_;
    std::optional<LocalDate> date_memo_;
};

}  // namespace velmar::velmar_client
