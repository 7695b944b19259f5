#pragma once
// The colour a record shows as a whole, for a panel drawn too small to show any of its detail.
#include <array>

#include "dashboard/dashboard/records/retained.hpp"

namespace velmar::dashboard {

// The colour a record shows as a whole (linear): its background with each rect, rect op and
// glyph laid over it by the share of the content it covers, a glyph as a quarter of its em
// square. What a panel a few pixels tall can show of its record.
std::array<float, 3> record_tone(const Retained& record);

}  // namespace velmar::dashboard
