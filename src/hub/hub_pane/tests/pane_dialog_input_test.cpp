// Keys and drags while one of the channel dialogs is open: they reach the dialog's field, and
// nothing of it leaks into the composer.
#include <gtest/gtest.h>

#include "hub/hub_pane/pane.hpp"
#include "hub/hub_pane/tests/hub_scene.hpp"
#include "tests/support/paint/recording_sink.hpp"
#include "ui/ui_edit/tests/golden_scene.hpp"

namespace velmar::hub_pane {
namespace {

using ui_edit::fonts;
using ui_edit::Motion;

// Drives a pane through its own input calls and learns where each key or press landed from the
// dialog state, the composer's text and the queued outputs. The constructor leaves channel 1 shown
// and laid out with the queue drained, so a test sees only what it causes. Dialogs are opened by
// clicks at points taken from the pane's rectangles, which is why the layout has to come first.
// What Enter produced is then read by draining the queue again.
struct DialogInput : ::testing::Test {
    testing_hub::SampleHub hub;
    HubPane pane{testing_hub::sample_config()};
    const Rect host{0, 0, 900, 520};

    DialogInput() {
        const ui_paint::Theme theme = ui_paint::Theme::light();
        pane.set_theme(theme,
                      std::make_shared<const markdown::MarkdownStyle>(markdown::MarkdownStyle::from_theme(theme, false)));
        pane.update(hub.model(1));
        // A step of zero does the tick's work, such as giving the composer the shown channel's
        // draft, without moving time on.
        pane.tick(0.0f);
        (void)pane.take_outputs();
        pane.layout(host, fonts(), 1.0f);
    }
    // The rail's "…" button, then the popup's "Add Channel" row.
    void open_channel_dialog() {
        const Rect more = pane.more_button_rect();
        pane.pointer_pressed({more.x + 5, more.y + 5});
        pane.pointer_released();
        const Rect popup = pane.dialogs().popup_rect(more, host);
        // The middle of the second row: 5 of padding, one whole row of 26, then half a row, so 44
        // below the popup's top. Another row height would make this press hit a different row.
        pane.pointer_pressed({popup.x + 20, popup.y + 5 + 26.0f + 13});
        pane.pointer_released();
        // A failed ASSERT returns from this helper alone; the calling test still runs on.
        ASSERT_TRUE(pane.dialogs().name_dialog_open());
    }
    // Drains the whole queue: outputs of other kinds are dropped, and a second call finds nothing
    // until the pane queues more.
    std::optional<std::string> created_name() {
        for (hub::HubPaneOutput& output : pane.take_outputs()) {
            if (auto* created = std::get_if<hub::HubPaneOutput::CreateChannel>(&output.value)) return created->name;
        }
        return std::nullopt;
    }
};

TEST_F(DialogInput, EditingKeysReachTheNameDialogsFieldAndNotTheComposer) {
    struct Step {
        const char* what;
        // A plain function pointer takes only lambdas without captures, so the pane is handed in
        // as the argument.
        void (*keys)(HubPane&);
        const char* name;  // what Enter then creates
    };
    const Step steps[] = {
        {"delete after Home", [](HubPane& p) { p.move_cursor(Motion::Home); p.delete_forward(); }, "esk"},
        {"select all and type over",
         [](HubPane& p) { p.select_all(); p.insert_text("ops"); }, "ops"},
        {"cut a shift selection",
         [](HubPane& p) {
             // From after the "k", two shifted steps left select "k" and then "s", so the cut
             // returns "sk" and leaves "de".
             p.move_cursor(Motion::End);
             p.move_cursor(Motion::Left, true);
             p.move_cursor(Motion::Left, true);
             EXPECT_EQ(p.cut(), std::optional<std::string>("sk"));
         },
         "de"},
        {"copy leaves the text", [](HubPane& p) { p.select_all(); EXPECT_EQ(p.copy(), std::optional<std::string>("desk")); },
         "desk"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        open_channel_dialog();
        // The expected names rely on a reopened dialog starting with an empty field: text left by
        // the step before would join this "desk".
        pane.insert_text("desk");
        step.keys(pane);
        EXPECT_EQ(pane.composer_text(), "");
        pane.key_enter();
        EXPECT_EQ(created_name(), std::optional<std::string>(step.name));
        EXPECT_FALSE(pane.dialogs().any_open());
    }
}

TEST_F(DialogInput, KeysGoNowhereWhileAMenuWithoutAFieldIsOpen) {
    // Typed before the popup opens, so it lands in the composer and gives the later keys something
    // to damage: a select all and delete that leaked through would empty it.
    pane.insert_text("draft");
    const Rect more = pane.more_button_rect();
    pane.pointer_pressed({more.x + 5, more.y + 5});  // the section popup: no field
    pane.pointer_released();
    ASSERT_TRUE(pane.dialogs().popup_open());
    pane.select_all();
    pane.delete_forward();
    pane.move_cursor(Motion::Home);
    EXPECT_EQ(pane.copy(), std::nullopt);
    EXPECT_EQ(pane.cut(), std::nullopt);
    EXPECT_EQ(pane.composer_text(), "draft");
}

TEST_F(DialogInput, ADragFromTheFieldSelectsItsText) {
    open_channel_dialog();
    pane.insert_text("rates-desk");
    const std::optional<ui_edit::InputBoxGeometry> placed = pane.dialogs().name_dialog_rect(pane.more_button_rect(), host);
    ASSERT_TRUE(placed);
    const render_core::RectF field = placed->field;
    const float y = field.y + field.height * 0.5f;
    // The drag runs backwards, from 2 inside the field's right edge, beyond the end of the text,
    // to 1 inside its left edge, so the selection has to span the whole name.
    pane.pointer_pressed({field.x + field.width - 2, y});
    pane.pointer_dragged({field.x + 1, y});
    pane.pointer_released();
    EXPECT_EQ(pane.copy(), std::optional<std::string>("rates-desk"));
    EXPECT_TRUE(pane.dialogs().name_dialog_open());
}

// The name dialog's field holds the caret while it has focus: the host's blink follows its edits.
TEST_F(DialogInput, TheNameDialogsFieldHoldsTheCaretAndItsEditsMoveIt) {
    pane.set_focus(true, true);
    const std::optional<std::uint64_t> composer = pane.caret_owner();
    ASSERT_TRUE(composer);
    open_channel_dialog();
    ASSERT_TRUE(pane.dialogs().input_focused());
    // Kept from before the edit for comparison: the owner is a number that changes with an edit,
    // even though the caret stays in the same field.
    const std::optional<std::uint64_t> field = pane.caret_owner();
    ASSERT_TRUE(field) << "the dialog's field has the caret";
    pane.insert_text("r");
    ASSERT_TRUE(pane.caret_owner());
    EXPECT_NE(*pane.caret_owner(), *field) << "an edit in the field starts the blink over";
    // The dialog stays open here, so the missing owner can come only from the lost window focus.
    pane.set_focus(false, true);
    EXPECT_FALSE(pane.caret_owner()) << "a window without the keys shows no caret";
}

// The field's caret follows the host's blink and the window's focus, as the composer's does.
TEST_F(DialogInput, TheNameDialogsCaretIsPaintedOnlyInTheLitPhaseOfAFocusedWindow) {
    open_channel_dialog();
    pane.insert_text("desk");
    struct Case {
        bool window_focused, lit, caret_painted;
    };
    // Each flag is switched off alone against the case with both on, so a caret that ignores one
    // of them fails that flag's case.
    constexpr Case kCases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
    for (const Case& one : kCases) {
        SCOPED_TRACE(testing::Message() << "focused=" << one.window_focused << " lit=" << one.lit);
        pane.set_focus(one.window_focused, false);
        pane.show_caret(one.lit);
        pane.prepare(fonts());
        const std::optional<ui_edit::InputBoxGeometry> placed =
            pane.dialogs().name_dialog_rect(pane.more_button_rect(), host);
        ASSERT_TRUE(placed);
        // A new sink for each case keeps earlier paints out of the count.
        test_support::RecordingSink sink;
        pane.paint_overlays(sink);
        std::size_t carets = 0;
        for (const test_support::PaintOp* op : sink.of(test_support::PaintOp::Kind::kFillRect)) {
            const Rect& rect = op->rect;
            // A caret is told from other fills by its width and by a top left corner inside the
            // field, so one painted in the composer is not counted. The exact comparison works
            // because 1.5 has an exact float value.
            if (rect.width == 1.5f && rect.x >= placed->field.x && rect.x <= placed->field.x + placed->field.width &&
                rect.y >= placed->field.y && rect.y < placed->field.y + placed->field.height)
                ++carets;
        }
        EXPECT_EQ(carets, one.caret_painted ? 1u : 0u);
    }
}

TEST_F(DialogInput, ALostPointerEndsAMenuPressWithoutChoosing) {
    // Section rows come before the channel's row, so the rail is probed downwards in steps of 4;
    // reaching 400 means the row was not found.
    float row_y = 40;
    while (row_y < 400 && !(pane.rail_row_at({60, row_y}) && pane.rail_row_at({60, row_y})->channel == 1)) row_y += 4;
    ASSERT_LT(row_y, 400);
    ASSERT_TRUE(pane.open_context_menu({60, row_y}));
    // With no extra entries set, item 0 is "Who has access…", whose choice would queue a
    // ShowAccess.
    const ui_paint::Rect item = pane.dialogs().menu().item_rect(0, pane.dialogs().menu_metrics(), host);
    const Point on_item{item.x + 10, item.y + item.height * 0.5f};
    pane.pointer_moved(on_item);
    pane.pointer_pressed(on_item);
    pane.pointer_dragged(on_item);
    EXPECT_TRUE(pane.dialogs().menu().hovered);
    pane.cancel_pointer();
    EXPECT_FALSE(pane.dialogs().menu().hovered);
    EXPECT_FALSE(pane.dialogs().menu().pressed);
    // This release would have made the choice; after the cancel neither a hovered nor a pressed
    // item is left for it to act on.
    pane.pointer_released();
    for (const hub::HubPaneOutput& output : pane.take_outputs())
        EXPECT_FALSE(std::holds_alternative<hub::HubPaneOutput::ShowAccess>(output.value));
}

}  // namespace
}  // namespace velmar::hub_pane
