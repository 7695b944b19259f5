#pragma once
// One CSV field as spreadsheets read it: quoted, with inner quotes doubled, only when it holds a
// comma, a quote or a line break.
#include <string>
#include <string_view>

namespace velmar::csv {

std::string field(std::string_view text);

}  // namespace velmar::csv
