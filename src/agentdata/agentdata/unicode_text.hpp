#pragma once
// Walking a text by code points for LIKE matching; invalid UTF-8 bytes pass through as single
// units. Lower-casing (unicode::to_lower_simple), white space and trimming are base/unicode.hpp's.
#include <string>
#include <string_view>

namespace velmar::agentdata {

std::u32string code_points(std::string_view text);

}  // namespace velmar::agentdata
