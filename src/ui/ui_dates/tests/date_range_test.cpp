/*
 * Follows spec text and presets into the state held by the range picker and the single-date
 * picker. Presets, presses and drags change only a working value, which commit makes the committed
 * one; set_value and apply_text change the committed value at once. The range tests share a
 * fixture with a fixed current day, 15 August 2024, so the expected dates do not depend on the
 * clock.
 */
#include <gtest/gtest.h>

#include "ui/ui_dates/date_range.hpp"
#include "ui/ui_dates/tests/dates.hpp"

namespace velmar::ui_dates {
namespace {

using testing_dates::ymd;

// Looks a preset up by label, so a test does not depend on its position. The result refers into
// the given vector, which must outlive it. An unknown label fails the test but still returns the
// first entry, so the vector must not be empty.
const RangePreset& preset(const std::vector<RangePreset>& presets, std::string_view label) {
    for (const RangePreset& entry : presets)
        if (entry.label == label) return entry;
    ADD_FAILURE() << "no preset " << label;
    return presets.front();
}

TEST(DateSpec, TextForms) {
    EXPECT_EQ(DateSpec::relative(0, 0, 0).to_text(), "P0D");
    EXPECT_EQ(DateSpec::relative(1, 0, -3).to_text(), "P1Y-3D");
    EXPECT_EQ(DateSpec::fixed(ymd(987, 3, 4)).to_text(), "09870304");
    EXPECT_EQ(DateSpec::today().to_text(), "today");

    // Weeks are folded into days: "p2w3d" is 2 * 7 + 3 = 17 and "1W3D" is 10. The sign before the
    // P flips each amount, while a sign after it belongs to one component.
    const std::pair<const char*, DateSpec> kValid[] = {
        {"  today ", DateSpec::today()},
        {"20240131", DateSpec::fixed(ymd(2024, 1, 31))},
        {"P7D", DateSpec::relative(0, 0, 7)},
        {"p2w3d", DateSpec::relative(0, 0, 17)},
        {"-P1M", DateSpec::relative(0, -1, 0)},
        {"+P1Y-2M", DateSpec::relative(1, -2, 0)},
        {"P1Y2M1W3D", DateSpec::relative(1, 2, 10)},
    };
    for (const auto& [text, spec] : kValid) {
        const ParsedSpec parsed = DateSpec::parse(text);
        EXPECT_EQ(parsed.kind, SpecText::kSpec) << text;
        EXPECT_EQ(parsed.spec, spec) << text;
    }
    // Among the rules broken here: "P1D1Y" has its units out of order, "P1234567D" has seven
    // digits, "Today" is not in lower case, "P1" lacks a unit and "P1D1D" repeats one.
    for (const char* bad : {"P1D1Y", "P1234567D", "P", "Today", "P1", "P1X", "P1D!", "P1DD", "P1D1D", "PP1D"})
        EXPECT_EQ(DateSpec::parse(bad).kind, SpecText::kInvalid) << bad;
    EXPECT_EQ(DateSpec::parse("   ").kind, SpecText::kAbsent);
}

TEST(DateSpec, RelativeResolvesMonthsThenDays) {
    // Six months before 31 August would be 31 February, so the day is cut to the month's last: 29
    // in 2024, 28 in 2023.
    EXPECT_EQ(DateSpec::relative(0, 6, 0).resolve(ymd(2024, 8, 31)), ymd(2024, 2, 29));
    EXPECT_EQ(DateSpec::relative(0, 6, 0).resolve(ymd(2023, 8, 31)), ymd(2023, 2, 28));
    EXPECT_EQ(DateSpec::relative(1, 0, 1).resolve(ymd(2024, 3, 1)), ymd(2023, 2, 28));
    // A negative amount points forward, to the month after the given day.
    EXPECT_EQ(DateSpec::relative(0, -1, 0).resolve(ymd(2024, 1, 31)), ymd(2024, 2, 29));
}

TEST(DatePresets, ResolveAgainstToday) {
    const CivilDate today = ymd(2024, 8, 15);
    const auto presets = range_presets(today);
    // Both ends are resolved against the day the presets were built from; another day would leave
    // the fixed starts behind.
    const auto resolve = [&](std::string_view label) {
        const RangePreset& entry = preset(presets, label);
        return DateSpan{entry.value.start.resolve(today), entry.value.end.resolve(today)};
    };
    EXPECT_EQ(resolve("Yesterday"), (DateSpan{ymd(2024, 8, 14), ymd(2024, 8, 14)}));
    EXPECT_EQ(resolve("Quarter to date"), (DateSpan{ymd(2024, 7, 1), today}));
    EXPECT_EQ(resolve("Last 7 days"), (DateSpan{ymd(2024, 8, 8), today}));
    // On the first day of a quarter the fixed start and the moving end must fall on the same day.
    const CivilDate new_year = ymd(2025, 1, 1);
    const auto january = range_presets(new_year);
    const RangePreset& quarter = preset(january, "Quarter to date");
    EXPECT_EQ(quarter.value.start.resolve(new_year), quarter.value.end.resolve(new_year));
}

TEST(DateRangeText, FormatsAndParses) {
    EXPECT_EQ(format_date_range(ymd(2024, 1, 1), ymd(2024, 1, 31)), "01/01/2024 - 31/01/2024");
    EXPECT_EQ(format_date_range(ymd(999, 2, 3), ymd(999, 2, 3)), "03/02/0999");
    EXPECT_EQ(parse_date_range_text("31/01/2024 - 01/01/2024"), (DateSpan{ymd(2024, 1, 1), ymd(2024, 1, 31)}));
    EXPECT_EQ(parse_date_range_text("5/5/2024"), (DateSpan{ymd(2024, 5, 5), ymd(2024, 5, 5)}));
    // The last text is split at its minus sign into "1/1/" and "999", and neither half is a date.
    for (const char* bad : {"1/1/2024 - 2/1/2024 - 3/1/2024", "1/1/2024 -", "soon", "1/1/-999"})
        EXPECT_FALSE(parse_date_range_text(bad).has_value()) << bad;
}

// Members are initialised in the order of declaration, so today must stay above presets and range,
// which are both built from it.
class DateRangeTest : public testing::Test {
protected:
    CivilDate today = ymd(2024, 8, 15);
    std::vector<RangePreset> presets = range_presets(today);
    DateRange range{today};
};

TEST_F(DateRangeTest, StartsOnTheMonthBeforeToday) {
    // shown_month is the left of the two calendars, so the current month appears on the right.
    EXPECT_EQ(range.shown_month(), ymd(2024, 7, 1));
    EXPECT_EQ(range.value_text(presets, today), "");
}

TEST_F(DateRangeTest, FixedTodayMatchesThePresetAndRelativeSwitchMakesItRelative) {
    range.set_value(SpecRange{DateSpec::fixed(today), DateSpec::fixed(today)}, today);
    EXPECT_FALSE(range.relative());
    // Matching goes by the days in effect: a fixed 15 August equals the "Today" preset, at index
    // 0, although the specs differ.
    EXPECT_EQ(range.matching_preset(presets, today), 0u);
    EXPECT_EQ(range.value_text(presets, today), "15/08/2024");  // committed fixed dates are not the label
    // Turning the switch on replaces the fixed dates with the specs of the matching preset.
    range.set_relative(true, presets, today);
    EXPECT_EQ(range.working_start(), DateSpec::today());
    EXPECT_EQ(range.working_end(), DateSpec::today());
    EXPECT_TRUE(range.commit());
    EXPECT_EQ(range.value_text(presets, today), "Today");
    // Once the value reads as a label, this text still gives the dates behind it.
    EXPECT_EQ(range.preset_dates_text(presets, today), "15/08/2024");
}

TEST_F(DateRangeTest, PresetsFollowTheRelativeSwitch) {
    range.apply_preset(preset(presets, "Last 30 days"), today);  // switch off: frozen to dates
    // Thirty days back from 15 August: 15 reach 31 July, 15 more reach 16 July.
    EXPECT_EQ(range.working_start(), DateSpec::fixed(ymd(2024, 7, 16)));
    EXPECT_EQ(range.working_end(), DateSpec::fixed(today));
    EXPECT_EQ(range.shown_month(), ymd(2024, 7, 1));
    EXPECT_EQ(range.matching_preset(presets, today), 4u);
    EXPECT_EQ(range.committed(), std::nullopt);  // nothing committed before commit()
    range.set_relative(true, presets, today);
    // The amount is recovered by matching the frozen dates to the preset, not by counting days.
    EXPECT_EQ(range.working_start(), DateSpec::relative(0, 0, 30));
    EXPECT_TRUE(range.commit());
    EXPECT_FALSE(range.commit());  // same value again
}

TEST_F(DateRangeTest, TypedText) {
    // Nothing is committed yet, so empty text changes nothing; the same kind of text clears a
    // value further down.
    EXPECT_EQ(range.apply_text("", presets, today), TextApply::kUnchanged);
    EXPECT_EQ(range.apply_text("31/01/2024 - 01/01/2024", presets, today), TextApply::kChanged);
    EXPECT_EQ(range.committed(), (SpecRange{DateSpec::fixed(ymd(2024, 1, 1)), DateSpec::fixed(ymd(2024, 1, 31))}));
    EXPECT_EQ(range.shown_month(), ymd(2023, 12, 1));  // the end's month on the right
    // The same two days in the other order give an equal range after sorting, so no change is
    // reported.
    EXPECT_EQ(range.apply_text("01/01/2024 - 31/01/2024", presets, today), TextApply::kUnchanged);
    EXPECT_EQ(range.apply_text("yesterday-ish", presets, today), TextApply::kInvalid);
    // Text that does not read leaves the earlier value in place.
    EXPECT_TRUE(range.committed().has_value());
    EXPECT_EQ(range.apply_text("  ", presets, today), TextApply::kChanged);
    EXPECT_FALSE(range.committed().has_value());
}

TEST_F(DateRangeTest, ClicksAndDrags) {
    // The first press only sets an anchor. The range is complete after a second press, and the
    // hovered day stands in for the missing end until then.
    EXPECT_EQ(range.press_day(ymd(2024, 8, 10)), DateRange::DayPress::NewAnchor);
    range.release();
    range.set_hovered(ymd(2024, 8, 3));
    EXPECT_EQ(range.resolved(today), (DateSpan{ymd(2024, 8, 3), ymd(2024, 8, 10)}));  // preview follows hover
    // The second press lies before the anchor, and the ends are still put in order.
    EXPECT_EQ(range.press_day(ymd(2024, 8, 3)), DateRange::DayPress::Completed);
    range.release();
    EXPECT_EQ(range.resolved(today), (DateSpan{ymd(2024, 8, 3), ymd(2024, 8, 10)}));

    // A press on the start then a drag moves only the start.
    EXPECT_EQ(range.press_day(ymd(2024, 8, 3)), DateRange::DayPress::MoveStart);
    range.drag_to(ymd(2024, 8, 5));
    range.release();
    EXPECT_EQ(range.working_start(), DateSpec::fixed(ymd(2024, 8, 5)));
    EXPECT_EQ(range.working_end(), DateSpec::fixed(ymd(2024, 8, 10)));

    // A drag across days from a new anchor sets a range without a second click.
    EXPECT_EQ(range.press_day(ymd(2024, 8, 20)), DateRange::DayPress::NewAnchor);
    range.drag_to(ymd(2024, 8, 22));
    range.release();
    // Releasing on another day than the one pressed settles the range, so no anchor is left
    // waiting.
    EXPECT_FALSE(range.anchor_pending());
    EXPECT_EQ(range.resolved(today), (DateSpan{ymd(2024, 8, 20), ymd(2024, 8, 22)}));
}

TEST_F(DateRangeTest, CalendarCellsMarkTheBand) {
    range.set_value(SpecRange{DateSpec::fixed(ymd(2024, 8, 10)), DateSpec::fixed(ymd(2024, 8, 13))}, today);
    const CalendarCells cells = range.calendar_cells(true, today);  // August on the right
    EXPECT_EQ(cells[0].date, ymd(2024, 7, 28));
    EXPECT_FALSE(cells[0].in_month);
    // Cells 0 to 3 hold the last days of July, so 10 August is cell 13, the end of the second week
    // row, and 11 August is cell 14, the start of the third.
    auto at = [&](int day) { return cells[static_cast<std::size_t>(day + 3)]; };  // 1 Aug is cell 4
    EXPECT_EQ(at(10).kind, CalendarCell::Kind::Start);  // a Saturday: week row ends here
    EXPECT_TRUE(at(10).round_left);
    EXPECT_TRUE(at(10).round_right);
    EXPECT_EQ(at(11).kind, CalendarCell::Kind::InRange);  // a Sunday: row starts
    EXPECT_TRUE(at(11).round_left);
    EXPECT_FALSE(at(11).round_right);
    EXPECT_EQ(at(12).kind, CalendarCell::Kind::InRange);
    EXPECT_FALSE(at(12).round_left);
    EXPECT_EQ(at(13).kind, CalendarCell::Kind::End);
    EXPECT_TRUE(at(13).round_right);
    // The current day gets its own kind here because it lies outside the band.
    EXPECT_EQ(at(15).kind, CalendarCell::Kind::Today);
    EXPECT_EQ(at(16).kind, CalendarCell::Kind::Plain);
}

TEST(CalendarDayAt, FindsTheCellOfEitherCalendar) {
    const CalendarOrigin origins[] = {{0.0f, 0.0f}, {300.0f, 0.0f}};
    // The point is 100 units into the second calendar, 100 / 30 giving column 3, and 101 units
    // down, 101 / 20 giving row 5.
    const auto hit = calendar_day_at(310.0f + 3 * 30.0f, 5 * 20.0f + 1.0f, origins, 30.0f, 20.0f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->calendar, 1u);
    EXPECT_EQ(hit->cell, 5u * 7 + 3);
    // Plain division would give column 7 and row 6 at this corner, so it has to count as the last
    // cell, 5 * 7 + 6 = 41.
    const auto edge = calendar_day_at(210.0f, 120.0f, origins, 30.0f, 20.0f);  // far corner, inclusive
    ASSERT_TRUE(edge.has_value());
    EXPECT_EQ(edge->cell, 41u);
    // The first calendar ends at 7 * 30 = 210 and the second starts at 300, so 250 lies in the
    // gap.
    EXPECT_FALSE(calendar_day_at(250.0f, 10.0f, origins, 30.0f, 20.0f).has_value());
}

TEST(DatePickerTest, SingleDate) {
    const CivilDate today = ymd(2024, 8, 15);
    const auto presets = single_presets(today);
    DatePicker picker(today);
    EXPECT_EQ(picker.apply_text("3/2/2024", presets, today), TextApply::kChanged);
    EXPECT_EQ(picker.committed(), DateSpec::fixed(ymd(2024, 2, 3)));
    // With a single calendar the month of the date itself is shown, unlike the range picker, which
    // puts the end's month on the right.
    EXPECT_EQ(picker.shown_month(), ymd(2024, 2, 1));
    EXPECT_EQ(picker.value_text(presets, today), "03/02/2024");
    EXPECT_EQ(picker.apply_text("03/02/2024", presets, today), TextApply::kUnchanged);
    EXPECT_EQ(picker.apply_text("2024-02-03", presets, today), TextApply::kInvalid);
    picker.open_editor(today);
    picker.apply_preset(presets[1], today);  // "Yesterday", frozen: the switch is off
    EXPECT_EQ(picker.working(), DateSpec::fixed(ymd(2024, 8, 14)));
    picker.set_relative(true, presets, today);
    // As with ranges, the switch finds the preset that falls on the frozen day and takes over its
    // relative spec.
    EXPECT_EQ(picker.working(), DateSpec::relative(0, 0, 1));
    EXPECT_TRUE(picker.commit());
    EXPECT_EQ(picker.value_text(presets, today), "Yesterday");
    EXPECT_EQ(picker.preset_date_text(presets, today), "14/08/2024");
    const CalendarCells cells = picker.calendar_cells(today);
    // 14 August is cell 14 + 3; a one-day selection has a kind of its own, neither Start nor End.
    EXPECT_EQ(cells[14 + 3].kind, CalendarCell::Kind::Single);
}

}  // namespace
}  // namespace velmar::ui_dates
