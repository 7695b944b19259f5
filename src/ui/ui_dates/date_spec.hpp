#pragma once
// One end of a date property: the current day, a fixed date, or an amount of time before the
// current day, with its saved text form ("today", "20240131", "P1Y2M3D"), and the named presets
// the pickers offer. The current day always comes from the caller.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/ui_dates/civil_date.hpp"

namespace velmar::ui_dates {

struct ParsedSpec;

struct DateSpec {
    enum class Tag : std::uint8_t { Today = 0, Fixed = 1, Relative = 2 };
    Tag tag = Tag::Today;
    CivilDate date{};                                  // Fixed only
    std::int32_t years = 0, months = 0, days = 0;      // Relative only: amounts before the day

    static DateSpec today() noexcept { return {}; }
    static DateSpec fixed(CivilDate date) noexcept { return {Tag::Fixed, date, 0, 0, 0}; }
    static DateSpec relative(std::int32_t years, std::int32_t months, std::int32_t days) noexcept {
        return {Tag::Relative, {}, years, months, days};
    }

    // Compared variant by variant: only the fields of the variant count.
    bool operator==(const DateSpec& other) const noexcept;
    CivilDate resolve(const CivilDate& today) const noexcept;
    std::string to_text() const;
    // The saved or typed form, trimmed: empty is absent; "today", eight digits YYYYMMDD, or a
    // relative "P" text (parse_relative_spec); anything else does not read.
    static ParsedSpec parse(std::string_view text);
};

// What a typed or saved text says: absent (empty), a spec, or nothing readable.
enum class SpecText : std::uint8_t { kAbsent, kSpec, kInvalid };
struct ParsedSpec {
    SpecText kind = SpecText::kInvalid;
    DateSpec spec{};
};
// "P7D", "p2w3d", "-P1M": components in the order Y, M, W, D, each at most once.
std::optional<DateSpec> parse_relative_spec(std::string_view text) noexcept;

struct SpecRange {
    DateSpec start, end;
    bool operator==(const SpecRange&) const = default;
};
using DateSpan = std::pair<CivilDate, CivilDate>;  // start <= end

struct RangePreset {
    std::string label;
    SpecRange value;
};
struct SinglePreset {
    std::string label;
    DateSpec value;
};
// Rebuilt from the current day whenever needed: the "to date" presets hold fixed first days.
std::vector<RangePreset> range_presets(const CivilDate& today);
std::vector<SinglePreset> single_presets(const CivilDate& today);

// "DD/MM/YYYY", or "DD/MM/YYYY - DD/MM/YYYY" for two different days.
std::string format_day_first(const CivilDate& date);
std::string format_date_range(const CivilDate& start, const CivilDate& end);
// One or two day-first dates split at "-", in either order.
std::optional<DateSpan> parse_date_range_text(std::string_view text) noexcept;

}  // namespace velmar::ui_dates
