#pragma once
// A text written the way diagnostic lines quote it: in double quotes, with backslash escapes for
// the quote, the backslash, line feed, carriage return and tab.
//
//   line += "Some(" + quoted(lane) + ")";   // Some("tab-7")
#include <string>
#include <string_view>

namespace velmar {

std::string quoted(std::string_view text);

}  // namespace velmar
