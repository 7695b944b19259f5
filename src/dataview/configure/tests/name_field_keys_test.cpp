// The Data tab's Name field takes the usual editing keys of a one-line field: Ctrl+A selects the
// whole name so typing replaces it, the arrows and Home and End move (Shift selects), Delete
// removes forward, and Ctrl+C and Ctrl+X copy and cut the selection; every edit renames the draft.
#include <gtest/gtest.h>

#include "dataview/configure/configure_dialog.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::configure {
namespace {

using ui_paint::testing_fonts::fonts;

struct NameSheet {
    ConfigureDialog dialog{fonts()};
    NameSheet() {
        dataview::DataViewSpec spec;
        spec.name = "Limits";
        spec.data_spec.type = "Position";
        dialog.open(spec);
        frame();
        const Rect name = dialog.data_tab().name_rect();
        const Point at{name.x + name.width - 5, name.y + name.height / 2};  // the caret after the text
        dialog.press(at);
        dialog.release(at);
        frame();
    }
    void frame() {
        dialog.tick(0.5f);
        dialog.layout(Rect{0, 0, 1280, 800}, fonts());
    }
    std::string name() const { return dialog.model().draft().name; }
};

TEST(NameFieldKeys, CtrlAThenTypingReplacesTheName) {
    NameSheet sheet;
    ASSERT_TRUE(sheet.dialog.wants_text()) << "a press in the Name field gives it the keyboard";
    EXPECT_TRUE(sheet.dialog.select_all());
    sheet.dialog.insert_text("Limits EOD");
    EXPECT_EQ(sheet.name(), "Limits EOD") << "not \"LimitsLimits EOD\"";
}

TEST(NameFieldKeys, MovesDeletesCopiesAndCuts) {
    NameSheet sheet;
    ASSERT_TRUE(sheet.dialog.move_caret(ui_edit::Motion::Home, false));
    sheet.dialog.delete_key();
    EXPECT_EQ(sheet.name(), "imits") << "Delete removes the character after the caret";
    ASSERT_TRUE(sheet.dialog.move_caret(ui_edit::Motion::Right, true));
    ASSERT_TRUE(sheet.dialog.move_caret(ui_edit::Motion::Right, true));
    EXPECT_EQ(sheet.dialog.copy_selection(), "im");
    EXPECT_EQ(sheet.name(), "imits");
    EXPECT_EQ(sheet.dialog.cut_selection(), "im");
    EXPECT_EQ(sheet.name(), "its");
    ASSERT_TRUE(sheet.dialog.move_caret(ui_edit::Motion::End, false));
    sheet.dialog.delete_key();
    EXPECT_EQ(sheet.name(), "its") << "Delete at the end removes nothing";
    EXPECT_FALSE(sheet.dialog.copy_selection()) << "nothing selected, nothing copied";
}

}  // namespace
}  // namespace velmar::configure
