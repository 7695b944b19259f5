#pragma once
// Text rules that names and search share across the access panes: Unicode white-space trimming
// and full Unicode lower-casing, so that lists sort and match the same way everywhere.
#include <string>
#include <string_view>

#include "base/unicode.hpp"

namespace velmar::principals {

// White space and trimming come from base, shared with the data store.
using unicode::is_white_space;
using unicode::trim;

// The complete Unicode lower-case mapping of `text`: one-to-many mappings (U+0130) and the final
// sigma rule included. Bytes that are not valid UTF-8 are copied unchanged.
std::string to_lower(std::string_view text);

// Byte-wise comparison of the lower-cased texts (a prefix sorts first).
int compare_lowered(std::string_view a, std::string_view b);

}  // namespace velmar::principals
