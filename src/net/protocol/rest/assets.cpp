/*
 * Builds request bodies directly as text, which fixes the key order. Names and descriptions go
 * through the JSON string writer for quoting and escaping, and layouts through the JSON value
 * writer; only keys and numbers are put in as they are.
 */
#include "net/protocol/rest/assets.hpp"

#include <fmt/core.h>

namespace velmar::protocol {

std::string dashboard_payload_body(const json::Value& layout) {
    std::string body = R"({"payloadType":"DASHBOARD","layout":)";
    json::write(layout, body);
    body.push_back('}');
    return body;
}

std::string create_dashboard_body(std::string_view name, std::string_view description, const json::Value& layout) {
    std::string body = R"({"name":)";
    json::write_string(name, body);
    body.append(R"(,"description":)");
    json::write_string(description, body);
    body.append(R"(,"payload":)");
    // The payload is finished JSON and is nested as an object; writing it as a string would quote
    // it a second time.
    body.append(dashboard_payload_body(layout));
    body.push_back('}');
    return body;
}

std::string save_version_body(std::uint32_t base_version, const json::Value& layout) {
    // Doubled braces are fmt's escape for a literal one, so version 3 starts the body with
    // {"baseVersion":3.
    return fmt::format(R"({{"baseVersion":{},"payload":{}}})", base_version, dashboard_payload_body(layout));
}

std::string capability_save_body(std::uint32_t base_version, const json::Value& payload) {
    return fmt::format(R"({{"baseVersion":{},"payload":{}}})", base_version, json::write(payload));
}

std::string asset_details_body(std::optional<std::string_view> name, std::optional<std::string_view> description) {
    std::string body = "{";
    if (name) {
        body.append(R"("name":)");
        json::write_string(*name, body);
    }
    if (description) {
        // The comma depends on the name being present: a description "x" alone gives
        // {"description":"x"}. An empty name still counts as present and is written as "".
        if (name) body.push_back(',');
        body.append(R"("description":)");
        json::write_string(*description, body);
    }
    body.push_back('}');
    return body;
}

std::string expected_version_body(std::uint32_t version) {
    return fmt::format(R"({{"expectedVersion":{}}})", version);
}

}  // namespace velmar::protocol
