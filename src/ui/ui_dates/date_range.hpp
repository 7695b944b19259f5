#pragma once
// State behind the two date pickers of the data-view configuration: `DateRange` (start and end)
// and `DatePicker` (one date). Edits go to a working copy that becomes the committed value only
// through commit(); every operation that needs the current day takes it from the owner.
//   DateRange range(today);
//   range.open_editor(today);
//   range.apply_preset(range_presets(today)[4], today);   // "Last 30 days"
//   if (range.commit()) save(range.committed());
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ui/ui_dates/civil_date.hpp"
#include "ui/ui_dates/date_spec.hpp"

namespace velmar::ui_dates {

struct CalendarCell {
    enum class Kind : std::uint8_t { Plain = 0, Today = 1, InRange = 2, Start = 3, End = 4, Single = 5 };
    CivilDate date{};
    Kind kind = Kind::Plain;
    bool in_month = false;
    bool round_left = false, round_right = false;  // ends of the range band in this cell
};
using CalendarCells = std::array<CalendarCell, 42>;

// Cells of the month grid of `shown` (any day of it) with the range band of `range`.
CalendarCells build_calendar_cells(const CivilDate& shown, const std::optional<DateSpan>& range, const CivilDate& today);

struct CalendarOrigin {
    float x = 0.0f, y = 0.0f;
};
struct CalendarHit {
    std::size_t calendar = 0;
    std::size_t cell = 0;  // row x 7 + column
};
// The first calendar whose 7 x 6 day area (edges included) holds the point.
std::optional<CalendarHit> calendar_day_at(float x, float y, std::span<const CalendarOrigin> origins, float cell_width,
                                           float row_height) noexcept;

enum class TextApply : std::uint8_t { kUnchanged, kChanged, kInvalid };

class DateRange {
public:
    // Outcome of a press on a calendar day.
    enum class DayPress : std::uint8_t { NewAnchor = 0, MoveStart = 1, MoveEnd = 2, Completed = 3 };

    explicit DateRange(const CivilDate& today);

    void set_value(const std::optional<SpecRange>& value, const CivilDate& today);
    void open_editor(const CivilDate& today);
    bool commit();  // true when the committed value changed
    void close_editor() { editor_open_ = false; clear_pointer(); }
    // The calendar's Reset: the working value goes, the committed one stays until Apply.
    void clear_working() noexcept {
        start_.reset();
        end_.reset();
        clear_pointer();
    }

    std::string value_text(std::span<const RangePreset> presets, const CivilDate& today) const;
    std::optional<std::string> preset_dates_text(std::span<const RangePreset> presets, const CivilDate& today) const;
    TextApply apply_text(std::string_view text, std::span<const RangePreset> presets, const CivilDate& today);

    std::optional<std::size_t> matching_preset(std::span<const RangePreset> presets, const CivilDate& today) const;
    void apply_preset(const RangePreset& preset, const CivilDate& today);
    void set_relative(bool on, std::span<const RangePreset> presets, const CivilDate& today);
    void shift_months(std::int64_t months) { shown_ = shown_.add_months(months); }

    std::optional<DateSpan> resolved(const CivilDate& today) const;
    CalendarCells calendar_cells(bool right, const CivilDate& today) const;

    DayPress press_day(const CivilDate& date);
    void drag_to(const CivilDate& date);
    void set_hovered(std::optional<CivilDate> day) { hovered_ = day; }
    void release() { pressed_ = false; }

    const std::optional<SpecRange>& committed() const noexcept { return committed_; }
    const std::optional<DateSpec>& working_start() const noexcept { return start_; }
    const std::optional<DateSpec>& working_end() const noexcept { return end_; }
    CivilDate shown_month() const noexcept { return shown_; }  // left calendar, day 1
    bool relative() const noexcept { return relative_; }
    bool editor_open() const noexcept { return editor_open_; }
    bool anchor_pending() const noexcept { return pending_; }

private:
    void clear_pointer() noexcept;
    void show_end_month(const CivilDate& end) noexcept;
    std::optional<DateSpan> working_fixed() const noexcept;

    std::optional<SpecRange> committed_;
    std::optional<DateSpec> start_, end_;
    CivilDate shown_{};
    bool relative_ = false;
    bool editor_open_ = false;
    bool pressed_ = false;
    CivilDate anchor_{};
    bool pending_ = false;
    std::optional<CivilDate> hovered_;
};

class DatePicker {
public:
    explicit DatePicker(const CivilDate& today) : shown_{today.year, today.month, 1} {}

    void set_value(const std::optional<DateSpec>& value, const CivilDate& today);
    void open_editor(const CivilDate& today);
    bool commit();
    void close_editor() { editor_open_ = false; }
    void clear_working() noexcept { working_.reset(); }

    std::string value_text(std::span<const SinglePreset> presets, const CivilDate& today) const;
    std::optional<std::string> preset_date_text(std::span<const SinglePreset> presets, const CivilDate& today) const;
    TextApply apply_text(std::string_view text, std::span<const SinglePreset> presets, const CivilDate& today);

    std::optional<std::size_t> matching_preset(std::span<const SinglePreset> presets, const CivilDate& today) const;
    void apply_preset(const SinglePreset& preset, const CivilDate& today);
    void set_relative(bool on, std::span<const SinglePreset> presets, const CivilDate& today);
    void shift_months(std::int64_t months) { shown_ = shown_.add_months(months); }
    // A press on a calendar day picks it as a fixed date.
    void press_day(const CivilDate& date);

    CalendarCells calendar_cells(const CivilDate& today) const;

    const std::optional<DateSpec>& committed() const noexcept { return committed_; }
    const std::optional<DateSpec>& working() const noexcept { return working_; }
    CivilDate shown_month() const noexcept { return shown_; }
    bool relative() const noexcept { return relative_; }

private:
    std::optional<DateSpec> committed_, working_;
    CivilDate shown_{};
    bool relative_ = false;
    bool editor_open_ = false;
};

}  // namespace velmar::ui_dates
