#include "app/velmar_client/endpoints.hpp"

#include <cstdint>

#include <fmt/core.h>

#include "base/env.hpp"

#ifndef VELMAR_PROD_HOST
#define VELMAR_PROD_HOST "prod.velmar.internal"
#endif
#ifndef VELMAR_UAT_HOST
#define VELMAR_UAT_HOST "uat.velmar.internal"
#endif

namespace velmar::protocol_client {

namespace {

bool valid_utf8(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || at + length > text.size()) return false;
        std::uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t next = 1; next < length; ++next) {
            const auto byte = static_cast<unsigned char>(text[at + next]);
            if ((byte & 0xC0) != 0x80) return false;
            code = (code << 6) | (byte & 0x3F);
        }
        constexpr std::uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kMinimum[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        at += length;
    }
    return true;
}

std::optional<std::string> usable_override(std::optional<std::string_view> value) {
    if (!value || value->empty() || !valid_utf8(*value)) return std::nullopt;
    return std::string(*value);
}

std::optional<std::string_view> env_view(const std::optional<std::string>& value) {
    return value ? std::optional<std::string_view>(*value) : std::nullopt;
}

// The host part of a URL: after "scheme://", before the port, path or query; brackets of an
// IPv6 literal removed.
std::string_view url_host(std::string_view url) {
    const auto scheme = url.find("://");
    std::string_view rest = scheme == std::string_view::npos ? url : url.substr(scheme + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const auto at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
    if (rest.starts_with('[')) return rest.substr(1, rest.find(']') - 1);
    return rest.substr(0, rest.find(':'));
}

bool is_loopback(std::string_view host) {
    if (host == "localhost" || host == "::1") return true;
    return host.starts_with("127.") && host.find_first_not_of("0123456789.") == std::string_view::npos;
}

}  // namespace

std::string_view prod_host() { return VELMAR_PROD_HOST; }
std::string_view uat_host() { return VELMAR_UAT_HOST; }

std::string session_endpoint_from(std::string_view environment, std::optional<std::string_view> chat_url) {
    if (auto url = usable_override(chat_url)) return *url;
    if (environment == "UAT") return fmt::format("wss://{}/chat", uat_host());
    if (environment == "PROD") return fmt::format("wss://{}/chat", prod_host());
    return fmt::format("ws://{}:8081/chat", kLoopbackHost);
}

std::string rest_endpoint_from(std::string_view environment, std::optional<std::string_view> rest_url) {
    if (auto url = usable_override(rest_url)) return *url;
    if (environment == "UAT") return fmt::format("https://{}", uat_host());
    if (environment == "PROD") return fmt::format("https://{}", prod_host());
    return fmt::format("http://{}:8081", kLoopbackHost);
}

std::string session_endpoint(std::string_view environment) {
    return session_endpoint_from(environment, env_view(env::get("CHAT_URL")));
}

std::string rest_endpoint(std::string_view environment) {
    return rest_endpoint_from(environment, env_view(env::get("REST_URL")));
}

std::optional<std::string> insecure_override(std::string_view variable, std::string_view url) {
    const bool clear = url.starts_with("ws://") || url.starts_with("http://");
    const bool tls = url.starts_with("wss://") || url.starts_with("https://");
    if (tls || (clear && is_loopback(url_host(url)))) return std::nullopt;
    return fmt::format("{} must use TLS (wss:// or https://) unless its host is the loopback: {:?} would carry the "
                       "sign-in and every bearer token in clear",
                       variable, url);
}

std::expected<void, std::string> check_endpoint_overrides() {
    for (const char* variable : {"CHAT_URL", "REST_URL"}) {
        const auto value = env::get(variable);
        const auto url = usable_override(env_view(value));
        if (!url) continue;
        if (auto refusal = insecure_override(variable, *url)) return std::unexpected(*refusal);
    }
    return {};
}

std::uint64_t fnv1a64(std::string_view bytes) noexcept {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::string data_request_key(std::optional<std::string_view> compact_json) {
    return fmt::format("/data/{:016x}", fnv1a64(compact_json.value_or(std::string_view{})));
}

}  // namespace velmar::protocol_client
