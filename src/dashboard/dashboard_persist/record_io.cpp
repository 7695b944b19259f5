/*
 * Reports a repeated key before read_field reads its value, and writes kept members in the map's
 * order, each value indented to its place.
 */
#include "dashboard/dashboard_persist/record_io.hpp"

namespace velmar::dashboard_persist {

json::Result<void> once(json::Reader& in, bool& seen, std::string_view key) {
    if (seen) return std::unexpected(in.error(json::duplicate_field_message(key)));
    seen = true;
    return {};
}

void write_extra(PrettyWriter& out, const JsonMap& extra) {
    for (const auto& [key, value] : extra) {
        out.key(key);
        out.value(value);
    }
}

}  // namespace velmar::dashboard_persist
