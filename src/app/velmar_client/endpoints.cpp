#include "app/velmar_client/endpoints.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>

#include <fmt/core.h>
#include <fmt/format.h>

#include "base/env.hpp"
#include "base/unicode.hpp"
#include "base/utf8.hpp"
#include "dataview/dataview/spec/view_spec.hpp"
#include "net/session/curl_library.hpp"
#include "net/session/url.hpp"

#ifndef VELMAR_PROD_HOST
#define VELMAR_PROD_HOST "prod.velmar.internal"
#endif
#ifndef VELMAR_UAT_HOST
#define VELMAR_UAT_HOST "uat.velmar.internal"
#endif

namespace velmar::velmar_client {

namespace {

std::optional<std::string> usable_override(std::optional<std::string_view> value) {
    if (!value || value->empty() || !utf8::is_valid(*value)) return std::nullopt;
    return std::string(*value);
}

std::optional<std::string_view> env_view(const std::optional<std::string>& value) {
    return value ? std::optional<std::string_view>(*value) : std::nullopt;
}

// A value quoted in a refusal is cut so that a pasted blob does not flood the log.
std::string quoted(std::string_view value) {
    constexpr std::size_t kShown = 120;
    if (value.size() <= kShown) return fmt::format("{:?}", value);
    std::size_t cut = kShown;
    while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) --cut;  // whole characters
    return fmt::format("{:?}... ({} bytes)", value.substr(0, cut), value.size());
}

struct UrlParts {
    std::string scheme;  // lower case
    std::string host;    // lower case, IPv6 brackets removed, IPv4 in dotted decimal
    bool user_info = false;
};

std::string take_part(const session::CurlLibrary& http, CURLU* handle, CURLUPart part) {
    char* text = nullptr;
    if (http.url_get(handle, part, &text, 0) != CURLUE_OK || text == nullptr) return {};
    std::string value(text);
    http.free(text);
    return value;
}

// libcurl's parser, so that the host checked here is the host a transport would connect to.
std::expected<UrlParts, std::string> parse_endpoint(const std::string& url) {
    const auto library = session::curl_library();
    if (!library) return std::unexpected("no URL parser (" + library.error() + ")");
    const session::CurlLibrary& http = **library;
    std::unique_ptr<CURLU, decltype(http.url_cleanup)> handle(http.url(), http.url_cleanup);
    if (!handle) return std::unexpected(std::string("out of memory"));
    if (const CURLUcode code = http.url_set(handle.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME);
        code != CURLUE_OK)
        return std::unexpected(std::string(http.url_strerror(code)));
    UrlParts parts;
    parts.scheme = unicode::ascii_lower(take_part(http, handle.get(), CURLUPART_SCHEME));
    parts.host = unicode::ascii_lower(take_part(http, handle.get(), CURLUPART_HOST));
    if (parts.host.size() >= 2 && parts.host.front() == '[' && parts.host.back() == ']')
        parts.host = parts.host.substr(1, parts.host.size() - 2);
    parts.user_info = !take_part(http, handle.get(), CURLUPART_USER).empty() ||
                      !take_part(http, handle.get(), CURLUPART_PASSWORD).empty();
    return parts;
}

}  // namespace

std::string_view prod_host() { return VELMAR_PROD_HOST; }
std::string_view uat_host() { return VELMAR_UAT_HOST; }

std::string session_endpoint(std::string_view environment, std::optional<std::string_view> chat_url) {
    if (auto url = usable_override(chat_url)) return *url;
    if (environment == "UAT") return fmt::format("wss://{}/chat", uat_host());
    if (environment == "PROD") return fmt::format("wss://{}/chat", prod_host());
    return fmt::format("ws://{}:8081/chat", kLoopbackHost);
}

std::string rest_endpoint(std::string_view environment, std::optional<std::string_view> rest_url) {
    if (auto url = usable_override(rest_url)) return *url;
    if (environment == "UAT") return fmt::format("https://{}", uat_host());
    if (environment == "PROD") return fmt::format("https://{}", prod_host());
    return fmt::format("http://{}:8081", kLoopbackHost);
}

std::optional<std::string> insecure_override(std::string_view variable, std::string_view url) {
    const auto parts = parse_endpoint(std::string(url));
    if (!parts) return fmt::format("{} is not a usable URL ({}): {}", variable, parts.error(), quoted(url));
    // The REST transport speaks HTTP only; the session's socket takes either pair.
    const bool rest = variable == "REST_URL";
    const bool tls = parts->scheme == "https" || (!rest && parts->scheme == "wss");
    const bool clear = parts->scheme == "http" || (!rest && parts->scheme == "ws");
    if (!tls && !clear)
        return fmt::format("{} has the unsupported scheme {:?} ({}): {}", variable, parts->scheme,
                           rest ? "https, or http to the loopback" : "wss, https, or ws and http to the loopback",
                           quoted(url));
    // With user info the host depends on the parser (some read ws://a\@127.0.0.1 as host a), so
    // such a value never counts as the loopback.
    if (tls) return std::nullopt;
    // The socket reads the host with its own parser and the REST transport with libcurl's: the
    // value counts as the loopback only when both read the same loopback address, as it stands.
    const auto own = session::parse_url(url);
    if (!parts->user_info && own && unicode::ascii_lower(own->host) == parts->host &&
        session::is_loopback_host(parts->host))
        return std::nullopt;
    return fmt::format("{} must use TLS ({}) unless its host is the loopback: {} would carry the "
                       "sign-in and every bearer token in clear",
                       variable, rest ? "https://" : "wss:// or https://", quoted(url));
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

std::string data_request_key(const dataview::DataViewSpec& spec) {
    std::string text;
    text.reserve(128);
    spec.to_text(text);
    return fmt::format("/data/{:016x}", fnv1a64(text));
}

}  // namespace velmar::velmar_client
