#pragma once
// The few Unicode steps the data store needs: lower-casing every character and walking a text by
// code points. Invalid UTF-8 bytes pass through as single units. White space and trimming are
// base/unicode.hpp's.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmar::agentdata {

// Each code point mapped on its own (simple case mapping: U+0130 becomes "i", a capital sigma
// always "σ"), so a LIKE pattern and its text lower-case alike; unicode::to_lower is the full one.
std::string lower_unicode(std::string_view text);
std::u32string code_points(std::string_view text);

}  // namespace velmar::agentdata
