#include "hub/hub_pane/pane.hpp"

#include <gtest/gtest.h>

#include "hub/hub_pane/tests/hub_scene.hpp"
#include "tests/support/paint/recording_sink.hpp"
#include "ui/ui_edit/tests/golden_scene.hpp"

namespace velmar::hub_pane {
namespace {

using ui_edit::fonts;

struct PaneFixture : ::testing::Test {
    testing_hub::SampleHub hub;
    HubPane pane;
    test_support::RecordingSink sink;

    PaneFixture() {
        const ui_paint::Theme theme = ui_paint::Theme::light();
        pane.set_look(HubPaneLook::from_theme(theme),
                      std::make_shared<const markdown::MarkdownStyle>(markdown::MarkdownStyle::from_theme(theme, false)));
    }
    void refresh(std::optional<std::uint64_t> selection) {
        // The host's loop: build, fold in, apply the pane's changes.
        pane.update(hub.model(selection));
        apply_changes();
        pane.layout({0, 0, 900, 520}, fonts());
    }
    std::vector<hub::HubPaneOutput> apply_changes() {
        std::vector<hub::HubPaneOutput> rest;
        for (hub::HubPaneOutput& output : pane.take_outputs()) {
            if (auto* change = std::get_if<hub::HubPaneOutput::Change>(&output.value)) {
                hub.state.apply_change(std::move(change->change));
            } else {
                rest.push_back(std::move(output));
            }
        }
        return rest;
    }
};

TEST_F(PaneFixture, PaintsRailSectionsBadgesAndTheSelectedTranscript) {
    refresh(1);
    pane.paint(sink);
    const std::vector<std::string> texts = sink.texts();
    const auto has = [&](std::string_view text) { return std::find(texts.begin(), texts.end(), text) != texts.end(); };
    for (std::string_view text : {"Channels", "Members", "channels", "trading", "rates", "#  rates-desk", "#  general",
                                  "Bo Sand", "NEEDS YOU", "1", "Router", "Send"}) {
        EXPECT_TRUE(has(text)) << text;
    }
    // The section headers come in tree order, each before its rows.
    const auto at = [&](std::string_view text) { return std::find(texts.begin(), texts.end(), text) - texts.begin(); };
    EXPECT_LT(at("trading"), at("rates"));
    EXPECT_LT(at("rates"), at("#  rates-desk"));
    ASSERT_NE(pane.transcript(), nullptr);
    EXPECT_EQ(pane.transcript()->items().size(), 3u);
    // Showing a channel marks it read up to its last entry.
    EXPECT_EQ(hub.state.read_markers.at(1), (hub::ReadMarker{9 * 3600000 + 300000, 12}));
}

TEST_F(PaneFixture, PressSelectsAChannelAndEnterSendsTheDraft) {
    refresh(1);
    pane.press({40, 44 + 4 + 27 + 5});  // the first row under the first section header
    std::vector<hub::HubPaneOutput> outputs = apply_changes();
    ASSERT_EQ(outputs.size(), 1u);
    const auto* picked = std::get_if<hub::HubPaneOutput::Selected>(&outputs[0].value);
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(picked->channel, 2u);  // "Channels" sorts first: general

    refresh(2);
    pane.type_text("hi bo");
    pane.backspace();
    apply_changes();
    EXPECT_EQ(hub.state.drafts.at(2), "hi b");
    pane.enter();
    outputs = apply_changes();
    ASSERT_EQ(outputs.size(), 1u);
    const auto* sent = std::get_if<hub::HubPaneOutput::Send>(&outputs[0].value);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->text, "hi b");
    EXPECT_EQ(sent->channel, 2u);
    EXPECT_FALSE(hub.state.drafts.contains(2));
    EXPECT_TRUE(pane.composer_text().empty());

    pane.type_text("   ");
    pane.enter();  // blank: nothing is sent
    outputs = apply_changes();
    EXPECT_TRUE(outputs.empty());

    // A draft kept for a channel comes back when it is selected again.
    hub.state.drafts[1] = "later";
    refresh(1);
    EXPECT_EQ(pane.composer_text(), "later");
}

TEST_F(PaneFixture, SyncAppendsGrownTextAndKeepsScroll) {
    for (std::uint64_t id = 100; id < 130; ++id) hub.add(id, 1, 10 * 3600000 + static_cast<std::int64_t>(id), "line of text");
    refresh(1);
    const TranscriptView& view = *pane.transcript();
    EXPECT_TRUE(view.follows_tail());
    pane.scroll({400, 200}, -200);
    const float scrolled = view.scroll();
    ASSERT_FALSE(view.follows_tail());

    const MarkdownBody* body = view.items()[1].body.get();
    hub.transcript.get_mut(11)->text += " And the bonds.";  // streamed: the revision stays
    hub::TranscriptEntry edited = *hub.transcript.get(10);
    edited.text = "**Bo Sand** · 09:00\n\nEdited.";
    hub.transcript.upsert(std::move(edited));  // a new revision: replaced in place
    hub.transcript.remove(12);
    refresh(1);
    EXPECT_EQ(view.items()[1].body.get(), body);
    EXPECT_TRUE(view.items()[1].text.ends_with("And the bonds."));
    EXPECT_EQ(view.items()[0].text, "**Bo Sand** · 09:00\n\nEdited.");
    EXPECT_EQ(view.items().size(), 32u);
    EXPECT_FALSE(view.index_of(12));
    EXPECT_FLOAT_EQ(view.scroll(), scrolled);

    // An entry whose time moved is taken out and put back at its new place.
    hub::TranscriptEntry moved = *hub.transcript.get(100);
    moved.time = 1;
    hub.transcript.upsert(std::move(moved));
    hub.state.expanded_items.insert(100);
    refresh(1);
    EXPECT_EQ(view.items()[0].id, 100u);
    EXPECT_EQ(view.items()[0].state, 1u);
}

TEST_F(PaneFixture, MentionListOffersMembersAndEnterTakesTheHandle) {
    refresh(1);
    pane.type_text("ask @");
    ASSERT_TRUE(pane.mentions().open());
    EXPECT_EQ(pane.mentions().rows().size(), 3u);  // the channel's members in order
    pane.type_text("r");
    ASSERT_EQ(pane.mentions().rows().size(), 1u);
    EXPECT_EQ(pane.mentions().rows()[0].handle, "Router");
    pane.layout({0, 0, 900, 520}, fonts());
    pane.paint(sink);
    const std::vector<std::string> texts = sink.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "@Router"), texts.end());

    pane.enter();  // takes the mention; sends nothing
    EXPECT_EQ(pane.composer_text(), "ask @Router ");
    EXPECT_FALSE(pane.mentions().open());
    pane.type_text("@b");
    pane.arrow(1);
    pane.enter();
    EXPECT_EQ(pane.composer_text(), "ask @Router @bo ");
    for (const hub::HubPaneOutput& output : apply_changes()) {
        EXPECT_FALSE(std::holds_alternative<hub::HubPaneOutput::Send>(output.value));
    }

    pane.type_text("@");
    pane.press({880, 10});  // outside the list: closed for this query
    EXPECT_FALSE(pane.mentions().open());
    pane.type_text("a");
    EXPECT_TRUE(pane.mentions().open());
}

}  // namespace
}  // namespace velmar::hub_pane
