/*
 * Carries out the wire and hub follow-up work of one pump, in a fixed order. Landed results come
 * first, then the card waiting for its published subscription, then the listings, and last the
 * user's new picks. The waiting card is the state that links pumps: a publish pick sets it, and a
 * created subscription, a closed form or leaving the Studio clears it. The listing steps remember
 * the last revision they saw and return early when it has not moved.
 */
#include "app/velmar_client/frame/wire_outcomes.hpp"

#include <fmt/format.h>

#include "base/log.hpp"
#include "base/unicode.hpp"
#include "shell/ui_shell/perf.hpp"

namespace velmar::velmar_client {

namespace {
constexpr std::string_view kWireOutcomesLog = "velmar_client::wire";
}  // namespace

void WireOutcomes::run(WireOutcomePorts& ports) {
    // One reading of the clock serves both the landing and the promotion at the end.
    const std::uint64_t now = ports.now_ms();
    bool moved = false;
    {
        // The block ends the span right after the landing, so the later steps are not timed with
        // it.
        const ui_shell::ScopedPerfSpan timed("wire.pump");
        moved = ports.land_decoded(now);
    }
    if (!ports.wire_on_mock() && ports.wire_results_waiting()) {
        ui_shell::perf_mark("live.wire.landed", 1);
        ports.redraw(RedrawTarget::kRoot, "damage");
    }
    note_promotion_shown(ports);
    forget_closed_form(ports);
    // Runs before hand_off_picks, so a subscription taken in this pump cannot be matched to a card
    // picked in the same pump.
    complete_promotion(ports);
    grow_wire_lane(ports);
    refresh_hub_rows(ports);
    refresh_views(ports);
    refresh_catalogue(ports);
    hand_off_picks(ports);
    hub_rows_.run(ports);
    if (moved) {
        ports.promote_wire(now);
        ui_shell::perf_mark("live.wire.moved", 1);
        ports.redraw(RedrawTarget::kRoot, "sweep");
    }
}

void WireOutcomes::studio_left(WireOutcomePorts& ports) {
    if (!pending_) return;
    pending_.reset();
    ports.say("[wire] the promotion's origin is forgotten: the Studio was left before a subscription was created");
}

void WireOutcomes::note_promotion_shown(WireOutcomePorts& ports) {
    // The signal is taken before pending_ is tested, so it is used up even when no card waits and
    // cannot be credited to a later one. The two steps below do the same.
    if (!ports.take_promotion_seen() || !pending_) return;
    log::debug(kWireOutcomesLog, "[wire] promotion: the Studio shows the seeded form for '{}'", pending_->card_title);
}

void WireOutcomes::forget_closed_form(WireOutcomePorts& ports) {
    if (!ports.take_seeded_form_closed() || !pending_) return;
    // Empties pending_ and keeps the card's data for the message.
    const PendingPromotion promotion = std::move(*std::exchange(pending_, std::nullopt));
    ports.say(fmt::format("[wire] the promotion's origin is forgotten: the seeded form for '{}' was closed without "
                          "creating",
                          promotion.card_title));
}

void WireOutcomes::complete_promotion(WireOutcomePorts& ports) {
    // One created subscription a pump; a second waits for the next, when no card waits any more.
    const std::optional<dataview::FeedAddress> address = ports.take_created_subscription();
    if (!address || !pending_) return;
    // Cleared before the card is looked up, so a card that is gone does not stay pending.
    const PendingPromotion promotion = std::move(*std::exchange(pending_, std::nullopt));
    if (ports.repoint_card(promotion.dashboard_id, promotion.tab_id, *address)) {
        ports.say(fmt::format("[wire] promotion: '{}' now follows {} · {} -- the subscription it published",
                              promotion.card_title, address->channel, address->topic));
        ports.redraw(RedrawTarget::kRoot, "damage");
    } else {
        ports.say(fmt::format("[wire] promotion: the originating card '{}' is gone; the subscription stands on "
                              "its own",
                              promotion.card_title));
    }
}

void WireOutcomes::grow_wire_lane(WireOutcomePorts& ports) {
    // Returns before taking the channels, so none are consumed while there is no lane to declare
    // them on.
    if (!ports.has_router() || ports.wire_on_mock()) return;
    const auto channels = ports.take_followed_channels();
    if (!channels) return;
    for (const std::string& channel : *channels) ports.declare_on_wire_lane(channel);
    ports.say(fmt::format("[wire] following {} channel(s) -- the router's wire lane grows (no disallow; declared)",
                          channels->size()));
}

void WireOutcomes::refresh_hub_rows(WireOutcomePorts& ports) {
    if (ports.wire_on_mock()) return;
    const std::uint64_t revision = ports.hub_revision();
    if (hub_revision_seen_ == revision) return;
    // Remembered after the wire check: a revision that arrives while the wire is on its mock arm
    // still counts as new once the arm is live.
    hub_revision_seen_ = revision;
    if (ports.hub_on_mock()) return;
    // The live feeds name hub channels by their ids: the hub's names label them in the feeds pane.
    // Compared here first, so an unchanged list never touches the pane.
    ChannelLabels labels = ports.hub_channel_labels();
    if (hub_labels_seen_ == labels) return;
    // Passed as a copy, because the list itself is kept below for the next comparison.
    ports.set_channel_labels(labels);
    hub_labels_seen_ = std::move(labels);
}

void WireOutcomes::refresh_views(WireOutcomePorts& ports) {
    const auto revision = ports.document_revision();
    // Nothing is remembered at first, so the first revision always refreshes. Without a
    // persistence host there is no revision, and the remembered one is left alone.
    if (!revision || document_revision_seen_ == revision) return;
    document_revision_seen_ = revision;
    const ui_shell::ScopedPerfSpan timed("wire.views");
    ports.refresh_views();
}

void WireOutcomes::refresh_catalogue(WireOutcomePorts& ports) {
    const auto revisions = ports.listing_revisions();
    // A change in either half of the pair is enough, and the first pump always refreshes.
    if (listing_revisions_seen_ == revisions) return;
    listing_revisions_seen_ = revisions;
    ports.refresh_catalogue();
}

void WireOutcomes::hand_off_picks(WireOutcomePorts& ports) {
    std::vector<StudioCommand> commands;
    // Overwritten by each pick: with cards A and B in one pump both seeds are queued, but only B
    // waits for a subscription.
    std::optional<PendingPromotion> candidate;
    for (PublishPick& pick : ports.take_publish_picks()) {
        const std::string dashboard = ports.dashboard_title(pick.dashboard_id).value_or("Dashboard");
        // A name of nothing but blanks gives way to the card's title; any other name is kept as
        // typed, untrimmed. This must read the spec before it is moved into the seed.
        std::string name = unicode::trim(pick.spec.name).empty() ? pick.card_title : pick.spec.name;
        ports.say(fmt::format("[wire] publish as feed: '{}' on {} -> the Wire section's New Subscription, seeded",
                              pick.card_title, dashboard));
        commands.emplace_back(SubscriptionSeed{dashboard, std::move(name), std::move(pick.spec), false});
        candidate = PendingPromotion{pick.dashboard_id, std::move(pick.card_title), std::move(pick.tab_id)};
    }
    // The Studio holds one New Subscription form: the last seed is the one it shows.
    if (candidate) pending_ = std::move(candidate);
    for (dataview::FeedAddress& address : ports.take_open_picks()) {
        ports.say(fmt::format("[wire] open in Studio › Wire: {} · {}", address.channel, address.topic));
        commands.emplace_back(std::move(address));
    }
    if (commands.empty()) return;
    // Queued before the switch to the Studio, and also when the root has no deck to switch.
    ports.queue_studio(std::move(commands));
    if (ports.root_has_deck()) ports.go_to_studio();
    ports.redraw(RedrawTarget::kRoot, "damage");
}

}  // namespace velmar::velmar_client
