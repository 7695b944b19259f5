#pragma once
// One readable line for a JSON payload, and the name of the data view a payload describes, so
// that a transcript card can show something shorter than the raw document.
#include <optional>
#include <string>
#include <string_view>

#include "base/json/value.hpp"

namespace velmar::hub {

// "(empty)", "(invalid JSON, <n> chars)", or the value's kind, shape and size in one line.
std::string summarize_json_payload(std::string_view text);
// The "name" of the first "dataViewSpecDTO" object, depth first.
std::optional<std::string> find_data_view_name(const json::Value& value);

}  // namespace velmar::hub
