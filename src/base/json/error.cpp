/*
 * Renders an Error for display, adding its position only when line is nonzero.
 */
#include <fmt/format.h>

#include "base/json/value.hpp"

namespace velmar::json {

std::string Error::text() const {
    if (line == 0) return message;
    return fmt::format("{} at line {} column {}", message, line, column);
}

}  // namespace velmar::json
