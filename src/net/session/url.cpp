/*
 * Splits an absolute URL into the parts a connection needs and decides whether a host is the local
 * machine. parse_url cuts the text from the left: scheme, then authority, then target, and refuses
 * with a reason at the first part that does not fit. The loopback checks come in two forms, one
 * for the text of a host before it is resolved and one for a socket address after.
 */
#include "net/session/url.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <charconv>

#include "base/unicode.hpp"

namespace velmar::session {

std::expected<Url, std::string> parse_url(std::string_view text) {
    const std::size_t colon = text.find("://");
    if (colon == std::string_view::npos) return std::unexpected(std::string("relative URL without a base"));
    Url url;
    url.scheme = unicode::ascii_lower(text.substr(0, colon));
    std::uint16_t default_port = 0;
    if (url.scheme == "ws" || url.scheme == "http") default_port = 80;
    else if (url.scheme == "wss" || url.scheme == "https") default_port = 443;
    else return std::unexpected("unsupported scheme \"" + url.scheme + "\"");

    std::string_view rest = text.substr(colon + 3);
    // The authority ends at the first of these marks, so a query or fragment may follow the host
    // without a slash. With none of them, npos makes the whole rest the authority.
    const std::size_t path_at = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, path_at);
    std::string_view target = path_at == std::string_view::npos ? std::string_view{} : rest.substr(path_at);
    // A fragment is for the client alone and is not part of an HTTP request target.
    if (const std::size_t hash = target.find('#'); hash != std::string_view::npos) target = target.substr(0, hash);
    // Credentials in the authority would be sent in clear headers; the backend never needs them.
    if (authority.find('@') != std::string_view::npos) return std::unexpected(std::string("user info in URL"));

    std::string_view host = authority;
    std::string_view port_text;
    // An IPv6 literal has colons of its own, so the port is looked for only after the closing
    // bracket: "[::1]:80" gives "::1" and "80".
    if (authority.starts_with('[')) {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::unexpected(std::string("invalid IPv6 address"));
        host = authority.substr(1, close - 1);
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return std::unexpected(std::string("invalid port number"));
            port_text = after.substr(1);
        }
    } else if (const std::size_t port_colon = authority.rfind(':'); port_colon != std::string_view::npos) {
        host = authority.substr(0, port_colon);
        port_text = authority.substr(port_colon + 1);
    }
    if (host.empty()) return std::unexpected(std::string("empty host"));
    url.host = unicode::ascii_lower(host);
    url.port = default_port;
    // No port text, as in "host" or "host:", keeps the scheme's default.
    if (!port_text.empty()) {
        unsigned value = 0;
        const auto [end, ec] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), value);
        // The end check refuses trailing characters such as "80x", and the range check refuses
        // 70000 before the cast could cut it to 16 bits.
        if (ec != std::errc{} || end != port_text.data() + port_text.size() || value > 65535)
            return std::unexpected(std::string("invalid port number"));
        url.port = static_cast<std::uint16_t>(value);
    }
    url.target = target.empty() ? std::string("/") : std::string(target);
    // A request target has to start with a slash, so "?x=1" becomes "/?x=1".
    if (url.target.front() == '?') url.target.insert(url.target.begin(), '/');
    return url;
}

bool is_loopback_host(std::string_view host) {
    if (unicode::ascii_lower(host) == "localhost") return true;
    // inet_pton needs a terminated string, which a string_view does not promise.
    const std::string text(host);
    // inet_pton takes only the plain forms (four decimal parts without leading zeros, or IPv6
    // without a zone), which every resolver reads as the same address: "127.1", "0x7f.0.0.1",
    // "127.0.0.08" or "127.0.0.1." are names to some of them and are looked up.
    if (in_addr v4{}; ::inet_pton(AF_INET, text.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    if (in6_addr v6{}; ::inet_pton(AF_INET6, text.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
    return false;
}

bool is_loopback_address(const sockaddr* address) {
    if (address == nullptr) return false;
    if (address->sa_family == AF_INET)
        return (ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr) >> 24) == 127;
    if (address->sa_family == AF_INET6)
        return IN6_IS_ADDR_LOOPBACK(&reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr);
    return false;
}

}  // namespace velmar::session
