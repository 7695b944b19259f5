#include "tests/support/silent_listener.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cassert>
#include <chrono>

namespace velmar::test_support {
namespace {

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

}  // namespace

SilentListener::SilentListener(SilentListenerOptions options) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    // A backlog of 0 holds one finished connection: two of our own fill it for good.
    const bool listening = listener_ >= 0 && ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                           ::listen(listener_, options.fill_queue ? 0 : 16) == 0 &&
                           ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    assert(listening && "a loopback listener on port 0 always opens");
    (void)listening;
    port_ = ntohs(address.sin_port);
    if (!options.fill_queue) return;
    const sockaddr_in target = loopback(port_);
    for (int filler = 0; filler < 4; ++filler) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        (void)::connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof target);
        fillers_.push_back(fd);
    }
    // The kernel finishes the first handshake on its own time; the queue is full once one of
    // ours is connected, so that is what is waited for (bounded, so that a broken kernel ends too).
    std::vector<pollfd> polled;
    for (const int fd : fillers_) polled.push_back({fd, POLLOUT, 0});
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (bool full = false; !full && std::chrono::steady_clock::now() < until;) {
        for (pollfd& entry : polled) entry.revents = 0;
        if (::poll(polled.data(), polled.size(), 50) <= 0) continue;
        for (const pollfd& entry : polled) {
            int error = 0;
            socklen_t size = sizeof error;
            if ((entry.revents & POLLOUT) && ::getsockopt(entry.fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0)
                full = true;
        }
    }
}

SilentListener::~SilentListener() {
    for (const int fd : fillers_) ::close(fd);
    if (listener_ >= 0) ::close(listener_);
}

std::string SilentListener::url(std::string_view scheme, std::string_view path) const {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

}  // namespace velmar::test_support
