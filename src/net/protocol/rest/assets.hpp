#pragma once
// The JSON bodies of the asset requests: create a dashboard, save a version, rename an asset and
// call its latest-version operation. Bodies cannot fail.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/value.hpp"

namespace velmar::protocol {

// Bodies, compact JSON with keys in this order.
std::string dashboard_payload_body(const json::Value& layout);  // {"payloadType":"DASHBOARD","layout":..}
// POST /api/asset: {"name":..,"description":..,"payload":<dashboard payload>}
std::string create_dashboard_body(std::string_view name, std::string_view description, const json::Value& layout);
// POST /api/asset/<id>/save-version: {"baseVersion":..,"payload":<dashboard payload>}
std::string save_version_body(std::uint32_t base_version, const json::Value& layout);
// POST /api/asset/<id>/save-version for capabilities: the payload written unchanged.
std::string capability_save_body(std::uint32_t base_version, const json::Value& payload);
// PUT /api/asset/<id>: only the keys given; neither gives {}.
std::string asset_details_body(std::optional<std::string_view> name, std::optional<std::string_view> description);
// POST /api/asset/<id>/latest-version: {"expectedVersion":..}
std::string expected_version_body(std::uint32_t version);

}  // namespace velmar::protocol
