#pragma once
// Text rules that names and search share across the access panes: Unicode white-space trimming
// and full Unicode lower-casing, so that lists sort and match the same way everywhere.
#include "base/unicode.hpp"

namespace velmar::principals {

// They come from base, shared with the widget kit and the data store.
using unicode::compare_lowered;
using unicode::is_white_space;
using unicode::to_lower;
using unicode::trim;

}  // namespace velmar::principals
