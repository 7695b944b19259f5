#include <gtest/gtest.h>

#include <chrono>

#include "explorer/explorer_view/explorer.hpp"
#include "explorer/explorer_view/tests/explorer_fixture.hpp"
#include "explorer/explorer_view/view_helpers.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::explorer_view {
namespace {

using testing_explorer::nav_labels;
using ui_paint::testing_fonts::fonts;

class ExplorerTest : public testing::Test {
protected:
    void SetUp() override {
        explorer_.set_bounds(Rect{0, 0, 1200, 700});
        explorer_.prepare_frame(fonts(), ui_paint::Theme::light());
    }
    void frame() {
        explorer_.set_bounds(Rect{0, 0, 1200, 700});
        explorer_.prepare_frame(fonts(), ui_paint::Theme::light());
    }
    std::vector<ExplorerRequest> drain() {
        std::vector<ExplorerRequest> out;
        while (auto request = explorer_.take_request()) out.push_back(std::move(*request));
        return out;
    }
    // The centre of a card on screen, in explorer coordinates.
    Point card_centre(const std::string& id) const {
        const auto& canvas = explorer_.canvas();
        for (const auto& card : canvas.layout().cards) {
            if (card.id != id) continue;
            const auto& label = *canvas.layout().labels.at(id);
            const Rect area = explorer_.canvas_rect();
            const auto camera = canvas.camera();
            return Point{area.x + camera.pan_x + (card.to.x + label.width / 2) * camera.zoom,
                         area.y + camera.pan_y + (card.to.y + label.height / 2) * camera.zoom};
        }
        ADD_FAILURE() << "no card " << id;
        return {};
    }
    void click(Point at, std::chrono::milliseconds when) {
        explorer_.pointer_down(at.x, at.y, fonts());
        explorer_.pointer_up(at.x, at.y, explorer_canvas::GraphCanvas::Clock::time_point{} + std::chrono::hours(1) + when);
    }

    explorer::ExplorerConfig config_ = testing_explorer::config();
    Explorer explorer_{config_};
};

// The tops of the navigator rows painted with the hover fill (not the selection's full fill).
std::vector<float> hovered_row_tops(const Navigator& navigator) {
    NavPaintStyle style;
    style.hover_fill = ui_paint::Rgba{1, 2, 3, 1.0f};
    test_support::RecordingSink sink;
    navigator.paint(sink, style, ExplorerMetrics{});
    std::vector<float> tops;
    for (const test_support::PaintOp* op : sink.of(test_support::PaintOp::Kind::kFillRect))
        if (op->colour == scaled(style.hover_fill, 0.6f)) tops.push_back(op->rect.y);
    return tops;
}

// Rows start at 60 with the default metrics, 24 high.
float row_top(int row) { return 60.0f + 24.0f * static_cast<float>(row); }

TEST_F(ExplorerTest, AFocusedFilterTakesTheMoveWhileTheRowsKeepTheirHover) {
    ASSERT_TRUE(explorer_.adopt(testing_explorer::prepared(config_)));
    for (int round = 0; round < 3; ++round) frame();
    EXPECT_TRUE(explorer_.pointer_move(40, row_top(4) + 12, fonts()));
    EXPECT_EQ(hovered_row_tops(explorer_.navigator()), (std::vector<float>{row_top(4)}));

    // A click in the filter gives it the keys: moves are the field's, and each owes a repaint.
    explorer_.pointer_down(40, 20, fonts());
    explorer_.pointer_up(40, 20);
    ASSERT_TRUE(explorer_.navigator().filter_focused());
    for (int move = 0; move < 2; ++move) EXPECT_TRUE(explorer_.pointer_move(40, row_top(5) + 12, fonts()));
    EXPECT_EQ(hovered_row_tops(explorer_.navigator()), (std::vector<float>{row_top(4)}));

    // The host's hover (the pointer left, or came back over the explorer) always reaches the rows.
    EXPECT_TRUE(explorer_.hover(40, row_top(5) + 12));
    EXPECT_EQ(hovered_row_tops(explorer_.navigator()), (std::vector<float>{row_top(5)}));
    EXPECT_FALSE(explorer_.hover(40, row_top(5) + 12));
}

// The filter field spans 6 to 34 down the navigator; its text starts at x 12.
constexpr float kFieldY = 20;

TEST_F(ExplorerTest, TypingNarrowsTheTreeAndEscapeEmptiesTheFilterKeepingItsKeys) {
    ASSERT_TRUE(explorer_.adopt(testing_explorer::prepared(config_)));
    for (int round = 0; round < 3; ++round) frame();
    const std::vector<std::string> all = nav_labels(explorer_.navigator());
    explorer_.pointer_down(100, kFieldY, fonts());
    explorer_.pointer_up(100, kFieldY);
    explorer_.text_input(U"roles/\tRI\n", fonts());  // control characters never reach the field
    EXPECT_EQ(explorer_.navigator().filter(), "roles/RI");
    frame();
    frame();
    EXPECT_EQ(nav_labels(explorer_.navigator()), (std::vector<std::string>{"Library", "Roles", "Risk officer"}));

    EXPECT_TRUE(explorer_.cancel(fonts()));
    EXPECT_EQ(explorer_.navigator().filter(), "");
    EXPECT_TRUE(explorer_.navigator().filter_focused()) << "Escape only empties the field";
    frame();
    frame();
    EXPECT_EQ(nav_labels(explorer_.navigator()), all);
    EXPECT_FALSE(explorer_.cancel(fonts())) << "an empty filter leaves Escape to the host";
}

TEST_F(ExplorerTest, APressInTheFilterPlacesTheCaretWhereTypingAndBackspaceAct) {
    explorer_.pointer_down(100, kFieldY, fonts());
    explorer_.pointer_up(100, kFieldY);
    explorer_.text_input(U"risk", fonts());
    frame();
    explorer_.pointer_down(11, kFieldY, fonts());  // before the first letter; the key comes before the next frame
    explorer_.pointer_up(11, kFieldY);
    explorer_.text_input(U"x", fonts());
    EXPECT_EQ(explorer_.navigator().filter(), "xrisk");
    explorer_.backspace(fonts());
    explorer_.backspace(fonts());  // nothing before the caret
    EXPECT_EQ(explorer_.navigator().filter(), "risk");
    explorer_.pointer_down(230, kFieldY, fonts());  // past the end
    explorer_.pointer_up(230, kFieldY);
    explorer_.backspace(fonts());
    EXPECT_EQ(explorer_.navigator().filter(), "ris");
    explorer_.text_input(U"\u00E9", fonts());
    explorer_.backspace(fonts());
    EXPECT_EQ(explorer_.navigator().filter(), "ris");

    // A text longer than the field wraps, and the field shows the caret's row: a press at its
    // left edge lands at the start of that row, not of the text.
    EXPECT_TRUE(explorer_.cancel(fonts()));
    for (int word = 0; word < 6; ++word) explorer_.text_input(U"risk fx ", fonts());
    frame();
    explorer_.pointer_down(11, kFieldY, fonts());
    explorer_.pointer_up(11, kFieldY);
    const std::size_t caret = explorer_.navigator().filter_selection().second;
    EXPECT_GT(caret, 10u);
    EXPECT_LT(caret, 48u);
    EXPECT_EQ(explorer_.navigator().filter()[caret - 1], ' ') << "at a row's start, after a space";
    explorer_.text_input(U"x", fonts());
    EXPECT_EQ(explorer_.navigator().filter().substr(caret, 2), "xr");
}

TEST_F(ExplorerTest, ADragInTheFilterSelectsAndTypingOrBackspaceReplacesTheSelection) {
    explorer_.pointer_down(100, kFieldY, fonts());
    explorer_.text_input(U"riskfx", fonts());
    explorer_.pointer_up(100, kFieldY);
    frame();
    // From before the first letter to past the end: everything is selected and painted so, and a
    // letter replaces it.
    explorer_.pointer_down(11, kFieldY, fonts());
    EXPECT_TRUE(explorer_.pointer_move(230, kFieldY, fonts()));
    frame();
    EXPECT_EQ(explorer_.navigator().filter_selection(), (std::pair<std::size_t, std::size_t>{0, 6}));
    NavPaintStyle style;
    style.selection = ui_paint::Rgba{9, 8, 7, 1.0f};
    style.caret = ui_paint::Rgba{7, 8, 9, 1.0f};
    test_support::RecordingSink sink;
    explorer_.navigator().paint(sink, style, ExplorerMetrics{});
    std::vector<Rect> selected, carets;
    for (const test_support::PaintOp* op : sink.of(test_support::PaintOp::Kind::kFillRect)) {
        if (op->colour == style.selection) selected.push_back(op->rect);
        if (op->colour == style.caret) carets.push_back(op->rect);
    }
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_FLOAT_EQ(selected[0].x, 12.0f);
    EXPECT_GT(selected[0].width, 20.0f);
    ASSERT_EQ(carets.size(), 1u);
    EXPECT_NEAR(carets[0].x, selected[0].x + selected[0].width, 1.0f) << "the caret stands at the drag's end";
    explorer_.pointer_up(230, kFieldY);
    explorer_.pointer_move(11, kFieldY, fonts());  // the press ended: a move selects nothing more
    explorer_.text_input(U"q", fonts());
    EXPECT_EQ(explorer_.navigator().filter(), "q");
    EXPECT_EQ(explorer_.navigator().filter_selection(), (std::pair<std::size_t, std::size_t>{1, 1}));

    // Dragged back from the end towards the start, the selection runs the other way; Backspace
    // removes it, and a press without a drag selects nothing.
    explorer_.text_input(U"risk", fonts());
    frame();
    explorer_.pointer_down(230, kFieldY, fonts());
    explorer_.pointer_move(11, kFieldY, fonts());
    explorer_.backspace(fonts());
    EXPECT_EQ(explorer_.navigator().filter(), "");
    explorer_.pointer_up(11, kFieldY);
    explorer_.text_input(U"ab", fonts());
    explorer_.pointer_down(230, kFieldY, fonts());
    frame();
    EXPECT_EQ(explorer_.navigator().filter_selection().first, explorer_.navigator().filter_selection().second);
}

TEST_F(ExplorerTest, TheSpineBoxOrItsLabelTogglesSpineOnlyAndRefocuses) {
    ASSERT_TRUE(explorer_.adopt(testing_explorer::prepared(config_)));
    frame();
    // Spine only drops the skill that the pricer draws on from the desk's ego graph.
    const auto cards = [&] { return explorer_.canvas().layout().cards.size(); };
    ASSERT_EQ(cards(), 4u);
    const Rect footer = explorer_.navigator().footer_rect();
    const float box_x = footer.x + 7, label_x = footer.x + 30, mid = footer.y + footer.height / 2;
    const std::tuple<float, float, bool> kCases[] = {
        // press x  release x  toggles
        {box_x,   box_x,   true},   // the box
        {label_x, label_x, true},   // its label
        {box_x,   footer.x + footer.width + 40, false},  // released off the box
    };
    bool spine_only = false;
    for (const auto& [press_x, release_x, toggles] : kCases) {
        SCOPED_TRACE(testing::Message() << "press " << press_x << " release " << release_x);
        explorer_.pointer_down(press_x, mid, fonts());
        explorer_.pointer_up(release_x, mid);
        if (toggles) spine_only = !spine_only;
        EXPECT_EQ(explorer_.spine_only(), spine_only);
        EXPECT_EQ(explorer_.navigator().spine_checked, spine_only);
        frame();
        while (explorer_.animate(0.1f)) frame();
        EXPECT_EQ(cards(), spine_only ? 3u : 4u);
    }
}

TEST_F(ExplorerTest, RefusesAViewPreparedUnderAnotherConfiguration) {
    explorer::ExplorerConfig other = config_;
    other.kinds.pop_back();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(explorer_.adopt(testing_explorer::prepared(other)));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "explorer: adopt refused -- the prepared value was derived under another config (its navigator rows would "
              "not match this explorer's tables)\n");
    EXPECT_TRUE(std::holds_alternative<GraphLoading>(explorer_.graph()));
    EXPECT_EQ(explorer_.status(), std::string(kLoadingStatus));
    explorer_.set_status(GraphFailed{std::string(kAdoptRefused)});
    EXPECT_EQ(explorer_.status(), "Couldn't load the graph.\n\nthe corpus was prepared under another kind table");
}

TEST_F(ExplorerTest, AdoptionFocusesTheEntryPointAndLaysOutItsEgoGraph) {
    ASSERT_TRUE(explorer_.adopt(testing_explorer::prepared(config_)));
    EXPECT_TRUE(std::holds_alternative<GraphReady>(explorer_.graph()));
    EXPECT_EQ(explorer_.focused(), "agent/desk");
    EXPECT_EQ(explorer_.selection(), "agent/desk");
    EXPECT_EQ(drain(), (std::vector<ExplorerRequest>{LoadPreview{std::nullopt, "agent/desk", 1}}));
    EXPECT_EQ(explorer_.header_texts(), (std::vector<std::string>{"Trading desk", "Agent", "Answers the desk"}));
    frame();
    std::vector<std::string> cards;
    for (const auto& card : explorer_.canvas().layout().cards) cards.push_back(card.id);
    EXPECT_EQ(cards, (std::vector<std::string>{"agent/desk", "role/pricer", "role/risk", "skill/curves"}));
    EXPECT_EQ(explorer_.inspector().connections().size(), 1u);  // "Composes" with both roles

    // The same graph again keeps focus and selection and asks for the preview anew.
    ASSERT_TRUE(explorer_.adopt(testing_explorer::prepared(config_)));
    EXPECT_EQ(explorer_.focused(), "agent/desk");
    EXPECT_EQ(drain(), (std::vector<ExplorerRequest>{LoadPreview{std::nullopt, "agent/desk", 2}}));

    // Nothing to focus: back to loading, focus and selection cleared.
    ASSERT_TRUE(explorer_.adopt(explorer::PreparedView::build(explorer::ExplorerModel{}, config_)));
    EXPECT_EQ(explorer_.focused(), std::nullopt);
    EXPECT_EQ(explorer_.selection(), std::nullopt);
    EXPECT_TRUE(std::holds_alternative<GraphLoading>(explorer_.graph()));
}

TEST_F(ExplorerTest, FocusHistoryAndUnknownIds) {
    ASSERT_TRUE(explorer_.adopt(testing_explorer::prepared(config_)));
    explorer_.focus("role/pricer");
    explorer_.focus("role/pricer");
    EXPECT_EQ(explorer_.back_stack(), (std::vector<std::string>{"agent/desk"}));
    explorer_.focus("role/risk");
    EXPECT_TRUE(explorer_.back());
    EXPECT_EQ(explorer_.focused(), "role/pricer");
    EXPECT_EQ(explorer_.forward_stack(), (std::vector<std::string>{"role/risk"}));
    EXPECT_TRUE(explorer_.forward());
    EXPECT_EQ(explorer_.focused(), "role/risk");

    testing::internal::CaptureStderr();
    explorer_.focus("role/ghost");  // an id that only an edge names
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "explorer: focus(\"role/ghost\") ignored \xE2\x80\x94 no such node in the current model\n");
    EXPECT_EQ(explorer_.focused(), "role/risk");

    // History entries whose ids left the model are dropped while popping.
    ASSERT_TRUE(explorer_.adopt(testing_explorer::prepared(config_, /*with_desk=*/false)));
    EXPECT_TRUE(explorer_.back());  // role/pricer is still there; agent/desk is not
    EXPECT_EQ(explorer_.focused(), "role/pricer");
    EXPECT_FALSE(explorer_.back());
    EXPECT_TRUE(explorer_.back_stack().empty());
}

TEST_F(ExplorerTest, PreviewAnswersMatchTheLastRequestAndChooseTheAction) {
    ASSERT_TRUE(explorer_.adopt(testing_explorer::prepared(config_)));
    drain();
    explorer_.refresh_preview();  // generation 2; an answer for 1 is stale
    EXPECT_EQ(drain(), (std::vector<ExplorerRequest>{LoadPreview{std::nullopt, "agent/desk", 2}}));
    explorer_.apply_preview("agent/desk", 1, explorer::PlainTextPreview{"old"});
    EXPECT_FALSE(explorer_.inspector().preview());
    explorer_.apply_preview("agent/desk", 2, explorer::PlainTextPreview{"Answers questions."});
    ASSERT_TRUE(explorer_.inspector().preview());
    EXPECT_EQ(explorer_.inspector().action(), InspectorAction::kEdit);  // writable and of an editable kind

    explorer_.apply_versions("agent/desk", 2, {{"v3 (latest)", 3}, {"v2", 2}});
    EXPECT_EQ(explorer_.inspector().versions().size(), 2u);
    explorer_.apply_versions("agent/desk", 1, {{"stale", 9}});
    EXPECT_EQ(explorer_.inspector().versions().size(), 2u);

    // Open the versions menu from its button and pick the older version.
    frame();
    const auto button = explorer_.inspector().versions_button_rect(ExplorerMetrics{});
    ASSERT_TRUE(button);
    click(Point{button->x + button->width / 2, button->y + button->height / 2}, std::chrono::milliseconds(0));
    ASSERT_TRUE(explorer_.menu().open);
    EXPECT_TRUE(std::holds_alternative<VersionsMenu>(*explorer_.menu_context()));
    frame();
    const Rect item = explorer_.menu().item_rect(1, explorer_.menu_metrics(), Rect{0, 0, 1200, 700});
    click(Point{item.x + 4, item.y + item.height / 2}, std::chrono::milliseconds(1000));
    EXPECT_FALSE(explorer_.menu().open);
    EXPECT_EQ(explorer_.viewed_version(), 2u);
    EXPECT_EQ(drain(), (std::vector<ExplorerRequest>{VersionChosen{"agent/desk", 2}, LoadPreview{2, "agent/desk", 3}}));
    explorer_.apply_preview("agent/desk", 3, explorer::PlainTextPreview{"Older text."});
    EXPECT_EQ(explorer_.inspector().action(), InspectorAction::kView);  // an older version: view, not edit
}

TEST(VersionItems, ParseOnlyUnsignedDecimals) {
    const std::pair<const char*, std::optional<std::uint64_t>> kCases[] = {
        {"v:7", 7},          {"v:+7", 7},           {"v:", std::nullopt},  {"v:+", std::nullopt},
        {"v:-3", std::nullopt}, {"v:12a", std::nullopt}, {"x:1", std::nullopt},
        {"v:18446744073709551615", 18446744073709551615ull}, {"v:18446744073709551616", std::nullopt},
    };
    for (const auto& [id, expected] : kCases) EXPECT_EQ(parse_version_item(id), expected) << id;
}

TEST_F(ExplorerTest, CanvasClickSelectsAndDoubleClickFocuses) {
    ASSERT_TRUE(explorer_.adopt(testing_explorer::prepared(config_)));
    frame();
    while (explorer_.animate(0.1f)) frame();
    drain();
    const Point pricer = card_centre("role/pricer");
    click(pricer, std::chrono::milliseconds(0));
    EXPECT_EQ(explorer_.selection(), "role/pricer");
    EXPECT_EQ(explorer_.focused(), "agent/desk");
    EXPECT_EQ(drain(), (std::vector<ExplorerRequest>{LoadPreview{std::nullopt, "role/pricer", 2}}));
    click(pricer, std::chrono::milliseconds(200));
    EXPECT_EQ(explorer_.focused(), "role/pricer");
    EXPECT_EQ(explorer_.back_stack(), (std::vector<std::string>{"agent/desk"}));
}

TEST_F(ExplorerTest, RowMenusOfferEditOnlyForWritableNodesOfEditableKinds) {
    ASSERT_TRUE(explorer_.adopt(testing_explorer::prepared(config_)));
    for (int round = 0; round < 3; ++round) frame();
    // Rows: Library, Agents, desk, Roles, pricer, risk, Skills, curves, then the tool at the top level.
    const auto row_y = [&](int row) { return 60.0f + 24.0f * static_cast<float>(row) + 12.0f; };
    const std::tuple<int, std::string, bool> kCases[] = {
        {2, "agent/desk", true},    // writable agent
        {4, "role/pricer", false},  // writable, but roles are not editable
        {5, "role/risk", false},
    };
    for (const auto& [row, id, editable] : kCases) {
        SCOPED_TRACE(id);
        explorer_.double_click(40, row_y(row));
        ASSERT_TRUE(explorer_.menu().open);
        ASSERT_TRUE(explorer_.menu_context());
        EXPECT_EQ(std::get<AssetRowMenu>(*explorer_.menu_context()).id, id);
        ASSERT_EQ(explorer_.menu().items.size(), 2u);
        EXPECT_EQ(explorer_.menu().items[0].enabled, editable);
        EXPECT_TRUE(explorer_.cancel(fonts()));
    }
    explorer_.double_click(40, row_y(0));
    ASSERT_TRUE(explorer_.menu_context());
    EXPECT_EQ(std::get<FolderRowMenu>(*explorer_.menu_context()).path, "Library");
    EXPECT_TRUE(explorer_.cancel(fonts()));
    EXPECT_FALSE(explorer_.cancel(fonts()));  // nothing open, no filter text
}

TEST_F(ExplorerTest, WheelZoomsAboutThePointerWithinItsBoundsAndTheIssuesPaneResizes) {
    ASSERT_TRUE(explorer_.adopt(testing_explorer::prepared(config_)));
    frame();
    const Rect area = explorer_.canvas_rect();
    const float x = area.x + 200, y = area.y + 150;
    explorer_.canvas().set_camera({1, 10, 20});
    explorer_.scroll(x, y, -40);  // away from the user: in
    EXPECT_FLOAT_EQ(explorer_.canvas().camera().zoom, 1.1f);
    EXPECT_NEAR(explorer_.canvas().camera().pan_x, 200 - 1.1f * 190, 1e-3);
    for (int turn = 0; turn < 40; ++turn) explorer_.scroll(x, y, -40);
    EXPECT_FLOAT_EQ(explorer_.canvas().camera().zoom, 5.0f);
    for (int turn = 0; turn < 80; ++turn) explorer_.scroll(x, y, 40);
    EXPECT_FLOAT_EQ(explorer_.canvas().camera().zoom, 0.1f);

    // Open the Issues pane by its caret (in the header strip along the bottom, 30 high): it slides
    // open over 0.28 s, then its top edge is dragged up by 50.
    const float canvas_collapsed = explorer_.canvas_rect().height;
    const float caret_x = area.x + area.width - 10 - 11, caret_y = 700 - 15;
    explorer_.pointer_down(caret_x, caret_y, fonts());
    explorer_.pointer_up(caret_x, caret_y);
    ASSERT_FALSE(explorer_.issues_collapsed());
    EXPECT_TRUE(explorer_.animate(0.1f));
    frame();
    const float canvas_halfway = explorer_.canvas_rect().height;
    for (int tick = 0; tick < 10; ++tick) explorer_.animate(0.05f);
    frame();
    const float canvas_before = explorer_.canvas_rect().height;
    EXPECT_LT(canvas_halfway, canvas_collapsed);
    EXPECT_GT(canvas_halfway, canvas_before);
    const float divider = 700 - 180 - 1;  // the pane opens 180 high, header included, under a 1 px divider
    EXPECT_EQ(explorer_.cursor(400, divider), ExplorerCursor::kRows);
    // Under 3 pixels of travel the divider stays put, and the release clicks nothing.
    explorer_.pointer_down(400, divider, fonts());
    explorer_.pointer_move(401, divider - 2, fonts());
    explorer_.pointer_up(401, divider - 2);
    EXPECT_FLOAT_EQ(explorer_.canvas_rect().height, canvas_before);
    explorer_.pointer_down(400, divider, fonts());
    explorer_.pointer_move(400, divider - 50, fonts());
    explorer_.pointer_up(400, divider - 50);
    EXPECT_NEAR(explorer_.canvas_rect().height, canvas_before - 50, 0.5);
}

}  // namespace
}  // namespace velmar::explorer_view
