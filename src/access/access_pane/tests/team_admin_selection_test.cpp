// The selection of the view's search fields and its prompt: dragged with the pointer, deleted by
// Backspace and Delete, dropped by Home and End, replaced by typing and painted under the text.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "access/access_pane/team_admin_paint.hpp"
#include "access/access_pane/tests/access_scene.hpp"
#include "tests/support/paint/recording_sink.hpp"
#include "ui/ui_edit/tests/golden_scene.hpp"

namespace velmar::access_pane::selection_tests {

TEST(TeamAdminSelection, EditingKeysActOnWhatThePointerSelected) {
    // "é" is two bytes: every edit takes whole characters.
    struct Step {
        std::optional<FieldSpan> drag;  // a press at `start` dragged to `end` before the key
        std::optional<AdminKey> key;
        const char* typed;  // typed after the key, when not null
        FieldSpan selection;
        std::size_t cursor;
        const char* text;
    };
    const Step steps[] = {
        {FieldSpan{1, 3}, AdminKey::kEnd, nullptr, {8, 8}, 8, "résumé"},    // End drops the selection
        {FieldSpan{3, 1}, AdminKey::kHome, nullptr, {0, 0}, 0, "résumé"},   // so does Home, dragged either way
        {FieldSpan{3, 6}, AdminKey::kDelete, nullptr, {3, 3}, 3, "réé"},    // Delete takes the selection
        {std::nullopt, AdminKey::kBackspace, nullptr, {1, 1}, 1, "ré"},     // then the whole "é" before it
        {std::nullopt, AdminKey::kDelete, nullptr, {1, 1}, 1, "r"},         // and the whole one after
        {FieldSpan{0, 1}, std::nullopt, "CV", {2, 2}, 2, "CV"},             // typing replaces a selection
        {FieldSpan{2, 0}, AdminKey::kBackspace, nullptr, {0, 0}, 0, ""},
    };
    TeamAdminView view;
    view.set_focus(Focus::kListSearch);
    view.insert_text("résumé");
    ASSERT_EQ(view.list_cursor(), 8u);
    for (const Step& step : steps) {
        SCOPED_TRACE(::testing::Message() << "to text " << step.text);
        if (step.drag) {
            view.place_cursor(Focus::kListSearch, step.drag->start, false);
            view.place_cursor(Focus::kListSearch, step.drag->end, true);
        }
        if (step.key) EXPECT_TRUE(view.key(*step.key));
        if (step.typed) view.insert_text(step.typed);
        EXPECT_EQ(view.list_selection(), step.selection);
        EXPECT_EQ(view.list_cursor(), step.cursor);
        EXPECT_EQ(view.list_search(), step.text);
    }
    // Without a focused field the keys are the host's.
    view.set_focus(Focus::kNone);
    EXPECT_FALSE(view.key(AdminKey::kHome));
    EXPECT_FALSE(view.key(AdminKey::kBackspace));
}

TEST(TeamAdminSelection, ADragStaysInTheFieldItStartedIn) {
    TeamAdminView view;
    view.set_focus(Focus::kListSearch);
    view.insert_text("quant");
    view.place_cursor(Focus::kListSearch, 0, false);
    // A press in the other field starts there; a drag never reaches into a field it did not start in.
    view.place_cursor(Focus::kAddPeople, 0, false);
    EXPECT_EQ(view.focus(), Focus::kAddPeople);
    view.place_cursor(Focus::kListSearch, 3, true);
    EXPECT_EQ(view.focus(), Focus::kAddPeople);
    EXPECT_EQ(view.list_cursor(), 0u);
    EXPECT_TRUE(view.list_selection().empty());
}

class SelectionOnPaintedView : public ::testing::Test {
protected:
    SelectionOnPaintedView() {
        for (int pump = 0; pump < 8; ++pump) world.pane.pump(world.mock, 0);
        frame();
    }
    void frame() {
        for (const access::AccessAction& action : view.take_actions()) world.pane.submit(action);
        world.pane.pump(world.mock, 0);
        view.sync(world.pane, world.directory);
        sink.clear();
        painter.paint(sink, theme, ui_edit::fonts(), view, look, bounds, {}, pointer.hover());
    }
    // The pointer at the caret stop of byte `offset` in the list search.
    ui_paint::Point at_offset(std::size_t offset) const {
        const TeamAdminHits& hits = painter.hits();
        for (const auto& [x, at] : hits.list_search_stops)
            if (at == offset)
                return {hits.list_search.x + hits.field_text_inset + x, hits.list_search.y + hits.list_search.height / 2};
        ADD_FAILURE() << "no stop at " << offset;
        return {};
    }
    std::vector<const test_support::PaintOp*> selection_fills() const {
        std::vector<const test_support::PaintOp*> found;
        for (const test_support::PaintOp* op : sink.of(test_support::PaintOp::Kind::kFillRect))
            if (op->colour == ui_paint::from_linear(theme.selection_fill) && op->rect.y >= painter.hits().list_search.y &&
                op->rect.y < painter.hits().list_search.y + painter.hits().list_search.height)
                found.push_back(op);
        return found;
    }

    scene::OfflineWorld world;
    TeamAdminView view;
    TeamAdminPainter painter;
    TeamAdminPointer pointer;
    test_support::RecordingSink sink;
    ui_paint::Theme theme = ui_paint::Theme::light();
    TeamAdminLook look = TeamAdminLook::medium();
    ui_paint::Rect bounds{0, 0, 900, 600};
};

TEST_F(SelectionOnPaintedView, ADragInTheSearchSelectsAndTheHighlightLiesUnderTheText) {
    // Press in the box: the field takes the focus and the cursor where the press was.
    pointer.press(view, painter.hits(), {painter.hits().list_search.x + 2, at_offset(0).y});
    EXPECT_EQ(view.focus(), Focus::kListSearch);
    view.insert_text("research");
    frame();
    EXPECT_TRUE(selection_fills().empty()) << "no selection, no highlight";

    pointer.press(view, painter.hits(), at_offset(2));
    EXPECT_EQ(view.list_cursor(), 2u);
    EXPECT_TRUE(pointer.move(view, painter.hits(), at_offset(6), painter));
    pointer.release(view, painter.hits(), at_offset(6));
    EXPECT_EQ(view.list_selection(), (FieldSpan{2, 6}));
    EXPECT_FALSE(pointer.move(view, painter.hits(), at_offset(8), painter)) << "the release ended the drag";
    frame();
    const auto fills = selection_fills();
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_NEAR(fills[0]->rect.x, at_offset(2).x, 0.5f);
    EXPECT_NEAR(fills[0]->rect.x + fills[0]->rect.width, at_offset(6).x, 0.5f);
    // The highlight is painted before the text it lies under.
    const auto first = [&](auto&& test) {
        for (std::size_t index = 0; index < sink.ops.size(); ++index)
            if (test(sink.ops[index])) return index;
        return sink.ops.size();
    };
    EXPECT_LT(first([&](const test_support::PaintOp& op) { return &op == fills[0]; }),
              first([](const test_support::PaintOp& op) { return op.text == "research"; }));

    // Typing replaces it; the field without focus paints no highlight.
    view.insert_text("X");
    EXPECT_EQ(view.list_search(), "reXch");
    view.place_cursor(Focus::kListSearch, 0, false);
    view.place_cursor(Focus::kListSearch, 5, true);
    view.set_focus(Focus::kNone);
    frame();
    EXPECT_TRUE(selection_fills().empty());
}

TEST_F(SelectionOnPaintedView, APressThatHitsNothingIsHandledInsideTheViewOnly) {
    view.set_focus(Focus::kListSearch);
    EXPECT_TRUE(pointer.press(view, painter.hits(), {bounds.x + bounds.width - 5, bounds.y + bounds.height - 5}));
    EXPECT_EQ(view.focus(), Focus::kNone) << "a press on nothing drops the focus";
    view.set_focus(Focus::kListSearch);
    EXPECT_FALSE(pointer.press(view, painter.hits(), {bounds.x + bounds.width + 20, bounds.y + 10}));
}

class PromptSelectionScene : public ui_edit::GoldenScene {
protected:
    PromptSelectionScene() : GoldenScene(scene::access_icons()) {}
};

// The "New team" prompt with part of its name selected by a drag from its end.
TEST_F(PromptSelectionScene, APromptsSelectedNameMatchesTheGolden) {
    scene::OfflineWorld world;
    for (int pump = 0; pump < 8; ++pump) world.pane.pump(world.mock, 0);
    TeamAdminView view;
    view.sync(world.pane, world.directory);
    view.open_new_team();
    view.prompt_type("Rates desk");
    view.prompt_place_cursor(10, false);
    view.prompt_place_cursor(6, true);
    ASSERT_EQ(view.prompt_selection(), (FieldSpan{6, 10}));

    const ui_paint::Theme theme = ui_paint::Theme::light();
    const TeamAdminLook look = TeamAdminLook::medium();
    TeamAdminPainter painter;
    test_support::RecordingSink opening;
    painter.paint_prompt(opening, theme, ui_edit::fonts(), view, look, {0, 0, kWidth, kHeight});
    for (int frame = 0; frame < 100 && painter.animate(0.05f); ++frame) {
    }
    painter.paint(sink(), theme, ui_edit::fonts(), view, look, {0, 0, kWidth, kHeight});
    painter.paint_prompt(sink(), theme, ui_edit::fonts(), view, look, {0, 0, kWidth, kHeight});
    compare(theme, "access_team_admin_prompt_selection.png");
}

}  // namespace velmar::access_pane::selection_tests
