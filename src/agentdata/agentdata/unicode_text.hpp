#pragma once
// The few Unicode steps the data store needs: lower-casing every character and walking a text by
// code points. Invalid UTF-8 bytes pass through as single units.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmar::agentdata {

std::string lower_unicode(std::string_view text);
std::u32string code_points(std::string_view text);
bool is_unicode_space(char32_t c);
// The inverse of code_points (stray bytes come back as themselves).
std::string encode_utf8(std::u32string_view points);

}  // namespace velmar::agentdata
