/*
 * Runs WireOutcomes and HubRowActions against recording ports, one run() call standing for one
 * pump, and checks parse_row_pick with a table. The fakes hand over queued input once and log what
 * comes back as spoken lines, journal entries or counts. The objects under test carry state from
 * run to run, such as the promotion that waits, the revisions last seen and the actions still
 * queued. The order of the runs within a test therefore matters, and many expectations concern
 * what a later run does with an earlier one's leftovers.
 */
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/velmar_client/frame/idle_wire_ports.hpp"

namespace velmar::velmar_client {
namespace {

using dataview::FeedAddress;

// The App's side of the wire step as fields; counts show which refresh touched its source.
struct WireJournal final : IdleWirePorts {
    // Spoken lines and effects are kept apart, so the order within each is checked but not the
    // order between them.
    std::vector<std::string> lines, journal;
    // A counter exists only after its first call, so comparing the whole map also fails on a
    // refresh that was not expected.
    std::map<std::string, int> calls;
    // The wire starts on the mock arm; tests that need the live arm clear mock themselves.
    // hub_mock is a separate switch for the hub alone.
    bool moved = false, mock = true, hub_mock = false, router = false, form_closed = false, deck = true;
    std::deque<FeedAddress> created;  // the wire slot's queue, oldest first
    std::map<std::uint64_t, std::vector<std::string>> cards;  // dashboard id -> its data-view tabs' ids
    std::map<std::uint64_t, std::string> titles;
    std::optional<std::vector<std::string>> followed;
    std::uint64_t hub_rev = 1;
    ChannelLabels hub_labels;
    std::optional<std::uint64_t> doc_rev;
    std::pair<std::uint64_t, std::uint64_t> listing{1, 1};
    std::vector<PublishPick> publish;
    std::vector<FeedAddress> open;
    std::vector<StudioCommand> studio;
    std::vector<std::string> picks;

    std::uint64_t now_ms() override { return 1'000; }
    void redraw(RedrawTarget target, std::string_view reason) override {
        // The target is logged as its enum number, which is the 0 in "0 damage" and "0 sweep".
        journal.push_back(fmt::format("{} {}", static_cast<int>(target), reason));
    }
    void say(std::string_view line) override { lines.emplace_back(line); }
    // Unlike the take_ methods this does not reset its field, so moved stays true for every run
    // until a test clears it.
    bool land_decoded(std::uint64_t) override { return moved; }
    bool wire_on_mock() override { return mock; }
    bool wire_results_waiting() override { return false; }
    bool take_seeded_form_closed() override { return std::exchange(form_closed, false); }
    std::optional<FeedAddress> take_created_subscription() override {
        // Gives up one address per call, oldest first; whatever is left in the deque shows how
        // many the code under test took.
        if (created.empty()) return std::nullopt;
        FeedAddress oldest = created.front();
        created.pop_front();
        return oldest;
    }
    bool repoint_card(std::uint64_t id, std::string_view tab_id, const FeedAddress& address) override {
        const auto found = cards.find(id);
        // Both the dashboard id and the tab id must match. A miss logs nothing and returns false,
        // which is the answer behind the "originating card is gone" line.
        if (found == cards.end() || std::ranges::find(found->second, tab_id) == found->second.end()) return false;
        journal.push_back(fmt::format("repoint {} {} {}/{}", id, tab_id, address.channel, address.topic));
        return true;
    }
    bool has_router() override { return router; }
    std::optional<std::vector<std::string>> take_followed_channels() override { return std::exchange(followed, std::nullopt); }
    bool declare_on_wire_lane(std::string_view channel) override {
        journal.push_back(fmt::format("declare {}", channel));
        return true;
    }
    std::uint64_t hub_revision() override { return hub_rev; }
    bool hub_on_mock() override { return hub_mock; }
    ChannelLabels hub_channel_labels() override {
        // Reading the rows and handing them on are counted separately, so a test can tell a fetch
        // that found the same rows from one that passed new ones along.
        ++calls["hub rows"];
        return hub_labels;
    }
    void set_channel_labels(ChannelLabels) override { ++calls["set rows"]; }
    std::optional<std::uint64_t> document_revision() override { return doc_rev; }
    std::vector<PublishableView> publishable_views() override {
        ++calls["views"];
        // The list is the same on every call, yet "set views" still rises with the document
        // revision in the listing test: views are passed on without the comparison that hub rows
        // get.
        return {};
    }
    void set_views(std::vector<PublishableView>) override { ++calls["set views"]; }
    std::pair<std::uint64_t, std::uint64_t> listing_revisions() override { return listing; }
    void refresh_catalogue() override { ++calls["catalogue"]; }
    std::vector<PublishPick> take_publish_picks() override { return std::exchange(publish, {}); }
    std::vector<FeedAddress> take_open_picks() override { return std::exchange(open, {}); }
    std::optional<std::string> dashboard_title(std::uint64_t id) override {
        const auto found = titles.find(id);
        // With no title on record the publish line falls back to the word Dashboard, as in "'Gone'
        // on Dashboard".
        if (found == titles.end()) return std::nullopt;
        return found->second;
    }
    void queue_studio(std::vector<StudioCommand> commands) override {
        // Commands pile up across runs, so a size check covers everything queued since the ports
        // were built.
        for (StudioCommand& command : commands) studio.push_back(std::move(command));
    }
    bool root_has_deck() override { return deck; }
    void go_to_studio() override { journal.push_back("studio"); }
    void promote_wire(std::uint64_t) override { journal.push_back("promote"); }
    std::vector<std::string> take_row_picks() override { return std::exchange(picks, {}); }
};

dataview::DataViewSpec named(std::string name) {
    dataview::DataViewSpec spec;
    spec.name = std::move(name);
    return spec;
}

// Two picks in one pump seed two forms in window order and the second is the one that waits; of
// two subscriptions landing together only the first is taken, the second finds no card waiting.
TEST(WirePromotion, TheLastPickWaitsAndOneSubscriptionLandsAPump) {
    WireOutcomes outcomes;
    WireJournal ports;
    ports.titles = {{7, "Risk"}, {9, "Desk"}};
    ports.cards = {{7, {"tab-exposure"}}, {9, {"tab-orders"}}};
    ports.publish = {{7, "Exposure", named("  "), "tab-exposure"}, {9, "Orders", named(" orders feed "), "tab-orders"}};
    outcomes.run(ports);
    // An assert rather than an expect, because the next lines index into the vector.
    ASSERT_EQ(ports.studio.size(), 2u);  // both seeds, in window order
    // The blank name reaches the seed untouched, and so do the spaces around "orders feed" below;
    // nothing is trimmed on the way.
    EXPECT_EQ(std::get<SubscriptionSeed>(ports.studio[0]), (SubscriptionSeed{"Risk", "Exposure", named("  "), false}));
    EXPECT_EQ(std::get<SubscriptionSeed>(ports.studio[1]).name, " orders feed ");
    // Two picks in one run still cause one move to the Studio and one redraw.
    EXPECT_EQ(ports.journal, (std::vector<std::string>{"studio", "0 damage"}));
    EXPECT_EQ(outcomes.pending(), (PendingPromotion{9, "Orders", "tab-orders"}));

    ports.journal.clear();
    ports.lines.clear();
    // The first run pops desk/orders and repoints the waiting card on dashboard 9. risk/exposure
    // stays in the deque until the run after, when no promotion is left to claim it.
    ports.created = {FeedAddress::make("desk", "orders"), FeedAddress::make("risk", "exposure")};
    outcomes.run(ports);
    EXPECT_EQ(ports.journal, (std::vector<std::string>{"repoint 9 tab-orders desk/orders", "0 damage"}));
    EXPECT_EQ(ports.lines, (std::vector<std::string>{
                               "[wire] promotion: 'Orders' now follows desk · orders -- the subscription it published"}));
    EXPECT_FALSE(outcomes.pending());
    EXPECT_EQ(ports.created.size(), 1u) << "the second waits for the next pump";
    outcomes.run(ports);
    EXPECT_TRUE(ports.created.empty());
    EXPECT_EQ(ports.lines.size(), 1u) << "dropped silently: no promotion waits";
}

// The promotion finds its card by the tab's id: a card given another title before its subscription
// landed still follows it, and a card closed meanwhile is reported gone.
TEST(WirePromotion, TheCardIsFoundByItsTabNotItsTitle) {
    WireOutcomes outcomes;
    WireJournal ports;
    ports.cards = {{7, {"tab-1"}}};  // published as "Exposure", titled "Exposure (EUR)" since
    ports.publish = {{7, "Exposure", named(""), "tab-1"}};
    outcomes.run(ports);
    ports.created = {FeedAddress::make("risk", "exposure")};
    // Drops the studio and redraw entries of the publishing run, so the next comparison sees only
    // the repoint.
    ports.journal.clear();
    outcomes.run(ports);
    EXPECT_EQ(ports.journal, (std::vector<std::string>{"repoint 7 tab-1 risk/exposure", "0 damage"}));
    EXPECT_EQ(ports.lines.back(), "[wire] promotion: 'Exposure' now follows risk · exposure -- the subscription it published");

    // Dashboard 7 still exists but holds only tab-1, so repoint_card fails on the tab and not on
    // the dashboard.
    ports.publish = {{7, "Exposure", named(""), "tab-2"}};  // a tab closed before its subscription landed
    outcomes.run(ports);
    ports.created = {FeedAddress::make("risk", "exposure")};
    outcomes.run(ports);
    EXPECT_EQ(ports.lines.back(),
              "[wire] promotion: the originating card 'Exposure' is gone; the subscription stands on its own");
}

TEST(WirePromotion, ClosedFormsLeftStudiosGoneCardsAndStraySubscriptions) {
    WireOutcomes outcomes;
    WireJournal ports;
    // No cards are set up at all, so the repoint fails on the dashboard id.
    ports.publish = {{3, "Gone", named(""), "Gone"}};
    outcomes.run(ports);
    EXPECT_EQ(ports.lines.back(),
              "[wire] publish as feed: 'Gone' on Dashboard -> the Wire section's New Subscription, seeded");
    ports.created = {FeedAddress::make("c", "t"), FeedAddress::make("c", "u")};  // the second waits for no card
    outcomes.run(ports);
    outcomes.run(ports);
    EXPECT_EQ(ports.lines.back(), "[wire] promotion: the originating card 'Gone' is gone; the subscription stands on its own");
    // Baseline for the counts below. Each publish speaks one line and each forgotten promotion one
    // more, so the three rounds end at +2, +4 and +6; anything that should be silent would push a
    // total over.
    const std::size_t said = ports.lines.size();

    ports.publish = {{3, "Card", named(""), "Card"}};
    outcomes.run(ports);
    ports.form_closed = true;
    outcomes.run(ports);
    EXPECT_EQ(ports.lines.back(),
              "[wire] the promotion's origin is forgotten: the seeded form for 'Card' was closed without creating");
    ports.form_closed = true;  // nothing waits: silent
    outcomes.run(ports);
    EXPECT_EQ(ports.lines.size(), said + 2);

    ports.publish = {{3, "Card", named(""), "Card"}};
    outcomes.run(ports);
    outcomes.studio_left(ports);
    // The second call finds nothing waiting and must say nothing, which is why the total is +4 and
    // not +5.
    outcomes.studio_left(ports);
    EXPECT_EQ(ports.lines.back(),
              "[wire] the promotion's origin is forgotten: the Studio was left before a subscription was created");
    EXPECT_EQ(ports.lines.size(), said + 4);

    // Pumps alone keep the promotion waiting on its form; leaving the Studio forgets it once.
    ports.publish = {{3, "Card", named(""), "Card"}};
    outcomes.run(ports);
    // A run with no picks, no closed form and no new subscription must leave the waiting promotion
    // alone.
    outcomes.run(ports);
    EXPECT_TRUE(outcomes.pending());
    outcomes.studio_left(ports);
    EXPECT_EQ(ports.lines.back(),
              "[wire] the promotion's origin is forgotten: the Studio was left before a subscription was created");
    EXPECT_EQ(ports.lines.size(), said + 6);
    EXPECT_FALSE(outcomes.pending());
}

TEST(WireOutcomes, UnchangedListingsCostOneComparisonAPump) {
    WireOutcomes outcomes;
    WireJournal ports;
    ports.mock = false;
    ports.doc_rev = 4;
    // The first run has no remembered revisions, so it fetches and hands over everything, even
    // default rows. The other four find the same revisions and add no calls.
    for (int pump = 0; pump < 5; ++pump) outcomes.run(ports);
    EXPECT_EQ(ports.calls, (std::map<std::string, int>{
                               {"hub rows", 1}, {"set rows", 1}, {"views", 1}, {"set views", 1}, {"catalogue", 1}}));

    // A new hub revision forces a fetch, so "hub rows" goes to 2, but the equal rows keep "set
    // rows" at 1.
    ports.hub_rev = 2;  // same rows: the feeds pane is not called
    ports.doc_rev = 5;
    // Only the second number of the pair moves, and that is enough to refresh the catalogue.
    ports.listing = {1, 2};
    outcomes.run(ports);
    EXPECT_EQ(ports.calls, (std::map<std::string, int>{
                               {"hub rows", 2}, {"set rows", 1}, {"views", 2}, {"set views", 2}, {"catalogue", 2}}));

    ports.hub_rev = 3;
    // Now the rows differ as well as the revision, so the fetch is followed by a handover and both
    // counters rise.
    ports.hub_labels = {{"ch-1", "Risk desk"}};
    outcomes.run(ports);
    EXPECT_EQ(ports.calls["set rows"], 2);
    ports.hub_rev = 4;  // a mock hub remembers the revision and hands nothing over
    ports.hub_mock = true;
    outcomes.run(ports);
    // Still 3 from the run before: with the hub on mock, revision 4 caused no fetch.
    EXPECT_EQ(ports.calls["hub rows"], 3);
}

TEST(WireOutcomes, TheWireLaneGrowsAndLandedFramesRefreshTheRows) {
    WireOutcomes outcomes;
    WireJournal ports;
    ports.mock = false;
    ports.router = true;
    ports.followed = std::vector<std::string>{"a", "b"};
    ports.moved = true;
    outcomes.run(ports);
    EXPECT_EQ(ports.lines, (std::vector<std::string>{
                               "[wire] following 2 channel(s) -- the router's wire lane grows (no disallow; declared)"}));
    // Both channels are declared, in the order they were followed, before the promote and the
    // single redraw.
    EXPECT_EQ(ports.journal, (std::vector<std::string>{"declare a", "declare b", "promote", "0 sweep"}));

    WireJournal offline;  // the mock arm follows nothing through the router
    offline.router = true;
    offline.followed = std::vector<std::string>{"a"};
    // The same WireOutcomes runs against new ports whose mock is left true, so the followed list
    // produces no line although a router is present.
    outcomes.run(offline);
    EXPECT_TRUE(offline.lines.empty());
}

TEST(WireOutcomes, OpenPicksGoToTheStudioAndADecklessRootStaysWhereItIs) {
    WireOutcomes outcomes;
    WireJournal ports;
    // Without a deck there is no "studio" entry in the journal, yet the open command is still
    // queued and the root still redrawn.
    ports.deck = false;
    ports.open = {FeedAddress::make("c", "t")};
    outcomes.run(ports);
    EXPECT_EQ(ports.lines, (std::vector<std::string>{"[wire] open in Studio › Wire: c · t"}));
    ASSERT_EQ(ports.studio.size(), 1u);
    EXPECT_EQ(std::get<FeedAddress>(ports.studio[0]), FeedAddress::make("c", "t"));
    EXPECT_EQ(ports.journal, (std::vector<std::string>{"0 damage"}));
}

TEST(HubRowPicks, OnlyTheExactSpellingsAreActions) {
    using Kind = HubRowAction::Kind;
    // Words are split by the 0x1f separator. The literals are broken after it because a hex escape
    // swallows every hex digit that follows, so "\x1fc" would be read as one escape. An empty last
    // word is accepted, giving an empty topic or id, but a missing separator is not: "show" with
    // only a channel yields no action.
    const std::pair<std::string_view, std::optional<HubRowAction>> cases[] = {
        {"show\x1f" "c\x1f" "t", HubRowAction{Kind::kShow, {}, FeedAddress::make("c", "t")}},
        {"changes\x1f" "c\x1f", HubRowAction{Kind::kChanges, {}, FeedAddress::make("c", "")}},
        {"publish\x1f" "s-1", HubRowAction{Kind::kPublish, "s-1", {}}},
        {"publish\x1f", HubRowAction{Kind::kPublish, "", {}}},
        {"show\x1f" "c", std::nullopt},                  // no topic
        {"publish\x1f" "s-1\x1f" "x", std::nullopt},     // a word too many
        {"Show\x1f" "c\x1f" "t", std::nullopt},          // case matters
        {"", std::nullopt},
    };
    for (const auto& [text, action] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parse_row_pick(text), action);
    }
}

// The root prompt as the publish-now flow sees it.
struct PromptJournal final : IdleWirePorts {
    std::vector<std::string> lines, journal, picks;
    bool ready = true, title_ask = false, showing = false, host_free = false;
    // Index of the button chosen in the prompt: in this flow 1 confirms and 0 cancels.
    std::optional<std::size_t> outcome;
    void redraw(RedrawTarget, std::string_view reason) override { journal.push_back(std::string(reason)); }
    void say(std::string_view line) override { lines.emplace_back(line); }
    std::vector<std::string> take_row_picks() override { return std::exchange(picks, {}); }
    bool root_ready() override { return ready; }
    bool title_ask_on_root() override { return title_ask; }
    bool root_prompt_showing() override { return showing; }
    std::optional<std::size_t> take_prompt_outcome() override { return std::exchange(outcome, std::nullopt); }
    void open_publish_prompt(std::string_view id) override { journal.push_back(fmt::format("prompt {}", id)); }
    void request_publish_now(std::string_view id) override { journal.push_back(fmt::format("publish {}", id)); }
    bool offer_dashboard_pick(const FeedAddress& address) override {
        // A refusal returns false without logging, and the show action then stays queued for a
        // later run.
        if (host_free) journal.push_back(fmt::format("offer {}", address.topic));
        return host_free;
    }
};

TEST(HubRowActions, PublishNowIsConfirmedOneAtATimeAndBusyActionsKeepTheirOrder) {
    HubRowActions actions;
    PromptJournal ports;
    // One run sorts all five: s-1 opens the prompt, the show is refused by the busy host, s-2
    // waits behind s-1, changes only speaks a line, and "bogus" does not parse. The bogus line
    // comes first because picks are parsed before any action is carried out.
    ports.picks = {"publish\x1f" "s-1", "show\x1f" "c\x1f" "t", "publish\x1f" "s-2", "changes\x1f" "c\x1f" "t",
                   "bogus"};
    actions.run(ports);
    EXPECT_EQ(ports.journal, (std::vector<std::string>{"prompt s-1", "damage"}));
    EXPECT_EQ(ports.lines.front(), "[wire] hub row pick \"bogus\" is not this host's spelling; dropped");
    EXPECT_EQ(ports.lines.back(), "[hub] Show changes: c · t needs two loaded publications");
    // showing stays false throughout, so s-2 is held back by what actions itself remembers of the
    // open prompt, not by the port's answer.
    ASSERT_EQ(actions.queued().size(), 2u);  // the show (busy host) and the second publish, in order
    EXPECT_EQ(actions.queued()[0].kind, HubRowAction::Kind::kShow);

    ports.journal.clear();
    ports.title_ask = true;
    // The answer arrives while another ask owns the root dialog. It is not set again before the
    // next run, yet s-1 is published there, so the flow must not lose it here.
    ports.outcome = 1;
    actions.run(ports);
    EXPECT_EQ(ports.lines.back(),
              "[wire] publish now \"s-1\": the root dialog is another ask's this frame -- the confirm's answer waits");
    ports.title_ask = false;
    ports.host_free = true;
    actions.run(ports);
    // The answer for s-1 is settled before the queue is walked, which frees the prompt for s-2 in
    // the same run. The queue then goes in its old order, the show first, and each step asks for
    // its own redraw.
    EXPECT_EQ(ports.journal, (std::vector<std::string>{"publish s-1", "damage", "offer t", "damage", "prompt s-2", "damage"}));
    EXPECT_EQ(ports.lines.back(), "[wire] publish now (the hub's row menu, confirmed): schedule s-1");
    EXPECT_TRUE(actions.queued().empty());
    // This answers the s-2 prompt opened by the previous run; cancelling speaks a line naming that
    // schedule.
    ports.outcome = 0;
    actions.run(ports);
    EXPECT_EQ(ports.lines.back(), "[wire] publish now \"s-2\": cancelled");
}

}  // namespace
}  // namespace velmar::velmar_client
