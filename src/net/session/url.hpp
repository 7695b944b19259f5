#pragma once
// The few URL pieces the transport needs: scheme, host, port and the request target.
#include <sys/socket.h>

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace velmar::session {

// The client's user agent, the same on the socket upgrade and on every REST request.
inline constexpr std::string_view kUserAgent = "velmar-client/0.1 (Velmar desktop client)";

struct Url {
    std::string scheme;  // lower case
    std::string host;    // without the brackets of an IPv6 literal
    std::uint16_t port = 0;
    std::string target;  // path and query, "/" when the URL has none
    bool tls() const { return scheme == "wss" || scheme == "https"; }
};

// Accepts ws, wss, http and https URLs with a host; the text is the reason for a refusal.
std::expected<Url, std::string> parse_url(std::string_view text);
// "localhost" (in any case), an address of 127.0.0.0/8 in plain dotted decimal, and ::1. Any
// other text is a name a resolver could map anywhere. A clear-text connection to "localhost"
// still connects only to the loopback addresses it resolves to (`is_loopback_address`).
bool is_loopback_host(std::string_view host);
bool is_loopback_address(const sockaddr* address);

}  // namespace velmar::session
