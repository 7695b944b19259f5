/*
 * Keeps the answer in a function static, which C++ initialises once even across threads.
 */
#include "ui/table/trace.hpp"

#include "base/env.hpp"

namespace velmar::table {

bool table_trace_on() {
    static const bool on = env::equals("TABLE_TRACE", "1");
    return on;
}

}  // namespace velmar::table
