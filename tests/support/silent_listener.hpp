#pragma once
// A TCP listener on 127.0.0.1 that never accepts. While its queue has room the kernel completes
// a connection, so the peer's first bytes (an upgrade request, a TLS hello) go unanswered; with
// the queue filled by connections of its own, a new connection's handshake is never answered.
//
//   SilentListener silent({.fill_queue = true});
//   auto session = AuthSession::spawn(config_for(silent.url("ws")));
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmar::test_support {

struct SilentListenerOptions {
    bool fill_queue = false;
};

class SilentListener {
public:
    explicit SilentListener(SilentListenerOptions options = {});
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    std::uint16_t port() const { return port_; }
    std::string url(std::string_view scheme, std::string_view path = "/ws") const;  // "<scheme>://127.0.0.1:<port><path>"

private:
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::vector<int> fillers_;
};

}  // namespace velmar::test_support
