#pragma once
// A calendar date from its numbers, for the dates tests (the numbers are known to be valid).
#include "ui/ui_dates/civil_date.hpp"

namespace velmar::ui_dates::testing_dates {

inline CivilDate ymd(int year, int month, int day) { return *CivilDate::from_ymd(year, month, day); }

}  // namespace velmar::ui_dates::testing_dates
