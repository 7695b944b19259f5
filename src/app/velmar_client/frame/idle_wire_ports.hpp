/*
 * Gives every port it overrides a body without state: questions answer false, zero, empty or
 * nullopt, and commands drop their arguments. The exceptions are wire_on_mock, hub_on_mock,
 * root_has_deck and root_ready, which answer true. A derived type replaces just the ports it
 * needs, and a port it forgets keeps the quiet answer here without a compile error.
 */
#pragma once
// The wire outcome step's ports answering "nothing" everywhere: the App overrides what its fields
// can answer (the neighbours it does not hold yet find no work), a test what it drives.
#include <string>
#include <vector>

#include "app/velmar_client/frame/wire_outcomes.hpp"

namespace velmar::velmar_client {

struct IdleWirePorts : WireOutcomePorts {
    // Time stands at zero, so two readings through this port differ by 0 ms and no interval
    // measured with it elapses.
    std::uint64_t now_ms() override { return 0; }
    void redraw(RedrawTarget, std::string_view) override {}
    void say(std::string_view) override {}
    bool land_decoded(std::uint64_t) override { return false; }
    bool wire_on_mock() override { return true; }
    bool wire_results_waiting() override { return false; }
    bool take_seeded_form_closed() override { return false; }
    std::optional<dataview::FeedAddress> take_created_subscription() override { return std::nullopt; }
    bool repoint_card(std::uint64_t, std::string_view, const dataview::FeedAddress&) override { return false; }
    bool has_router() override { return false; }
    // No value is distinct from an engaged but empty list: the first says there was nothing to
    // take, the second that an empty set was taken.
    std::optional<std::vector<std::string>> take_followed_channels() override { return std::nullopt; }
    bool declare_on_wire_lane(std::string_view) override { return false; }
    // A constant revision never differs from an earlier reading, so a comparison between passes
    // finds no change.
    std::uint64_t hub_revision() override { return 0; }
    bool hub_on_mock() override { return true; }
    ChannelLabels hub_channel_labels() override { return {}; }
    void set_channel_labels(ChannelLabels) override {}
    // No value keeps the absence of a document apart from a document at revision 0.
    std::optional<std::uint64_t> document_revision() override { return std::nullopt; }
    std::vector<PublishableView> publishable_views() override { return {}; }
    void set_views(std::vector<PublishableView>) override {}
    std::pair<std::uint64_t, std::uint64_t> listing_revisions() override { return {0, 0}; }
    void refresh_catalogue() override {}
    std::vector<PublishPick> take_publish_picks() override { return {}; }
    std::vector<dataview::FeedAddress> take_open_picks() override { return {}; }
    std::optional<std::string> dashboard_title(std::uint64_t) override { return std::nullopt; }
    void queue_studio(std::vector<StudioCommand>) override {}
    bool root_has_deck() override { return true; }
    void go_to_studio() override {}
    void promote_wire(std::uint64_t) override {}
    std::vector<std::string> take_row_picks() override { return {}; }
    std::vector<dataview::FeedAddress> take_show_asks() override { return {}; }
    bool root_ready() override { return true; }
    bool title_ask_on_root() override { return false; }
    bool drop_pending() override { return false; }
    bool root_prompt_showing() override { return false; }
    // An outcome of 0 is a valid value of this type, so "none yet" has to be nullopt.
    std::optional<std::size_t> take_prompt_outcome() override { return std::nullopt; }
    void open_publish_prompt(std::string_view) override {}
    void request_publish_now(std::string_view) override {}
    bool offer_dashboard_pick(const dataview::FeedAddress&) override { return false; }
    std::optional<PublicationPair> feed_changes(const dataview::FeedAddress&) override { return std::nullopt; }
    void show_changes(const dataview::FeedAddress&, PublicationPair) override {}
    void land_dashboard_pick() override {}
};

}  // namespace velmar::velmar_client
