#pragma once
// Conversion between a definition document and the legacy layout, the shape in which the backend
// stores a dashboard's layout (the shape of an older client of the same backend). Reading gives the
// document and the data views' personal settings that the legacy shape keeps beside the shared
// ones; writing drops what the older shape cannot hold. Every loss is a warning with a fixed text
// under "velmar_dashboard::legacy_layout"; a shape the document cannot hold fails the read.
//
//   auto read = legacy_read_layout(stored_layout);
//   if (!read) return fail(read.error().message);
//   json::Value stored = legacy_write_layout(read->doc, "Desk");
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "base/json/value.hpp"
#include "dashboard/dashboard_persist/doc.hpp"

namespace velmar::velmar_dashboard {

struct LegacyLayoutError {
    enum class Kind : std::uint8_t { kFormat, kUnsupportedLayout };
    Kind kind = Kind::kFormat;
    std::string message;  // names the offending node by its path ("child/left/tabs[2]: ...")
    friend bool operator==(const LegacyLayoutError&, const LegacyLayoutError&) = default;
};

struct LegacyRead {
    dashboard_persist::DefinitionDoc doc;
    dashboard_persist::JsonMap foreign_personal;  // instance id to a data view's personal settings
};

std::expected<LegacyRead, LegacyLayoutError> legacy_read_layout(const json::Value& layout);
// An object: "name", then "child" when the document has a root, then "componentProperties".
json::Value legacy_write_layout(const dashboard_persist::DefinitionDoc& doc, std::string_view name);

// "dataview.v1" <-> "Data View"; every other text is its own image.
std::string legacy_type_of(std::string_view type_id);
std::string v1_type_of(std::string_view legacy_type);

}  // namespace velmar::velmar_dashboard
