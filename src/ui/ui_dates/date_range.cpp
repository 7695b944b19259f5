/*
 * Keeps the editing state of a range picker and a single-date picker, and turns it into calendar
 * cells, field text and preset matches. Each picker holds a committed value and a working copy:
 * opening the editor reloads the copy, presets and day presses change it, and commit() stores it.
 * Typed text takes a shorter path and sets both at once. A value is either fixed dates or a
 * specification resolved against the `today` passed in, and relative_ decides which form a preset
 * is stored in. For ranges, a press sets an anchor that later drags, hovers and a second press
 * measure from.
 */
#include "ui/ui_dates/date_range.hpp"

#include <algorithm>
#include <cmath>

#include "base/unicode.hpp"

namespace velmar::ui_dates {
namespace {

// Using day 1 means that moving the result by months never has to shorten the day.
CivilDate month_of(const CivilDate& date) noexcept { return CivilDate{date.year, date.month, 1}; }

DateSpan ordered(const CivilDate& a, const CivilDate& b) noexcept { return {std::min(a, b), std::max(a, b)}; }

bool inside(const CivilDate& date, const std::optional<DateSpan>& range) noexcept {
    return range && date >= range->first && date <= range->second;
}

}  // namespace

// Gives each grid cell its kind and the rounding of its band. Days outside the shown month stay
// Plain even when the range covers them, so a range crossing into the next month is drawn there by
// that month's own calendar.
CalendarCells build_calendar_cells(const CivilDate& shown, const std::optional<DateSpan>& range, const CivilDate& today) {
    const auto grid = month_grid(shown.year, shown.month);
    auto in_month = [&](const CivilDate& date) { return date.year == shown.year && date.month == shown.month; };
    CalendarCells cells{};
    for (std::size_t position = 0; position < grid.size(); ++position) {
        const CivilDate date = grid[position];
        const std::size_t column = position % 7;
        CalendarCell& cell = cells[position];
        cell.date = date;
        cell.in_month = in_month(date);
        if (!cell.in_month) {
            cell.kind = CalendarCell::Kind::Plain;
        } else if (!inside(date, range)) {
            // Today is marked only outside the range; within it the band's kind takes precedence.
            cell.kind = date == today ? CalendarCell::Kind::Today : CalendarCell::Kind::Plain;
        } else if (date == range->first && date == range->second) {
            // Must be tested before Start and End, since a one-day range satisfies both.
            cell.kind = CalendarCell::Kind::Single;
        } else if (date == range->first) {
            cell.kind = CalendarCell::Kind::Start;
        } else if (date == range->second) {
            cell.kind = CalendarCell::Kind::End;
        } else {
            cell.kind = CalendarCell::Kind::InRange;
        }
        const CivilDate previous = date.add_days(-1), next = date.add_days(1);
        // The band is rounded where it cannot continue: at a week's edge, at the month's edge or
        // at the range's end. For 30 January to 2 February 2024, the cell of 31 January is InRange
        // yet rounded on the right, because 1 February is outside the shown month.
        cell.round_left = column == 0 || !range || !(in_month(previous) && inside(previous, range));
        cell.round_right = column == 6 || !range || !(in_month(next) && inside(next, range));
    }
    return cells;
}

std::optional<CalendarHit> calendar_day_at(float x, float y, std::span<const CalendarOrigin> origins, float cell_width,
                                           float row_height) noexcept {
    // Written as a negated comparison so that NaN is refused along with zero and negative sizes.
    if (!(cell_width > 0.0f) || !(row_height > 0.0f)) return std::nullopt;
    for (std::size_t calendar = 0; calendar < origins.size(); ++calendar) {
        const CalendarOrigin& origin = origins[calendar];
        const float dx = x - origin.x, dy = y - origin.y;
        if (!(dx >= 0.0f && dx <= 7.0f * cell_width && dy >= 0.0f && dy <= 6.0f * row_height)) continue;
        // The far edges count as inside, so the index is capped: with 32 x 28 cells, the corner at
        // dx 224, dy 168 gives column 7 and row 6, capped to 6 and 5, which is cell 41.
        const auto column = std::min<std::size_t>(static_cast<std::size_t>(dx / cell_width), 6);
        const auto row = std::min<std::size_t>(static_cast<std::size_t>(dy / row_height), 5);
        return CalendarHit{calendar, row * 7 + column};
    }
    return std::nullopt;
}

// ---- DateRange

DateRange::DateRange(const CivilDate& today) : shown_(month_of(today).add_months(-1)) {}

// Ends any press, half-made selection or hover preview. anchor_ can keep its old value, since it
// is read only while pressed_ or pending_ is set, and press_day gives it a value before that
// matters.
void DateRange::clear_pointer() noexcept {
    pressed_ = false;
    pending_ = false;
    hovered_.reset();
}

void DateRange::show_end_month(const CivilDate& end) noexcept { shown_ = month_of(end).add_months(-1); }

// Replaces the committed value and the working copy together and drops any selection in progress.
// open_editor passes committed_ itself as `value`, so committed_ must not be cleared before
// `value` has been read.
void DateRange::set_value(const std::optional<SpecRange>& value, const CivilDate& today) {
    committed_ = value;
    start_ = value ? std::optional(value->start) : std::nullopt;
    end_ = value ? std::optional(value->end) : std::nullopt;
    clear_pointer();
    // One end that is not Fixed is enough to make the whole range relative; no value counts as not
    // relative.
    relative_ = value && !(value->start.tag == DateSpec::Tag::Fixed && value->end.tag == DateSpec::Tag::Fixed);
    show_end_month(value ? value->end.resolve(today) : today);
}

// Reloading from committed_ discards working edits left over from an earlier session.
void DateRange::open_editor(const CivilDate& today) {
    editor_open_ = true;
    set_value(committed_, today);
}

// Stores the working pair only when both ends are set; otherwise the committed value stays and the
// result is false. The editor closes and the pointer state is cleared either way.
bool DateRange::commit() {
    bool changed = false;
    if (start_ && end_) {
        const SpecRange working{*start_, *end_};
        if (committed_ != working) {
            committed_ = working;
            changed = true;
        }
    }
    clear_pointer();
    editor_open_ = false;
    return changed;
}

std::string DateRange::value_text(std::span<const RangePreset> presets, const CivilDate& today) const {
    if (!committed_) return {};
    // The first preset equal to the committed specification supplies its label. Fixed dates that
    // merely coincide with a preset's dates today are shown as dates, unlike in matching_preset.
    for (const RangePreset& preset : presets)
        if (preset.value == *committed_) return preset.label;
    return format_date_range(committed_->start.resolve(today), committed_->end.resolve(today));
}

// Gives the dates behind a preset's label. A committed value without a preset yields nothing, as
// value_text already shows its dates.
std::optional<std::string> DateRange::preset_dates_text(std::span<const RangePreset> presets,
                                                        const CivilDate& today) const {
    if (!committed_) return std::nullopt;
    for (const RangePreset& preset : presets)
        if (preset.value == *committed_)
            return format_date_range(preset.value.start.resolve(today), preset.value.end.resolve(today));
    return std::nullopt;
}

// Applies typed text directly to both the committed value and the working copy, without commit().
// Invalid or unchanged text leaves both as they were.
TextApply DateRange::apply_text(std::string_view text, std::span<const RangePreset> presets, const CivilDate& today) {
    const std::string_view trimmed = unicode::trim_ascii(text, " \t");
    if (trimmed.empty()) {
        const bool had = committed_.has_value();
        // Runs even when nothing was committed, so a working range is dropped as well.
        set_value(std::nullopt, today);
        return had ? TextApply::kChanged : TextApply::kUnchanged;
    }
    // Must come before parsing: a relative value whose text is handed back unedited would
    // otherwise risk being replaced by fixed dates.
    if (trimmed == value_text(presets, today)) return TextApply::kUnchanged;
    const auto span = parse_date_range_text(trimmed);
    if (!span) return TextApply::kInvalid;
    set_value(SpecRange{DateSpec::fixed(span->first), DateSpec::fixed(span->second)}, today);
    return TextApply::kChanged;
}

std::optional<DateSpan> DateRange::working_fixed() const noexcept {
    if (!start_ || !end_ || start_->tag != DateSpec::Tag::Fixed || end_->tag != DateSpec::Tag::Fixed)
        return std::nullopt;
    return DateSpan{start_->date, end_->date};
}

std::optional<std::size_t> DateRange::matching_preset(std::span<const RangePreset> presets,
                                                      const CivilDate& today) const {
    if (!start_ || !end_) return std::nullopt;
    const auto fixed = working_fixed();
    for (std::size_t index = 0; index < presets.size(); ++index) {
        const SpecRange& value = presets[index].value;
        if (value.start == *start_ && value.end == *end_) return index;
        // Lets fixed dates match a preset that resolves to the same days, so the answer can change
        // with `today`. Both tests run on one preset before moving on, so the earlier preset wins
        // even if a later one is an exact match.
        if (fixed && value.start.resolve(today) == fixed->first && value.end.resolve(today) == fixed->second)
            return index;
    }
    return std::nullopt;
}

void DateRange::apply_preset(const RangePreset& preset, const CivilDate& today) {
    clear_pointer();
    // In relative mode the specification itself is kept and moves with the day; otherwise its
    // dates are frozen as of `today`.
    if (relative_) {
        start_ = preset.value.start;
        end_ = preset.value.end;
    } else {
        start_ = DateSpec::fixed(preset.value.start.resolve(today));
        end_ = DateSpec::fixed(preset.value.end.resolve(today));
    }
    show_end_month(end_->resolve(today));
}

void DateRange::set_relative(bool on, std::span<const RangePreset> presets, const CivilDate& today) {
    if (on == relative_) return;
    // Set before apply_preset, which reads the flag to choose the form. A working range that
    // matches a preset is thereby converted; without a match only the flag changes.
    relative_ = on;
    if (const auto preset = matching_preset(presets, today)) apply_preset(presets[*preset], today);
}

std::optional<DateSpan> DateRange::resolved(const CivilDate& today) const {
    // While a first day waits for its second, the hovered day previews the range, taking
    // precedence over the stored one-day range.
    if (pending_ && hovered_) return ordered(anchor_, *hovered_);
    if (!start_ || !end_) return std::nullopt;
    return ordered(start_->resolve(today), end_->resolve(today));
}

CalendarCells DateRange::calendar_cells(bool right, const CivilDate& today) const {
    return build_calendar_cells(right ? shown_.add_months(1) : shown_, resolved(today), today);
}

// Starts, completes or adjusts a range. The first press stores a one-day range and waits; the
// second orders the two days, so they can be picked in either order. Pressing an end of a fixed
// range changes no dates yet, but prepares a drag.
DateRange::DayPress DateRange::press_day(const CivilDate& date) {
    pressed_ = true;
    relative_ = false;
    // Checked before the end tests: the waiting range has both ends on the anchor, so a second
    // press on that day would otherwise count as MoveStart rather than complete a single day.
    if (pending_) {
        const DateSpan span = ordered(anchor_, date);
        start_ = DateSpec::fixed(span.first);
        end_ = DateSpec::fixed(span.second);
        pending_ = false;
        return DayPress::Completed;
    }
    if (const auto fixed = working_fixed()) {
        if (date == fixed->first) {
            // The opposite end becomes the anchor. With 10 to 20 January, pressing the 10th
            // anchors the 20th; dragging to the 12th gives 12 to 20, and on to the 25th gives 20
            // to 25.
            anchor_ = fixed->second;
            return DayPress::MoveStart;
        }
        if (date == fixed->second) {
            anchor_ = fixed->first;
            return DayPress::MoveEnd;
        }
    }
    anchor_ = date;
    start_ = end_ = DateSpec::fixed(date);
    pending_ = true;
    return DayPress::NewAnchor;
}

void DateRange::drag_to(const CivilDate& date) {
    if (!pressed_) return;
    const DateSpan span = ordered(anchor_, date);
    start_ = DateSpec::fixed(span.first);
    end_ = DateSpec::fixed(span.second);
    // Leaving the anchor day makes the drag itself the selection, so no second press is awaited. A
    // press without such movement keeps pending_ set, and dragging back to the anchor does not set
    // it again.
    if (date != anchor_) pending_ = false;
}

// ---- DatePicker

void DatePicker::set_value(const std::optional<DateSpec>& value, const CivilDate& today) {
    committed_ = working_ = value;
    relative_ = value && value->tag != DateSpec::Tag::Fixed;
    // Shows the month of the value, or today's when there is none.
    shown_ = month_of(value ? value->resolve(today) : today);
}

void DatePicker::open_editor(const CivilDate& today) {
    editor_open_ = true;
    set_value(committed_, today);
}

// An empty working date does not erase the committed one; the result is then false.
bool DatePicker::commit() {
    bool changed = false;
    if (working_ && committed_ != working_) {
        committed_ = working_;
        changed = true;
    }
    editor_open_ = false;
    return changed;
}

std::string DatePicker::value_text(std::span<const SinglePreset> presets, const CivilDate& today) const {
    if (!committed_) return {};
    for (const SinglePreset& preset : presets)
        if (preset.value == *committed_) return preset.label;
    return format_day_first(committed_->resolve(today));
}

std::optional<std::string> DatePicker::preset_date_text(std::span<const SinglePreset> presets,
                                                        const CivilDate& today) const {
    if (!committed_) return std::nullopt;
    for (const SinglePreset& preset : presets)
        if (preset.value == *committed_) return format_day_first(preset.value.resolve(today));
    return std::nullopt;
}

// Follows the same steps as DateRange::apply_text, with a single day-first date: empty text clears
// both values, and text equal to the current display is left alone before parsing.
TextApply DatePicker::apply_text(std::string_view text, std::span<const SinglePreset> presets,
                                 const CivilDate& today) {
    const std::string_view trimmed = unicode::trim_ascii(text, " \t");
    if (trimmed.empty()) {
        const bool had = committed_.has_value();
        set_value(std::nullopt, today);
        return had ? TextApply::kChanged : TextApply::kUnchanged;
    }
    if (trimmed == value_text(presets, today)) return TextApply::kUnchanged;
    const auto date = parse_slash_date(trimmed);
    if (!date) return TextApply::kInvalid;
    set_value(DateSpec::fixed(*date), today);
    return TextApply::kChanged;
}

std::optional<std::size_t> DatePicker::matching_preset(std::span<const SinglePreset> presets,
                                                       const CivilDate& today) const {
    if (!working_) return std::nullopt;
    for (std::size_t index = 0; index < presets.size(); ++index) {
        if (presets[index].value == *working_) return index;
        // A fixed date also matches a preset that falls on that day today; a relative one needs
        // the same specification.
        if (working_->tag == DateSpec::Tag::Fixed && presets[index].value.resolve(today) == working_->date)
            return index;
    }
    return std::nullopt;
}

void DatePicker::apply_preset(const SinglePreset& preset, const CivilDate& today) {
    working_ = relative_ ? preset.value : DateSpec::fixed(preset.value.resolve(today));
    shown_ = month_of(working_->resolve(today));
}

void DatePicker::set_relative(bool on, std::span<const SinglePreset> presets, const CivilDate& today) {
    if (on == relative_) return;
    // The flag has to change first, because apply_preset uses it to decide between the
    // specification and a fixed date.
    relative_ = on;
    if (const auto preset = matching_preset(presets, today)) apply_preset(presets[*preset], today);
}

// Leaves shown_ alone, so picking a day of a neighbouring month does not turn the page.
void DatePicker::press_day(const CivilDate& date) {
    working_ = DateSpec::fixed(date);
    relative_ = false;
}

CalendarCells DatePicker::calendar_cells(const CivilDate& today) const {
    std::optional<DateSpan> range;
    if (working_) {
        const CivilDate day = working_->resolve(today);
        // A range of one day makes the shared cell builder mark the picked day as Single.
        range = DateSpan{day, day};
    }
    return build_calendar_cells(shown_, range, today);
}

}  // namespace velmar::ui_dates
