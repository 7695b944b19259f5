#include "hub/hub_pane/pane.hpp"

#include <functional>

#include <gtest/gtest.h>

#include "hub/hub_pane/tests/hub_scene.hpp"
#include "tests/support/paint/dark_theme.hpp"
#include "tests/support/paint/recording_sink.hpp"
#include "ui/ui_edit/tests/golden_scene.hpp"

namespace velmar::hub_pane {
namespace {

using ui_edit::fonts;

struct PaneFixture : ::testing::Test {
    testing_hub::SampleHub hub;
    HubPane pane{testing_hub::sample_config()};
    test_support::RecordingSink sink;

    PaneFixture() {
        const ui_paint::Theme theme = ui_paint::Theme::light();
        pane.set_theme(theme,
                      std::make_shared<const markdown::MarkdownStyle>(markdown::MarkdownStyle::from_theme(theme, false)));
    }
    void refresh(std::optional<std::uint64_t> selection) {
        // The host's loop: build, fold in, tick, apply the pane's changes.
        pane.update(hub.model(selection));
        pane.tick(0.0f);
        apply_changes();
        pane.layout({0, 0, 900, 520}, fonts(), 1.0f);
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
    for (std::string_view text : {"Channels", "Members", "Trading", "Rates", "rates-desk", "#  rates-desk", "general",
                                  "Bo Sand", "NEEDS YOU   1", "answer", "1", "Router", "Send"}) {
        EXPECT_TRUE(has(text)) << text;
    }
    // The rail's rows come in tree order, each section before its rows.
    const auto at = [&](std::string_view text) { return std::find(texts.begin(), texts.end(), text) - texts.begin(); };
    EXPECT_LT(at("Trading"), at("Rates"));
    EXPECT_LT(at("Rates"), at("rates-desk"));
    ASSERT_NE(pane.transcript(), nullptr);
    EXPECT_EQ(pane.transcript()->items().size(), 3u);
    // Showing a channel marks it read up to its last entry.
    EXPECT_EQ(hub.state.read_markers.at(1), (hub::ReadMark{9 * 3600000 + 300000, 12}));
}

TEST_F(PaneFixture, TheCompactLayoutDropsTheHeaderStripsAndSizesTheSendButtonToItsLabel) {
    HubPaneConfig config = testing_hub::sample_config();
    config.compact = true;
    pane = HubPane(config);
    const ui_paint::Theme theme = ui_paint::Theme::light();
    pane.set_theme(theme, std::make_shared<const markdown::MarkdownStyle>(markdown::MarkdownStyle::from_theme(theme, false)));
    refresh(1);
    pane.paint(sink);
    const std::vector<std::string> texts = sink.texts();
    const auto has = [&](std::string_view text) { return std::find(texts.begin(), texts.end(), text) != texts.end(); };
    for (std::string_view text : {"Members", "#  rates-desk"}) EXPECT_FALSE(has(text)) << text;
    EXPECT_TRUE(has("Send"));

    const hub::HubMetrics metrics = hub::HubMetrics::preset(hub::HubTextSize::kMedium);
    EXPECT_FLOAT_EQ(pane.transcript_rect().y, metrics.inset_y);  // no header above the transcript
    const Rect send = pane.send_button_rect();
    EXPECT_FLOAT_EQ(send.height, metrics.button_height);
    EXPECT_FLOAT_EQ(send.y + send.height + metrics.footer_pad, 520.0f);
    const Rect box = pane.composer_rect();  // as wide as the footer
    EXPECT_FLOAT_EQ(send.x + send.width, box.x + box.width - metrics.side_pad);
    EXPECT_GT(send.width, 2 * metrics.button_pad_x);  // the label's width between the paddings
    EXPECT_LT(send.width, metrics.send_width + 2 * metrics.button_pad_x);
}

TEST_F(PaneFixture, PressSelectsAChannelAndEnterSendsTheDraft) {
    refresh(1);
    // The first row under the first section, below the NEEDS YOU strip.
    const float general = pane.rail().table().rect.y + 32 + 16;
    pane.pointer_pressed({60, general});
    pane.pointer_released();
    std::vector<hub::HubPaneOutput> outputs = apply_changes();
    ASSERT_EQ(outputs.size(), 2u);  // the selection, and the view state that keeps it
    const auto* picked = std::get_if<hub::HubPaneOutput::Selected>(&outputs[0].value);
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(picked->channel, 2u);  // "Channels" sorts first: general
    EXPECT_TRUE(std::holds_alternative<hub::HubPaneOutput::ViewStateChanged>(outputs[1].value));

    refresh(2);
    pane.insert_text("hi bo");
    pane.backspace();
    apply_changes();
    // Typing keeps the text in the composer; it becomes a draft only when the channel is left.
    EXPECT_FALSE(hub.state.drafts.contains(2));
    pane.key_enter();
    outputs = apply_changes();
    ASSERT_EQ(outputs.size(), 1u);
    const auto* sent = std::get_if<hub::HubPaneOutput::Send>(&outputs[0].value);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->text, "hi b");
    EXPECT_EQ(sent->channel, 2u);
    EXPECT_FALSE(hub.state.drafts.contains(2));
    EXPECT_TRUE(pane.composer_text().empty());

    pane.insert_text("   ");
    pane.key_enter();  // blank: nothing is sent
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
    ASSERT_FALSE(view.follows_tail());
    const Rect area = pane.transcript_rect();
    const Point middle{area.x + 100, area.y + area.height / 2};
    const std::optional<std::uint64_t> shown = view.item_at(area, middle.x, middle.y);
    ASSERT_TRUE(shown);

    const TranscriptBody* body = &TranscriptView::body(view.items()[1]);
    hub.transcript.get_mut(11)->text += " And the bonds.";  // streamed: the revision stays
    hub::TranscriptEntry edited = *hub.transcript.get(10);
    edited.text = "**Bo Sand** · 09:00\n\nEdited.";
    hub.transcript.upsert(std::move(edited));  // a new revision: replaced in place
    hub.transcript.remove(12);
    refresh(1);
    EXPECT_EQ(&TranscriptView::body(view.items()[1]), body);
    EXPECT_TRUE(view.items()[1].text.ends_with("And the bonds."));
    EXPECT_EQ(view.items()[0].text, "**Bo Sand** · 09:00\n\nEdited.");
    EXPECT_EQ(view.items().size(), 32u);
    EXPECT_FALSE(view.index_of(12));
    // The reading position stays, though an item above it went.
    EXPECT_EQ(view.item_at(area, middle.x, middle.y), shown);
    EXPECT_FALSE(view.follows_tail());

    // An entry whose time moved is taken out and put back at its new place.
    hub::TranscriptEntry moved = *hub.transcript.get(100);
    moved.time = 1;
    hub.transcript.upsert(std::move(moved));
    hub.state.expanded_items.insert(100);
    refresh(1);
    EXPECT_EQ(*view.items()[0].id, 100u);
    EXPECT_EQ(view.items()[0].extra, 1u);
}

// A new look restyles the transcript in place: the bodies, their measured order and the reading
// position stay, and the next layout measures them in the new style.
TEST_F(PaneFixture, ANewThemeRestylesTheTranscriptWithoutRebuildingIt) {
    for (std::uint64_t id = 100; id < 130; ++id) hub.add(id, 1, 10 * 3600000 + static_cast<std::int64_t>(id), "line of text");
    hub.state.expanded_items.insert(110);
    refresh(1);
    pane.scroll({400, 200}, -200);
    const TranscriptView& before = *pane.transcript();
    const Rect area = pane.transcript_rect();
    const std::optional<std::uint64_t> shown = before.item_at(area, area.x + 100, area.y + area.height / 2);
    ASSERT_TRUE(shown);
    const TranscriptBody* body = &TranscriptView::body(before.items()[1]);

    const ui_paint::Theme theme = ui_paint::Theme::light();
    auto larger = markdown::MarkdownStyle::from_theme(theme, false);
    larger.body_size = 20.0f;
    pane.set_theme(theme, std::make_shared<const markdown::MarkdownStyle>(larger));
    ASSERT_EQ(pane.transcript(), &before);
    EXPECT_EQ(&TranscriptView::body(before.items()[1]), body);
    const auto* markdown_body = dynamic_cast<const MarkdownItemBody*>(body);
    ASSERT_NE(markdown_body, nullptr);
    EXPECT_FLOAT_EQ(markdown_body->markdown().style().body_size, 20.0f);
    EXPECT_FALSE(before.follows_tail());
    refresh(1);
    EXPECT_EQ(&TranscriptView::body(before.items()[1]), body);
    EXPECT_FALSE(before.follows_tail());
    EXPECT_TRUE(TranscriptView::expanded(before.items()[*before.index_of(110)]));
}

TEST_F(PaneFixture, MentionListOffersMembersAndEnterTakesTheHandle) {
    refresh(1);
    pane.insert_text("ask @");
    ASSERT_TRUE(pane.mentions().open());
    EXPECT_EQ(pane.mentions().rows().size(), 3u);  // the channel's members in order
    pane.insert_text("r");
    ASSERT_EQ(pane.mentions().rows().size(), 1u);
    EXPECT_EQ(pane.mentions().rows()[0].handle, "Router");
    pane.layout({0, 0, 900, 520}, fonts(), 1.0f);
    pane.paint_overlays(sink);
    const std::vector<std::string> texts = sink.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "@Router"), texts.end());

    pane.key_enter();  // takes the mention; sends nothing
    EXPECT_EQ(pane.composer_text(), "ask @Router ");
    EXPECT_FALSE(pane.mentions().open());
    pane.insert_text("@b");
    pane.arrow(1);
    pane.key_enter();
    EXPECT_EQ(pane.composer_text(), "ask @Router @bo ");
    for (const hub::HubPaneOutput& output : apply_changes()) {
        EXPECT_FALSE(std::holds_alternative<hub::HubPaneOutput::Send>(output.value));
    }

    pane.insert_text("@");
    pane.pointer_pressed({880, 10});  // outside the list: closed for this query
    pane.pointer_released();
    EXPECT_FALSE(pane.mentions().open());
    pane.insert_text("a");
    EXPECT_TRUE(pane.mentions().open());
}

// The pointer over a row of the mention list other than the highlighted one lights it.
TEST_F(PaneFixture, TheMentionRowUnderThePointerIsLit) {
    refresh(1);
    pane.insert_text("@");
    ASSERT_EQ(pane.mentions().rows().size(), 3u);
    pane.layout({0, 0, 900, 520}, fonts(), 1.0f);
    const float row_height = pane.metrics().mention_row;
    const auto row_fills = [&](ui_paint::Point at) {
        pane.pointer_moved(at);
        sink.ops.clear();
        pane.paint_overlays(sink);
        std::vector<ui_paint::Rect> rows;
        std::optional<ui_paint::Rect> frame;
        for (const test_support::PaintOp* op : sink.of(test_support::PaintOp::Kind::kFillRoundedRect)) {
            if (op->radii == ui_paint::Radii{8, 8, 8, 8}) frame = op->rect;
            if (op->radii == ui_paint::Radii{5, 5, 5, 5}) rows.push_back(op->rect);
        }
        return std::pair{frame, rows};
    };
    const auto [frame, idle] = row_fills({-10000.0f, -10000.0f});
    ASSERT_TRUE(frame);
    EXPECT_EQ(idle.size(), 1u) << "only the highlighted row";
    const ui_paint::Point second{frame->x + 20, frame->y + 4 + row_height * 1.5f};
    const auto [_, hovered] = row_fills(second);
    ASSERT_EQ(hovered.size(), 2u);
    EXPECT_FLOAT_EQ(hovered[1].y, frame->y + 4 + row_height);
    const auto [__, on_selected] = row_fills({frame->x + 20, frame->y + 4 + row_height * 0.5f});
    EXPECT_EQ(on_selected.size(), 1u) << "the highlighted row is not lit twice";
}

TEST_F(PaneFixture, RailToggleAndDropChangeTheHubLayout) {
    refresh(1);
    const float top = pane.rail().table().rect.y;  // Channels(0) general(1) Direct(2) ...
    pane.pointer_pressed({60, top + 16});
    pane.pointer_released();
    EXPECT_TRUE(apply_changes().empty());
    EXPECT_TRUE(hub.state.layout.collapsed_sections.contains("Channels"));

    refresh(1);  // Channels(0) Direct(1) Bo Sand(2) Agents(3) Router(4) Trading(5) Rates(6) rates-desk(7)
    pane.pointer_pressed({60, top + 32 * 7 + 16});
    pane.pointer_dragged({60, top + 32 * 7 + 12});
    pane.pointer_dragged({60, top + 32 * 5 + 16});  // onto Trading
    pane.pointer_released();
    EXPECT_TRUE(apply_changes().empty());
    EXPECT_EQ(hub.state.layout.channel_sections.at(1), "Trading");
    refresh(1);
    EXPECT_EQ(hub.model(1).rows.back().section, "Trading");
}

TEST_F(PaneFixture, QuestionCardShowsOverTheTranscriptAndAChoiceAnswersIt) {
    hub.activity.push_back(hub::ChannelActivity{
        hub::ChoiceRequest{"q-7", "Hedge the swaps book now?", {{"yes", "Yes, hedge"}, {"no", "Not yet"}}, "DV01 1,204",
                             true},
        1, 2});
    refresh(1);
    const QuestionCard& card = pane.card();
    ASSERT_TRUE(card.showing());
    EXPECT_TRUE(card.has_footer());
    pane.paint_overlays(sink);
    const std::vector<std::string> texts = sink.texts();
    for (std::string_view text : {"Hedge the swaps book now?", "DV01 1,204", "Yes, hedge", "Not yet",
                                  "…or type a reply below", "x"}) {
        EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
    }
    // Re-sent every frame, the same request keeps what was prepared.
    refresh(1);
    EXPECT_EQ(card.prepared_id(), "q-7");

    const render_core::RectF first = card.list().row_rect(1);
    pane.pointer_pressed({first.x + 10, first.y + 5});
    pane.pointer_released();
    const std::vector<hub::HubPaneOutput> outputs = apply_changes();
    ASSERT_EQ(outputs.size(), 1u);
    const auto* answer = std::get_if<hub::HubPaneOutput::Answer>(&outputs[0].value);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->question, "q-7");
    EXPECT_EQ(answer->choice, "no");
}

// The wheel over the card scrolls its choices, not the transcript under it.
TEST_F(PaneFixture, TheWheelOverTheQuestionCardScrollsItsChoices) {
    std::vector<hub::ChoiceOption> choices;
    for (int choice = 0; choice < 24; ++choice)
        choices.push_back({"c" + std::to_string(choice), "Choice " + std::to_string(choice)});
    hub.activity.push_back(hub::ChannelActivity{hub::ChoiceRequest{"q-9", "Which book?", choices, std::nullopt, false}, 1, 2});
    refresh(1);
    const QuestionCard& card = pane.card();
    ASSERT_TRUE(card.showing());
    ASSERT_GT(card.list().content(), card.list().view()) << "the fixture's choices overflow the card";
    const ui_paint::Rect box = card.rect();
    pane.scroll({box.x + box.width / 2, box.y + box.height / 2}, 40.0f);
    EXPECT_FLOAT_EQ(card.list().offset(), 40.0f);
    pane.scroll({box.x + box.width / 2, box.y + box.height / 2}, 1e6f);
    EXPECT_FLOAT_EQ(card.list().offset(), card.list().content() - card.list().view());
}

std::size_t count_view_changes(const std::vector<hub::HubPaneOutput>& outputs) {
    return static_cast<std::size_t>(std::count_if(outputs.begin(), outputs.end(), [](const hub::HubPaneOutput& output) {
        return std::holds_alternative<hub::HubPaneOutput::ViewStateChanged>(output.value);
    }));
}

TEST_F(PaneFixture, DraggedDividersAndComposerHandleChangeTheViewStateOnce) {
    refresh(1);
    const Rect divider = pane.rail_divider_rect();
    const Point on_divider{divider.x + 0.5f, 300};
    pane.pointer_pressed(on_divider);
    pane.pointer_released();
    EXPECT_EQ(count_view_changes(apply_changes()), 0u);  // no movement, nothing stored

    pane.pointer_pressed(on_divider);
    pane.pointer_dragged({on_divider.x + 50, 300});
    pane.pointer_released();
    EXPECT_EQ(count_view_changes(apply_changes()), 1u);
    EXPECT_NEAR(pane.rail_rect()->width, 270.0f, 1.0f);
    EXPECT_NEAR(pane.view_state().rail_fraction, 270.0f / 899.0f, 1e-3f);

    const float box = pane.composer_rect().height;
    const Rect handle = pane.handle_rect();
    pane.pointer_pressed({handle.x + 100, handle.y + 3});
    pane.pointer_dragged({handle.x + 100, handle.y + 3 - 30});
    pane.pointer_released();
    EXPECT_EQ(count_view_changes(apply_changes()), 1u);
    EXPECT_FLOAT_EQ(pane.composer_rect().height, box + 30);
    // Far up: no more than half the column below the header.
    pane.pointer_pressed({handle.x + 100, pane.handle_rect().y + 3});
    pane.pointer_dragged({handle.x + 100, -400});
    pane.pointer_released();
    EXPECT_FLOAT_EQ(pane.composer_rect().height, (520.0f - 44.0f) / 2);
}

TEST_F(PaneFixture, HiddenRailAnimatesToNothing) {
    refresh(1);
    pane.toggle_rail();
    EXPECT_EQ(count_view_changes(apply_changes()), 1u);
    EXPECT_TRUE(pane.tick(0.14f));
    ASSERT_TRUE(pane.rail_rect());
    EXPECT_LT(pane.rail_rect()->width, 220.0f);
    pane.tick(0.14f);
    pane.tick(0.01f);
    EXPECT_FALSE(pane.rail_rect());
    EXPECT_NEAR(pane.transcript_rect().x, 10.0f, 1.0f);
    EXPECT_FALSE(pane.view_state().rail_open);
}

TEST_F(PaneFixture, ComposerKeysLineBreaksBlanksAndPlaceholders) {
    refresh(2);
    const auto painted = [&](std::string_view text) {
        sink.clear();
        pane.layout({0, 0, 900, 520}, fonts(), 1.0f);
        pane.paint(sink);
        const std::vector<std::string> texts = sink.texts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    };
    EXPECT_TRUE(painted("Message…  (Enter sends, Shift+Enter newline)"));
    EXPECT_FALSE(pane.can_send());
    pane.insert_text("one\t");  // a control character other than a line feed is dropped
    pane.key_enter(true);
    pane.insert_text("two");
    EXPECT_EQ(pane.composer_text(), "one\ntwo");
    EXPECT_TRUE(painted("two"));
    while (!pane.composer_text().empty()) pane.backspace();
    pane.insert_text("   ");
    pane.key_enter();
    EXPECT_TRUE(pane.composer_text().empty());  // cleared, and nothing sent
    for (const hub::HubPaneOutput& output : apply_changes()) {
        EXPECT_FALSE(std::holds_alternative<hub::HubPaneOutput::Send>(output.value));
    }
}

TEST_F(PaneFixture, KeyboardPicksAChoiceAndTextOnlyAnswersFreeQuestions) {
    hub::ChoiceRequest question{"q-3", "Roll the hedge?", {{"a", "Roll"}, {"b", "Hold"}}, std::nullopt, false};
    hub.activity.push_back(hub::ChannelActivity{question, 1, 2});
    hub.state.drafts.erase(1);
    refresh(1);
    EXPECT_FALSE(pane.can_send());
    pane.arrow(-1);  // Up first: the last choice
    EXPECT_EQ(pane.card().highlighted(), 1u);
    EXPECT_TRUE(pane.key_escape());
    EXPECT_FALSE(pane.card().highlighted());
    pane.arrow(1);
    pane.arrow(1);
    pane.arrow(1);  // wraps
    EXPECT_EQ(pane.card().highlighted(), 0u);
    pane.key_enter();
    std::vector<hub::HubPaneOutput> outputs = apply_changes();
    ASSERT_EQ(outputs.size(), 1u);
    const auto* answer = std::get_if<hub::HubPaneOutput::Answer>(&outputs[0].value);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->choice, "a");
    EXPECT_FALSE(answer->text);

    pane.insert_text("later");
    pane.key_enter();  // the question takes no typed answer: the text stays
    EXPECT_EQ(pane.composer_text(), "later");
    EXPECT_FALSE(pane.can_send());

    question.free_text = true;
    hub.activity = {hub::ChannelActivity{question, 1, 2}};
    refresh(1);
    pane.key_enter();
    outputs = apply_changes();
    ASSERT_EQ(outputs.size(), 1u);
    answer = std::get_if<hub::HubPaneOutput::Answer>(&outputs[0].value);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->text, "later");
    EXPECT_FALSE(answer->choice);
    EXPECT_FALSE(hub.state.drafts.contains(1));  // the draft went first

    // Closing the card answers with neither choice nor text.
    const Rect close = pane.card().close_rect();
    pane.pointer_pressed({close.x + 5, close.y + 5});
    pane.pointer_released();
    outputs = apply_changes();
    ASSERT_EQ(outputs.size(), 1u);
    answer = std::get_if<hub::HubPaneOutput::Answer>(&outputs[0].value);
    ASSERT_NE(answer, nullptr);
    EXPECT_FALSE(answer->choice || answer->text);
}

TEST_F(PaneFixture, NoticeFadesInAndAPressDismissesIt) {
    refresh(1);
    pane.set_notice("Reconnecting…");
    EXPECT_TRUE(pane.tick(0.125f));
    pane.tick(0.125f);
    EXPECT_FALSE(pane.tick(0.1f));
    const std::optional<Rect> banner = pane.notice_rect();
    ASSERT_TRUE(banner);
    pane.paint_overlays(sink);
    const std::vector<std::string> texts = sink.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Reconnecting…"), texts.end());
    // Over the banner it lights up, telling that a press dismisses it.
    const std::size_t fills = sink.count(test_support::PaintOp::Kind::kFillRect);
    EXPECT_TRUE(pane.pointer_moved({banner->x + 40, banner->y + 5}));
    test_support::RecordingSink hovered;
    pane.paint_overlays(hovered);
    EXPECT_EQ(hovered.count(test_support::PaintOp::Kind::kFillRect), fills + 1);
    pane.pointer_pressed({banner->x + 40, banner->y + 5});
    pane.pointer_released();
    EXPECT_TRUE(pane.tick(0.125f));
    EXPECT_TRUE(pane.notice_rect());
    pane.tick(0.2f);
    EXPECT_FALSE(pane.notice_rect());
}

template <class Output>
const Output* single_output(const std::vector<hub::HubPaneOutput>& outputs) {
    EXPECT_EQ(outputs.size(), 1u);
    return outputs.size() == 1 ? std::get_if<Output>(&outputs[0].value) : nullptr;
}

// A body whose every press lands on a link, as an event card's id does.
class PaneTestLinkBody final : public TranscriptBody {
public:
    void append_text(std::string_view) override {}
    float layout(float, const markdown::FontSystem&) override { return 40.0f; }
    void paint(float, float, const Rect&, ui_paint::PaintSink&) const override {}
    Outcome pointer(std::uint8_t kind, float, float, float) override { return kind == 0 ? Outcome::kActivate : Outcome::kNone; }
};

TEST_F(PaneFixture, APressOnAnItemsLinkInspectsAtOnceAndTheReleaseAddsNothing) {
    pane.renderers().register_kind("msg", [](const hub::TranscriptEntry&, const StyleHandle&) {
        return std::make_unique<PaneTestLinkBody>();
    });
    refresh(1);
    const Rect view = pane.transcript_rect();
    const TranscriptView& transcript = *pane.transcript();
    pane.pointer_pressed({view.x + 20, view.y - transcript.scroll() + 5});
    const std::vector<hub::HubPaneOutput> outputs = apply_changes();
    const auto* inspect = single_output<hub::HubPaneOutput::Inspect>(outputs);
    ASSERT_NE(inspect, nullptr);
    EXPECT_EQ(inspect->entry, *transcript.items()[0].id);
    pane.pointer_released();
    EXPECT_TRUE(apply_changes().empty());
}

// An item whose left 100 px are a link.
class PaneTestLinkedText final : public TranscriptBody {
public:
    void append_text(std::string_view) override {}
    float layout(float, const markdown::FontSystem&) override { return 40.0f; }
    void paint(float, float, const Rect&, ui_paint::PaintSink&) const override {}
    std::optional<std::string> link_at(float x, float) const override {
        return x < 100.0f ? std::optional<std::string>{"https://desk.example/rates"} : std::nullopt;
    }
};

TEST_F(PaneFixture, AClickOnALinkHandsBackItsTargetAndInspectsNothing) {
    pane.renderers().register_kind("msg", [](const hub::TranscriptEntry&, const StyleHandle&) {
        return std::make_unique<PaneTestLinkedText>();
    });
    refresh(1);
    const Rect view = pane.transcript_rect();
    const TranscriptView& transcript = *pane.transcript();
    const float y = view.y - transcript.scroll() + 5;
    enum class Got { kLink, kInspect, kNothing };
    constexpr std::tuple<float, float, Got> kCases[] = {
        // pressed x, released x, what the click does
        {20.0f, 40.0f, Got::kLink},       // on the link both times
        {200.0f, 202.0f, Got::kInspect},  // beside it: the item is inspected
        {20.0f, 220.0f, Got::kNothing},   // pressed on it, released beside it: the link is let go
        {200.0f, 260.0f, Got::kNothing},  // dragged past the click slop: no click
    };
    for (auto [pressed, released, got] : kCases) {
        SCOPED_TRACE(testing::Message() << "pressed " << pressed << " released " << released);
        pane.pointer_pressed({view.x + pressed, y});
        pane.pointer_dragged({view.x + released, y});
        const markdown::ViewClick click = pane.pointer_released();
        const std::optional<std::string> link =
            click.kind == markdown::ViewClick::Kind::kLink ? std::optional<std::string>(click.link) : std::nullopt;
        // An inspected item hands back the view's handled marker.
        if (got == Got::kInspect) {
            EXPECT_EQ(click.kind, markdown::ViewClick::Kind::kConsumed);
        }
        const std::vector<hub::HubPaneOutput> outputs = apply_changes();
        EXPECT_EQ(link, got == Got::kLink ? std::optional<std::string>{"https://desk.example/rates"} : std::nullopt);
        EXPECT_EQ(outputs.size(), got == Got::kInspect ? 1u : 0u);
        if (got == Got::kInspect) {
            EXPECT_NE(single_output<hub::HubPaneOutput::Inspect>(outputs), nullptr);
        }
    }
}

TEST_F(PaneFixture, ClicksOnItemsInspectAndOnMembersPickThem) {
    refresh(1);
    const Rect view = pane.transcript_rect();
    const TranscriptView& transcript = *pane.transcript();
    const float first = view.y - transcript.scroll() + 5;  // inside the first item
    pane.pointer_pressed({view.x + 20, first});
    pane.pointer_released();
    std::vector<hub::HubPaneOutput> outputs = apply_changes();
    const auto* inspect = single_output<hub::HubPaneOutput::Inspect>(outputs);
    ASSERT_NE(inspect, nullptr);
    EXPECT_EQ(inspect->entry, *transcript.items()[0].id);

    pane.pointer_pressed({view.x + 20, first});
    pane.pointer_dragged({view.x + 20, view.y + view.height - 2});
    pane.pointer_released();  // released over another place: no click
    EXPECT_TRUE(apply_changes().empty());

    const Rect side = *pane.side_rect();
    pane.pointer_pressed({side.x + 40, side.y + 44 + 32 + 16});  // the second member
    outputs = apply_changes();
    const auto* picked = single_output<hub::HubPaneOutput::MemberPicked>(outputs);
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(picked->key, principals::PrincipalId::user("bo@desk.io"));
}

TEST_F(PaneFixture, RailSelectionUnlessPinnedAndPinsDropTheirViews) {
    refresh(1);
    pane.set_selected(2);
    std::vector<hub::HubPaneOutput> outputs = apply_changes();
    ASSERT_EQ(outputs.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<hub::HubPaneOutput::Selected>(outputs[0].value));
    EXPECT_EQ(count_view_changes(outputs), 1u);
    pane.set_selected(2);  // the same channel again
    EXPECT_TRUE(apply_changes().empty());

    pane.select(PinKind::kChannel, 4);
    EXPECT_EQ(count_view_changes(apply_changes()), 1u);
    EXPECT_EQ(pane.view_state().selected, 4u);
    pane.select(PinKind::kChannel, 4);  // twice: nothing
    pane.set_selected(1);               // pinned: the rail decides nothing
    EXPECT_TRUE(apply_changes().empty());
    EXPECT_EQ(pane.view_state().selected, 4u);
}

TEST_F(PaneFixture, ComposerEditsAtTheCaretAndCutsTheSelection) {
    refresh(1);
    pane.insert_text("ask  now");
    for (int step = 0; step < 4; ++step) pane.move_cursor(ui_edit::Motion::Left);
    pane.insert_text("@r");  // a mention typed in the middle
    ASSERT_TRUE(pane.mentions().open());
    pane.key_enter();  // takes it: the query gives way to the handle and a space
    EXPECT_EQ(pane.composer_text(), "ask @Router  now");
    pane.insert_text("x");  // the caret sits after the inserted space
    EXPECT_EQ(pane.composer_text(), "ask @Router x now");

    pane.select_all();
    EXPECT_EQ(pane.copy(), "ask @Router x now");
    EXPECT_EQ(pane.cut(), "ask @Router x now");
    EXPECT_TRUE(pane.composer_text().empty());
    apply_changes();
    EXPECT_FALSE(hub.state.drafts.contains(1));  // the emptied draft is dropped
}

TEST_F(PaneFixture, LargerMetricsReachTheRailHeaderAndComposer) {
    refresh(1);
    pane.insert_text("kept");
    const float rail_top = pane.rail().table().rect.y;
    const float medium_strip = pane.rail().strip_height();
    pane.set_metrics(hub::HubMetrics::preset(hub::HubTextSize::kLarge));
    EXPECT_EQ(pane.rail().table().settings.row_height, 38.0f);
    // Under the taller header and the needs-you strip at its larger sizes.
    EXPECT_GT(pane.rail().strip_height(), medium_strip);
    EXPECT_EQ(pane.rail().table().rect.y, rail_top + 52.0f - 44.0f + pane.rail().strip_height() - medium_strip);
    EXPECT_EQ(pane.composer_text(), "kept");
    EXPECT_FLOAT_EQ(pane.composer_rect().height, 23.0f + 2 * 10.0f);
}

// The rail rows under the strip: Channels(0) general(1) Direct(2) Bo Sand(3) Agents(4) Router(5)
// Trading(6) Rates(7) rates-desk(8).
Point rail_row_point(const HubPane& pane, int row) { return {60, pane.rail().table().rect.y + 32.0f * row + 16}; }

// The composer's text is saved for the channel it was typed in when the user leaves that channel,
// at the tick after the fold, and the channel switched to shows its own draft; a pin saves nothing.
TEST_F(PaneFixture, DraftsFollowTheChannelAtTheNextTick) {
    refresh(1);
    pane.insert_text("hi");
    apply_changes();
    EXPECT_FALSE(hub.state.drafts.contains(1));  // typing saves nothing

    hub.state.drafts[2] = "for two";
    pane.update(hub.model(2));
    EXPECT_EQ(pane.composer_text(), "hi");  // until the tick
    pane.tick(0.0f);
    apply_changes();
    EXPECT_EQ(hub.state.drafts.at(1), "hi");
    EXPECT_EQ(pane.composer_text(), "for two");

    pane.insert_text("!");
    pane.select(PinKind::kChannel, 3);
    pane.update(hub.model(3));
    pane.tick(0.0f);
    apply_changes();
    EXPECT_EQ(hub.state.drafts.at(2), "for two");
    EXPECT_TRUE(pane.composer_text().empty());
}

// New sizes, or fonts that make the pane drop its layout caches, close whatever dialog is open:
// the channel menu (with its target), the section popup, the name dialog and a confirmation.
TEST_F(PaneFixture, NewMetricsAndFontsCloseOpenDialogs) {
    const Rect host{0, 0, 900, 520};
    const std::vector<std::pair<const char*, std::function<void()>>> changes{
        {"new metrics", [&] { pane.set_metrics(hub::HubMetrics::preset(hub::HubTextSize::kLarge)); }},
        {"fonts changed", [&] { pane.invalidate_layout(fonts()); }},
    };
    // Each dialog is opened at the medium sizes the rail's row positions here assume.
    const auto settle = [&] {
        pane.set_metrics(hub::HubMetrics::preset(hub::HubTextSize::kMedium));
        refresh(1);
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        settle();

        ASSERT_TRUE(pane.open_context_menu(rail_row_point(pane, 8)));
        ASSERT_TRUE(pane.dialogs().menu_open());
        change();
        EXPECT_FALSE(pane.dialogs().any_open());
        EXPECT_EQ(pane.dialogs().menu_metrics().row_height, pane.metrics().mention_row);
        // The dropped target answers nothing: a later release over where the menu was is no choice.
        pane.pointer_released();
        EXPECT_TRUE(apply_changes().empty());

        settle();
        const Rect more = pane.more_button_rect();
        const Point at{more.x + more.width / 2, more.y + more.height / 2};
        pane.pointer_pressed(at);  // the section popup
        pane.pointer_released();
        ASSERT_TRUE(pane.dialogs().popup_open());
        change();
        EXPECT_FALSE(pane.dialogs().popup_open());

        settle();
        const Rect moved = pane.more_button_rect();
        pane.pointer_pressed({moved.x + moved.width / 2, moved.y + moved.height / 2});
        pane.pointer_released();
        const Rect popup = pane.dialogs().popup_rect(moved, host);
        pane.pointer_pressed({popup.x + 20, popup.y + 5 + pane.dialogs().menu_metrics().row_height / 2});  // "Add Section"
        pane.pointer_released();
        ASSERT_TRUE(pane.dialogs().name_dialog_open());
        pane.insert_text("half a na");
        change();
        EXPECT_FALSE(pane.dialogs().name_dialog_open());
        EXPECT_FALSE(pane.dialogs().input_focused());

        // Delete Channel: first pending, then the confirmation at the next layout.
        for (const bool prompted : {false, true}) {
            settle();
            ASSERT_TRUE(pane.open_context_menu(rail_row_point(pane, 8)));
            const Rect item = pane.dialogs().menu().item_rect(1, pane.dialogs().menu_metrics(), host);
            const Point choice{item.x + 10, item.y + item.height / 2};
            pane.pointer_moved(choice);
            pane.pointer_pressed(choice);
            pane.pointer_released();
            if (prompted) {
                pane.layout(host, fonts(), 1.0f);
                ASSERT_TRUE(pane.dialogs().confirming());
            }
            ASSERT_TRUE(pane.dialogs().any_open());
            change();
            EXPECT_FALSE(pane.dialogs().any_open());
            EXPECT_FALSE(pane.dialogs().confirming());
            pane.layout(host, fonts(), 1.0f);
            EXPECT_FALSE(pane.dialogs().confirming());  // nothing left to ask
            EXPECT_TRUE(apply_changes().empty());
        }
    }
    refresh(1);
    pane.paint(sink);
}

TEST_F(PaneFixture, ChannelMenuListsExtrasThenAccessAndDeleteWhichAsksFirst) {
    refresh(1);
    EXPECT_TRUE(pane.open_context_menu(rail_row_point(pane, 1)));  // general: no menu to open
    EXPECT_FALSE(pane.dialogs().menu_open());

    pane.set_menu_extras(1, {{"pin", "Pin to top", true}});
    ASSERT_TRUE(pane.open_context_menu(rail_row_point(pane, 8)));
    ASSERT_TRUE(pane.dialogs().menu_open());
    const auto& items = pane.dialogs().menu().items;
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].id, "extra:pin");
    EXPECT_EQ(items[1].label, "Who has access…");
    EXPECT_EQ(items[2].label, "Delete Channel");

    const Rect host{0, 0, 900, 520};
    const auto choose = [&](std::size_t index) {
        const Rect item = pane.dialogs().menu().item_rect(index, pane.dialogs().menu_metrics(), host);
        const Point at{item.x + 10, item.y + item.height / 2};
        pane.pointer_moved(at);
        pane.pointer_pressed(at);
        pane.pointer_released();
        return apply_changes();
    };
    std::vector<hub::HubPaneOutput> outputs = choose(0);
    const auto* command = single_output<hub::HubPaneOutput::MenuCommand>(outputs);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->id, "pin");
    EXPECT_EQ(command->channel, 1u);

    pane.open_context_menu(rail_row_point(pane, 8));
    outputs = choose(1);
    const auto* access = single_output<hub::HubPaneOutput::ShowAccess>(outputs);
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->name, "rates-desk");

    // Delete asks first; Escape answers nothing.
    pane.open_context_menu(rail_row_point(pane, 8));
    EXPECT_TRUE(choose(2).empty());
    pane.layout(host, fonts(), 1.0f);
    ASSERT_TRUE(pane.dialogs().confirming());
    EXPECT_TRUE(pane.key_escape());
    EXPECT_FALSE(pane.dialogs().any_open());
    EXPECT_TRUE(apply_changes().empty());

    pane.open_context_menu(rail_row_point(pane, 8));
    choose(2);
    pane.layout(host, fonts(), 1.0f);
    pane.key_enter();  // Enter takes "Delete"
    outputs = apply_changes();
    const auto* removed = single_output<hub::HubPaneOutput::DeleteChannel>(outputs);
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(removed->channel, 1u);

    // While a dialog is open a secondary click only closes it.
    pane.open_context_menu(rail_row_point(pane, 8));
    EXPECT_TRUE(pane.open_context_menu({600, 300}));
    EXPECT_FALSE(pane.dialogs().any_open());
}

// In a narrow host the channel menu keeps its minimum width and a longer label ends in "…";
// the item keeps its whole label.
TEST(HubDialogsMenu, ALabelWiderThanTheHostAllowsIsElided) {
    HubDialogs dialogs;
    const std::string long_label = "Show changes: rates desk end-of-day curve snapshots";
    const std::vector<hub::MenuExtra> extras{{"feed", long_label, true}};
    const Rect host{0, 0, 150, 400};
    ASSERT_TRUE(dialogs.open_channel_menu({10, 10}, 7, "rates-desk", true, extras, host, fonts()));
    EXPECT_FLOAT_EQ(dialogs.menu_metrics().content_width, HubDialogs::kMenuMinWidth);
    EXPECT_EQ(dialogs.menu().items[0].label, long_label);
    test_support::RecordingSink painted;
    dialogs.paint(painted, ui_paint::Theme::light(), host, {-10000, -10000, 0, 0}, fonts(), true);
    const std::vector<std::string> texts = painted.texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_TRUE(texts[0].ends_with("\xE2\x80\xA6")) << texts[0];
    EXPECT_TRUE(long_label.starts_with(texts[0].substr(0, texts[0].size() - 3))) << texts[0];
    EXPECT_EQ(texts[1], "Who has access…");  // short labels are left whole
    EXPECT_EQ(texts[2], "Delete Channel");
}

// The delete confirmation's scrim fades with the prompt: in as it opens and away once answered.
TEST_F(PaneFixture, TheComposerGrowsWithItsTextAtTheTickAndTheTranscriptGivesWay) {
    refresh(1);
    const float box = pane.composer_rect().height;
    const float transcript = pane.transcript_rect().height;
    for (int line = 0; line < 3; ++line) {
        pane.insert_text("another line of the message");
        pane.key_enter(true);
    }
    pane.tick(0.0f);  // no layout in between: the tick sizes the composer
    EXPECT_GT(pane.composer_rect().height, box);
    EXPECT_FLOAT_EQ(pane.transcript_rect().height, transcript - (pane.composer_rect().height - box));
    ASSERT_NE(pane.transcript(), nullptr);
    EXPECT_FLOAT_EQ(pane.transcript()->view().rect().height, pane.transcript_rect().height);
}

TEST_F(PaneFixture, TheDeleteConfirmationsScrimFadesInAndAway) {
    refresh(1);
    const Rect host{0, 0, 900, 520};
    const auto scrim = [&]() -> std::optional<float> {
        test_support::RecordingSink painted;
        pane.paint_overlays(painted);
        for (const test_support::PaintOp* op : painted.of(test_support::PaintOp::Kind::kFillRect)) {
            const bool black = op->colour.r == 0 && op->colour.g == 0 && op->colour.b == 0;
            if (black && op->rect.width == host.width && op->rect.height == host.height) return op->colour.a;
        }
        return std::nullopt;
    };
    ASSERT_TRUE(pane.open_context_menu(rail_row_point(pane, 8)));
    const Rect item = pane.dialogs().menu().item_rect(1, pane.dialogs().menu_metrics(), host);
    const Point at{item.x + 10, item.y + item.height / 2};
    pane.pointer_moved(at);
    pane.pointer_pressed(at);
    pane.pointer_released();
    pane.layout(host, fonts(), 1.0f);
    ASSERT_TRUE(pane.dialogs().confirming());
    pane.tick(0.05f);
    const std::optional<float> opening = scrim();
    ASSERT_TRUE(opening);
    EXPECT_GT(*opening, 0.0f);
    EXPECT_LT(*opening, 0.45f);
    {
        // The panel's texts fade on the scrim's eased curve, not on the open fraction itself.
        test_support::RecordingSink painted;
        pane.paint_overlays(painted);
        float text_alpha = 0.0f;
        for (const test_support::PaintOp* op : painted.of(test_support::PaintOp::Kind::kText))
            text_alpha = std::max(text_alpha, op->colour.a);
        EXPECT_NEAR(text_alpha, *opening / 0.45f, 0.02f);
    }
    for (int step = 0; step < 40; ++step) pane.tick(0.05f);
    EXPECT_FLOAT_EQ(scrim().value_or(0.0f), 0.45f);

    EXPECT_TRUE(pane.key_escape());
    pane.tick(0.02f);
    const std::optional<float> closing = scrim();
    ASSERT_TRUE(closing);  // still easing away
    EXPECT_LT(*closing, 0.45f);
    for (int step = 0; step < 40; ++step) pane.tick(0.05f);
    EXPECT_FALSE(scrim());
}

TEST_F(PaneFixture, SectionPopupAddsSectionsAndChannelsAndRemovesTheUsersOwn) {
    refresh(1);
    const Rect host{0, 0, 900, 520};
    const auto pick_row = [&](std::size_t row) {
        const Rect more = pane.more_button_rect();
        pane.pointer_pressed({more.x + 5, more.y + 5});
        pane.pointer_released();
        EXPECT_TRUE(pane.dialogs().popup_open());
        const Rect popup = pane.dialogs().popup_rect(more, host);
        pane.pointer_pressed({popup.x + 20, popup.y + 5 + 26.0f * static_cast<float>(row) + 13});
        pane.pointer_released();
    };
    pick_row(0);  // Add Section
    ASSERT_TRUE(pane.dialogs().name_dialog_open());
    pane.insert_text("Ops");
    pane.key_enter();
    EXPECT_TRUE(apply_changes().empty());
    EXPECT_TRUE(hub.state.layout.sections.contains("Ops"));
    EXPECT_FALSE(pane.dialogs().any_open());

    pick_row(1);  // Add Channel: lands in the shown channel's own section
    pane.insert_text(" desk-2 ");
    pane.key_enter();
    const std::vector<hub::HubPaneOutput> outputs = apply_changes();
    const auto* created = single_output<hub::HubPaneOutput::CreateChannel>(outputs);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->name, "desk-2");
    EXPECT_EQ(created->section, "Trading/Rates");

    refresh(1);  // the popup lists Remove 'Trading', 'Rates' and 'Ops' before Hide channels
    pick_row(3);
    EXPECT_TRUE(apply_changes().empty());
    EXPECT_EQ(hub.state.layout.channel_sections.at(1), "Trading");  // Rates dissolved into its parent

    refresh(1);
    pick_row(4);  // Hide channels, after the removals of Trading and Ops
    EXPECT_EQ(count_view_changes(apply_changes()), 1u);
    EXPECT_FALSE(pane.view_state().rail_open);
}

}  // namespace
}  // namespace velmar::hub_pane

namespace velmar::hub_pane {
namespace {

// The keyboard's current row wins; a press shows only on it, and hover only on other rows.
TEST(QuestionCardRows, StyleFollowsTheCurrentRowThenTheHover) {
    constexpr std::optional<std::size_t> none;
    struct Case {
        std::optional<std::size_t> current, pressed, hovered;
        std::size_t row0, row1;
    };
    const Case cases[] = {
        {none, none, none, 0, 0},
        {none, none, 1, 0, 1},
        {none, 1, 1, 0, 1},  // pressed without a current row: as hovered
        {0, none, 1, 1, 1},  // hover still shows beside the current row
        {0, 0, 1, 2, 1},
        {0, 1, none, 1, 0},  // a press elsewhere does not show
    };
    for (const Case& c : cases) {
        EXPECT_EQ(choice_row_style(0, c.current, c.pressed, c.hovered), c.row0);
        EXPECT_EQ(choice_row_style(1, c.current, c.pressed, c.hovered), c.row1);
    }
}

}  // namespace
}  // namespace velmar::hub_pane
