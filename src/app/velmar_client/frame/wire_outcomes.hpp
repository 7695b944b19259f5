#pragma once
// The pump's wire-and-hub outcome step: the wire slot's landing, promotions (a data-view card
// published as a feed through the Studio's New Subscription form follows that subscription once
// it exists), the router's wire lane, the feed listings handed to the feeds pane, the feed
// catalogue, the Studio hand-off of the hosts' picks, and the wire rows' refresh when frames
// landed. Each listing refresh is guarded by a remembered revision, so unchanged inputs cost one
// comparison a pump. Frame thread only.
//
//   WireOutcomes outcomes;
//   each due pump:  outcomes.run(ports);
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/velmar_client/frame/hub_rows.hpp"
#include "app/velmar_client/app/frame_ports.hpp"
#include "dataview/dataview/spec/view_spec.hpp"

namespace velmar::velmar_client {

// A card a data-view host offers to publish as a feed.
struct PublishPick {
    std::uint64_t dashboard_id = 0;
    std::string card_title;
    dataview::DataViewSpec spec;
    std::string tab_id;  // the card's tab instance id: how the promotion finds it again
};
// What seeds the Studio's New Subscription form; also a publishable view of the feeds pane.
struct SubscriptionSeed {
    std::string dashboard_title, name;
    dataview::DataViewSpec spec;
    bool flag = false;
    friend bool operator==(const SubscriptionSeed&, const SubscriptionSeed&) = default;
};
using PublishableView = SubscriptionSeed;
// A command for the Studio's Wire section: seed the form, or open it at a feed.
using StudioCommand = std::variant<SubscriptionSeed, dataview::FeedAddress>;

// The card waiting for the subscription it was published as, found again by its tab's instance
// id (its title names it in the lines).
struct PendingPromotion {
    std::uint64_t dashboard_id = 0;
    std::string card_title;
    std::string tab_id;
    friend bool operator==(const PendingPromotion&, const PendingPromotion&) = default;
};

// (channel id, display name): how the feeds pane names the channels its feeds live on.
using ChannelLabels = std::vector<std::pair<std::string, std::string>>;

class WireOutcomePorts : public HubRowPorts {
public:
    // The wire slot's landing; true when something moved.
    virtual bool land_decoded(std::uint64_t now_ms) = 0;
    virtual bool wire_on_mock() = 0;
    // The live feed holds landed results not yet shown.
    virtual bool wire_results_waiting() = 0;
    virtual bool take_seeded_form_closed() = 0;
    // The Studio's Wire section has shown the promotion handed to it, taken.
    virtual bool take_promotion_seen() { return false; }
    // The oldest subscription the user created in the feeds pane, taken.
    virtual std::optional<dataview::FeedAddress> take_created_subscription() = 0;
    // Points the data-view tab with instance id `tab_id` on the dashboard's panels, in every
    // window, at the feed and marks their panels dirty; true when one was found.
    virtual bool repoint_card(std::uint64_t dashboard_id, std::string_view tab_id,
                              const dataview::FeedAddress& address) = 0;
    virtual bool has_router() = 0;
    // The live feed's newly followed channels, taken; none on the mock arm.
    virtual std::optional<std::vector<std::string>> take_followed_channels() = 0;
    // Declares the channel on the router's wire lane; false when the lane index is out of range.
    virtual bool declare_on_wire_lane(std::string_view channel) = 0;
    virtual std::uint64_t hub_revision() = 0;
    virtual bool hub_on_mock() = 0;
    // The live hub session's channels as (channel id, display name); empty before the session.
    virtual ChannelLabels hub_channel_labels() = 0;
    // Hands them to the feeds model as its channel labels.
    virtual void set_channel_labels(ChannelLabels labels) = 0;
    // None without a persistence host.
    virtual std::optional<std::uint64_t> document_revision() = 0;
    // The data-view tabs of the open dashboards shown in a window, that compute their own view.
    virtual std::vector<PublishableView> publishable_views() = 0;
    virtual void set_views(std::vector<PublishableView> views) = 0;
    // Brings the feeds pane's offered views up to date after the document revision moved; a port
    // that can tell which documents changed redoes only those.
    virtual void refresh_views() { set_views(publishable_views()); }
    // (wire slot's listing revision, hub core's revision).
    virtual std::pair<std::uint64_t, std::uint64_t> listing_revisions() = 0;
    // Hands the landed view to the feed catalogue and to the hosts' configure dialogs.
    virtual void refresh_catalogue() = 0;
    // The hosts' picks, taken, in window order.
    virtual std::vector<PublishPick> take_publish_picks() = 0;
    virtual std::vector<dataview::FeedAddress> take_open_picks() = 0;
    // The title of the last panel with the id over every window; none when no panel has it.
    virtual std::optional<std::string> dashboard_title(std::uint64_t dashboard_id) = 0;
    virtual void queue_studio(std::vector<StudioCommand> commands) = 0;
    virtual bool root_has_deck() = 0;
    virtual void go_to_studio() = 0;
    virtual void promote_wire(std::uint64_t now_ms) = 0;
};

class WireOutcomes {
public:
    void run(WireOutcomePorts& ports);

    // The user left the Studio (the root deck was sent to another section, a switch to the Studio
    // still waiting for its snapshot called back included): no form is left to create what the
    // card waits for. Heard at once, through `App::forget_promotion`, not at the next pump.
    void studio_left(WireOutcomePorts& ports);

    const std::optional<PendingPromotion>& pending() const { return pending_; }
    HubRowActions& hub_rows() { return hub_rows_; }

private:
    void note_promotion_shown(WireOutcomePorts& ports);
    void forget_closed_form(WireOutcomePorts& ports);
    void complete_promotion(WireOutcomePorts& ports);
    void grow_wire_lane(WireOutcomePorts& ports);
    void refresh_hub_rows(WireOutcomePorts& ports);
    void refresh_views(WireOutcomePorts& ports);
    void refresh_catalogue(WireOutcomePorts& ports);
    void hand_off_picks(WireOutcomePorts& ports);

    // At most one: a later publish pick replaces it without a word.
    std::optional<PendingPromotion> pending_;
    std::optional<std::uint64_t> hub_revision_seen_;
    std::optional<ChannelLabels> hub_labels_seen_;
    std::optional<std::uint64_t> document_revision_seen_;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> listing_revisions_seen_;
    HubRowActions hub_rows_;
};

}  // namespace velmar::velmar_client
