#pragma once
// Lines for the person at the terminal, beside the records of the log facade (base/log.hpp): a
// line goes to standard error as it stands, whatever level the log filter sets, and to the
// log file in the file's layout, so that the file holds everything standard error showed.
//
//   log::line("velmar_client::persist", "[persist] world persisted for desk.head");
#include <ostream>
#include <string_view>

namespace velmar::log {

void line(std::string_view target, std::string_view text);
// A stream for code that writes its lines to a std::ostream: each finished line goes out as
// `line` sends it. One stream a thread and target, so lines of two threads never interleave.
std::ostream& line_stream(std::string_view target);
// Writes what the logger holds; for a process about to end without unwinding.
void flush();

}  // namespace velmar::log
