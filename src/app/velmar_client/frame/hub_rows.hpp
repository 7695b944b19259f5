#pragma once
// The hub pane's feed row menu (publish now, show on dashboard, show changes) and the Studio's
// "Show on dashboard" asks, turned into actions: run now, dropped with a line, or kept in order
// for a later pump while the root window is busy. Publish now is confirmed through the root
// window's prompt. Frame thread only; part of the wire outcome step.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/velmar_client/app/frame_ports.hpp"
#include "app/velmar_client/satellite/inspected_model.hpp"
#include "dataview/dataview/spec/view_spec.hpp"

namespace velmar::hub {
class HubSession;
}
namespace velmar::event_store {
class EventStore;
}

namespace velmar::velmar_client {

struct HubRowAction {
    enum class Kind : std::uint8_t { kPublish = 0, kShow, kChanges };
    Kind kind = Kind::kPublish;
    std::string schedule_id;           // kPublish
    dataview::FeedAddress address;     // kShow, kChanges
    friend bool operator==(const HubRowAction&, const HubRowAction&) = default;
};

// The action a hub row pick asks for, as HubRowPick::parse reads its text ("show␟channel␟topic",
// "publish␟id" or "changes␟channel␟topic"); none for any other spelling.
std::optional<HubRowAction> parse_row_pick(std::string_view text);

// The two latest publications of the feed in the live session's adopted feed index, the channel
// taken as a channel key or else as a channel's name; none while the index is stale or holds
// fewer than two, or while the store no longer holds either run's notification.
std::optional<PublicationPair> session_publications(const hub::HubSession& session,
                                                    const event_store::EventStore& store,
                                                    const dataview::FeedAddress& address);

class HubRowPorts : public StepPorts {
public:
    virtual std::vector<std::string> take_row_picks() = 0;
    // The ask queue's "show on dashboard" asks, taken; the others stay queued in order.
    virtual std::vector<dataview::FeedAddress> take_show_asks() = 0;
    // The root driver exists and so does a dashboard window.
    virtual bool root_ready() = 0;
    virtual bool title_ask_on_root() = 0;
    virtual bool drop_pending() = 0;
    virtual bool root_prompt_showing() = 0;
    virtual std::optional<std::size_t> take_prompt_outcome() = 0;
    // Opens "Publish now?" with the feed's summary card in the root prompt.
    virtual void open_publish_prompt(std::string_view schedule_id) = 0;
    virtual void request_publish_now(std::string_view schedule_id) = 0;
    // The root's data-view host offers the dashboard picker; false when it refuses or is none.
    virtual bool offer_dashboard_pick(const dataview::FeedAddress& address) = 0;
    // The feed's two latest publications, from the live hub session or the offline feed; none
    // without two.
    virtual std::optional<PublicationPair> feed_changes(const dataview::FeedAddress& address) = 0;
    // Lands the pair in the hub slot as the "Changes" view; the "Event" window compares them.
    virtual void show_changes(const dataview::FeedAddress& address, PublicationPair pair) = 0;
    // Opens the card for a landed dashboard pick (the root host's), when there is one.
    virtual void land_dashboard_pick() = 0;
};

class HubRowActions {
public:
    // Steps 11 to 15 of the wire outcome step, in order.
    void run(HubRowPorts& ports);

    const std::optional<std::string>& publish_pending() const { return publish_pending_; }
    const std::deque<HubRowAction>& queued() const { return queue_; }

private:
    void answer_publish(HubRowPorts& ports);
    bool try_run(const HubRowAction& action, HubRowPorts& ports);

    std::deque<HubRowAction> queue_;
    std::optional<std::string> publish_pending_;
};

}  // namespace velmar::velmar_client
