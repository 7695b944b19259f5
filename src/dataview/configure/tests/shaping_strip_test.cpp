// The shaping strip: chips counted by field, stepping through a kind, the audit list's rows,
// removal and scrolling, and what an unchanged list of entries keeps.
#include <gtest/gtest.h>

#include "dataview/configure/shaping_strip.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::configure {
namespace {

using dataview::ChipKind;
using dataview::FieldList;
using ui_paint::testing_fonts::fonts;

ShapingChip strip_entry(const char* id, FieldList list, std::size_t index, ChipKind part) {
    const std::uint8_t kind = part == ChipKind::kLimit ? 1 : part == ChipKind::kHidden ? 2 : 0;
    return {id, std::string(id) + "!", "x", list, index, kind, part};
}

struct StripRig {
    ShapingStrip strip;
    StripRig() { strip.rect = {0, 0, 900, 36}; }
    void set(std::vector<ShapingChip> entries) {
        strip.set_entries(std::move(entries));
        settle();
    }
    void settle() {
        for (int frame = 0; frame < 8; ++frame) {
            strip.tick(0.05f);
            strip.prepare(fonts());
        }
    }
    StripEvent click(Point at) {
        strip.press(at);
        StripEvent event = strip.release(at);
        settle();
        return event;
    }
    static Point mid(const Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }
    static Point left(const Rect& r) { return {r.x + 10, r.y + r.height / 2}; }  // a chip's label
    void open_audit() {
        click(mid(strip.toggle_rect()));
        settle();
    }
};

StripEvent::FocusField focused(const StripEvent& event) {
    const auto* focus = std::get_if<StripEvent::FocusField>(&event.form);
    return focus ? *focus : StripEvent::FocusField{FieldList::kPivotColumns, 99};
}

TEST(ShapingStrip, NoEntriesShowTheAllClearBarOnly) {
    StripRig rig;
    rig.set({});
    EXPECT_TRUE(rig.strip.chips().empty());
    EXPECT_EQ(rig.strip.height(), 36.0f);
    rig.click(StripRig::mid(rig.strip.toggle_rect()));
    EXPECT_FALSE(rig.strip.audit_open()) << "no toggle without entries";
}

TEST(ShapingStrip, ChipsCountFieldsAndStepThroughThem) {
    StripRig rig;
    // One field with terms, values and a limit that is also hidden, and two more filtered fields.
    rig.set({strip_entry("a", FieldList::kRowGroupings, 0, ChipKind::kText),
             strip_entry("a", FieldList::kRowGroupings, 0, ChipKind::kValues),
             strip_entry("a", FieldList::kRowGroupings, 0, ChipKind::kLimit),
             strip_entry("a", FieldList::kRowGroupings, 0, ChipKind::kHidden),
             strip_entry("b", FieldList::kColumns, 1, ChipKind::kText),
             strip_entry("c", FieldList::kColumns, 3, ChipKind::kValues)});
    ASSERT_EQ(rig.strip.chips().size(), 3u);
    EXPECT_EQ(rig.strip.chips()[0].label.text(), "3 filters");
    EXPECT_EQ(rig.strip.chips()[1].label.text(), "1 limit");
    EXPECT_EQ(rig.strip.chips()[2].label.text(), "1 hidden");

    const std::pair<std::size_t, const char*> steps[] = {{0, "1/3 \u00b7 a!"}, {1, "2/3 \u00b7 b!"},
                                                         {3, "3/3 \u00b7 c!"}, {0, "1/3 \u00b7 a!"}};
    for (const auto& [index, caption] : steps) {
        const StripEvent event = rig.click(StripRig::left(rig.strip.chip_rect(0)));
        const auto focus = focused(event);
        EXPECT_EQ(focus.index, index);
        EXPECT_EQ(rig.strip.caption_text(), caption);
    }
    // "‹" from an inactive pager goes to the last field; "›" from an inactive one to the first.
    const auto back = focused(rig.click(StripRig::mid(rig.strip.pager(ShapingKind::kLimit).prev.rect)));
    EXPECT_EQ(back.index, 0u);
    EXPECT_EQ(rig.strip.caption_text(), "1/1 \u00b7 a!");

    // A release on another chip than the pressed one does nothing.
    rig.strip.press(StripRig::left(rig.strip.chip_rect(0)));
    EXPECT_TRUE(rig.strip.release(StripRig::left(rig.strip.chip_rect(2))).empty());
}

TEST(ShapingStrip, AuditRowsFocusRemoveAndScroll) {
    StripRig rig;
    std::vector<ShapingChip> entries{strip_entry("a", FieldList::kColumns, 0, ChipKind::kText),
                                     strip_entry("a", FieldList::kColumns, 0, ChipKind::kValues)};
    for (std::size_t index = 1; index <= 5; ++index)
        entries.push_back(strip_entry("h", FieldList::kColumns, index, ChipKind::kHidden));
    rig.set(entries);
    rig.strip.press(StripRig::mid(rig.strip.toggle_rect()));
    rig.strip.release(StripRig::mid(rig.strip.toggle_rect()));
    rig.strip.tick(0.05f);
    rig.strip.prepare(fonts());
    EXPECT_FALSE(rig.strip.fully_open());
    EXPECT_FALSE(rig.strip.press(StripRig::mid(rig.strip.row_rect(0)))) << "rows wait until the list has opened";
    rig.strip.release({-5, -5});
    rig.settle();
    ASSERT_TRUE(rig.strip.fully_open());
    EXPECT_EQ(rig.strip.height(), 36.0f + 6 * 22.0f + 16.0f + 4.0f);

    const auto row = focused(rig.click(StripRig::mid(rig.strip.row_rect(1))));
    EXPECT_EQ(row.index, 0u);
    const StripEvent removed = rig.click(StripRig::mid(rig.strip.remove_rect(1)));
    const auto* remove = std::get_if<StripEvent::RemoveShaping>(&removed.form);
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->id, "a");
    EXPECT_EQ(remove->part, ChipKind::kValues) << "only the chosen values go";

    // Seven rows, six shown: the wheel scrolls at most one row.
    EXPECT_TRUE(rig.strip.wheel(StripRig::mid(rig.strip.row_rect(2)), 100.0f));
    EXPECT_EQ(rig.strip.scroll_offset(), 22.0f);

    // Entries unchanged by an edit elsewhere keep the list open and the scroll.
    rig.set(entries);
    EXPECT_TRUE(rig.strip.fully_open());
    EXPECT_EQ(rig.strip.scroll_offset(), 22.0f);
    // The last entry gone: the list closes at once.
    rig.set({});
    EXPECT_FALSE(rig.strip.audit_open());
    EXPECT_EQ(rig.strip.height(), 36.0f);
}

}  // namespace
}  // namespace velmar::configure
