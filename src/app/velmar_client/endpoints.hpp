#pragma once
// The backend's two addresses (the socket session and the REST base) from the environment name
// the App settled at start-up and the CHAT_URL / REST_URL overrides, and the key that labels the
// REST work of one data request.
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace velmar::dataview {
struct DataViewSpec;
}

namespace velmar::velmar_client {

// Built-in hosts of the two named environments; set at configure time (VELMAR_PROD_HOST,
// VELMAR_UAT_HOST). Other names use the loopback host on port 8081.
std::string_view prod_host();
std::string_view uat_host();
inline constexpr std::string_view kLoopbackHost = "localhost";

// Built afresh at each call from the environment name and the CHAT_URL / REST_URL override as
// the App reads it (absent when unset): a set, non-empty, valid UTF-8 override wins verbatim;
// otherwise "PROD", "UAT" (exact) or the local default.
std::string session_endpoint(std::string_view environment, std::optional<std::string_view> chat_url);
std::string rest_endpoint(std::string_view environment, std::optional<std::string_view> rest_url);

// An override that would carry the sign-in and bearer tokens in clear (ws:// or http://) to a
// host other than the loopback is refused, as is one that does not parse as a URL or names
// another scheme: the text to stop start-up with, the value in it cut to a readable length.
std::optional<std::string> insecure_override(std::string_view variable, std::string_view url);
std::expected<void, std::string> check_endpoint_overrides();

// "/data/" and the 64-bit FNV-1a of the specification's compact JSON as 16 hex digits.
std::string data_request_key(const dataview::DataViewSpec& spec);
std::uint64_t fnv1a64(std::string_view bytes) noexcept;

}  // namespace velmar::velmar_client
