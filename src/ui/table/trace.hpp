#pragma once
// The table's trace switch: with TABLE_TRACE exactly "1" the tables write "[table-trace]" lines
// to standard error and the log file. Read once, at the first call in the process.

namespace velmar::table {

bool table_trace_on();

}  // namespace velmar::table
