// The team administration lists on the table widget: what each row painter draws for the row
// flags that change it, and how a list shows its selection, hover and whole-row scrolling.
#include "access/access_pane/admin_rows.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "paint/ui_paint/tests/fonts.hpp"
#include "paint/ui_paint/theme.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::access_pane::admin_rows_tests {

using Kind = test_support::PaintOp::Kind;

constexpr ui_paint::Rect kListArea{10, 20, 400, 130};  // three 40-high rows fit, a 10 px sliver does not

// Each call returns a new style with fixed widths and colours, so a test may change its own copy
// without touching another's.
std::shared_ptr<RowPainterStyle> admin_row_style() {
    auto style = std::make_shared<RowPainterStyle>();
    style->admin_width = 50.0f;
    style->manager_width = 70.0f;
    style->ink = {0, 0, 0, 1};
    style->detail_ink = {90, 90, 90, 1};
    style->badge_fill = {200, 210, 250, 1};
    style->badge_ink = {20, 60, 200, 1};
    style->team_colour = {20, 60, 200, 1};
    style->initials_ink = {255, 255, 255, 1};
    style->tints = {{10, 20, 30, 1}};
    return style;
}

// The match is on the whole text of one paint op, so "Bruno Silva" does not find "Bruno Silva
// (you)". The first match wins, and null means the text was not drawn. The result points at an op
// held by the sink, so use it only while that sink lives.
const test_support::PaintOp* admin_row_text(const test_support::RecordingSink& sink, std::string_view text) {
    for (const test_support::PaintOp* op : sink.of(Kind::kText))
        if (op->text == text) return op;
    return nullptr;
}

// The id serves as both the principal and the detail line, which is why the cases below expect "b"
// there. Flags stay at their defaults until a case sets them.
MemberRow admin_member(std::string id) {
    MemberRow row;
    row.member = PrincipalId::user(id);
    row.name = "Bruno Silva";
    row.detail = id;
    return row;
}

TEST(DetailRowPainter, BadgesPendingChangesAndTheRemoveButtonsRoom) {
    struct Case {
        const char* name;
        MemberRow row;
        const char* badge;     // none: nullptr
        const char* shown;     // the name line
        const char* detail;    // the detail line
        float alpha;           // of both lines and the badge
        float badge_right;     // where the badge ends
    };
    MemberRow both = admin_member("b");
    both.admin = both.manager = true;
    MemberRow manager = admin_member("b");
    manager.manager = true;
    manager.removable = true;
    // The pending text takes the place of the id on the detail line, and the badge fades with both
    // lines.
    MemberRow pending = admin_member("b");
    pending.pending = "adding…";
    pending.admin = true;
    MemberRow you = admin_member("b");
    you.you = true;
    // The right edge is 10 + 400 - 12 = 398. A removable row gives up one 40-high square, so its
    // badge ends at 358.
    const float right = kListArea.x + kListArea.width - 12.0f;
    const Case kCases[] = {
        {"admin and manager show Admin only", both, "Admin", "Bruno Silva", "b", 1.0f, right},
        {"a removable row leaves its button a square", manager, "Manager", "Bruno Silva", "b", 1.0f, right - 40.0f},
        {"a change in flight fades the row and says so", pending, "Admin", "Bruno Silva", "adding…", 0.5f, right},
        {"the signed-in user", you, nullptr, "Bruno Silva (you)", "b", 1.0f, right},
    };
    for (const Case& test : kCases) {
        SCOPED_TRACE(test.name);
        // A new table and sink for each case keep the ops of one row out of the next row's checks.
        AdminTable<DetailRow> list(std::make_shared<DetailRowPainter>(admin_row_style()));
        list.set_rows({test.row});
        test_support::RecordingSink sink;
        list.paint(sink, ui_paint::testing_fonts::fonts(), table::table_palette_for_theme(ui_paint::Theme::light()),
                   40.0f, 13.0f, 18.0f, kListArea, 0, std::nullopt, std::nullopt);
        const auto* name = admin_row_text(sink, test.shown);
        const auto* detail = admin_row_text(sink, test.detail);
        ASSERT_NE(name, nullptr);
        ASSERT_NE(detail, nullptr);
        EXPECT_FLOAT_EQ(name->colour.a, test.alpha);
        EXPECT_FLOAT_EQ(detail->colour.a, test.alpha);
        // Checked for every case, so a row that is both admin and manager fails if it draws the
        // second badge as well. The empty string stands in for a null badge, which a string_view
        // must not be built from.
        EXPECT_EQ(admin_row_text(sink, "Manager") != nullptr, std::string_view(test.badge ? test.badge : "") == "Manager");
        // The checks after this block need a badge text, so a case without one ends here.
        if (test.badge == nullptr) {
            EXPECT_EQ(admin_row_text(sink, "Admin"), nullptr);
            continue;
        }
        const auto* badge = admin_row_text(sink, test.badge);
        ASSERT_NE(badge, nullptr);
        EXPECT_FLOAT_EQ(badge->colour.a, test.alpha);
        // The pill under the badge text ends at the row's right edge, less the remove button's room.
        const auto pills = sink.of(Kind::kFillRoundedRect);
        EXPECT_TRUE(std::any_of(pills.begin(), pills.end(), [&](const test_support::PaintOp* op) {
            return op->rect.height == 20.0f && op->rect.x + op->rect.width == test.badge_right;
        }));
    }
}

TEST(AdminTable, ShowsWholeRowsFromTheFirstWithTheSelectedAndHoveredRowWashed) {
    std::vector<ListRow> rows;
    for (int team = 1; team <= 6; ++team)
        rows.emplace_back(TeamRow{static_cast<TeamId>(team), "team " + std::to_string(team), "1 member", false});
    AdminTable<ListRow> list(std::make_shared<ListRowPainter>(admin_row_style()));
    list.set_rows(rows);
    table::TablePalette palette = table::table_palette_for_theme(ui_paint::Theme::light());
    // These two colours are set to values of their own, so the washes can be told apart from other
    // fills.
    palette.tone_3 = {1, 2, 3, 1};
    palette.text_wash = {4, 5, 6, 1};
    test_support::RecordingSink sink;
    // The first visible row is 2. The selection goes by key and the hover by index in the whole
    // list, so 4 means team 5, not the fifth visible row.
    list.paint(sink, ui_paint::testing_fonts::fonts(), palette, 40.0f, 13.0f, 18.0f, kListArea, 2, "t:4", 4);

    EXPECT_FLOAT_EQ(list.table().rect.height, 120.0f) << "whole rows only";
    std::vector<std::string> names;
    for (const test_support::PaintOp* op : sink.of(Kind::kText))
        if (op->text.starts_with("team ")) names.push_back(op->text);
    EXPECT_EQ(names, (std::vector<std::string>{"team 3", "team 4", "team 5"})) << "scrolled by two whole rows";
    // The full-width condition leaves out smaller fills such as badges. With no such fill the
    // result is empty, which equals no height and fails the check.
    const auto wash_at = [&](ui_paint::Rgba colour) -> std::optional<float> {
        for (const test_support::PaintOp* op : sink.of(Kind::kFillRoundedRect))
            if (op->colour == colour && op->rect.width == kListArea.width) return op->rect.y;
        return std::nullopt;
    };
    // Team 4 has index 3, one row below the first visible: y is 20 + 40 = 60. Team 5 follows at
    // 100.
    EXPECT_EQ(wash_at(palette.tone_3), kListArea.y + 40.0f) << "team 4, selected by its key";
    EXPECT_EQ(wash_at(palette.text_wash), kListArea.y + 80.0f) << "team 5, under the pointer";

    // Rows that did not change are kept: the table keeps its rows and their shaped labels.
    const table::TreeArena* shown = list.table().rows();
    // The rows are equal in content, and the check compares the arena's address, so a rebuilt
    // arena at another address fails even with the same rows.
    list.set_rows(rows);
    EXPECT_EQ(list.table().rows(), shown);
}

}  // namespace velmar::access_pane::admin_rows_tests
