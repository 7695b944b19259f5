// velmar-replay-server <corpus folder> <port>: serves a captured corpus on 127.0.0.1 for a client
// started with DASH_REPLAY=<folder> and DASH_REPLAY_HTTP=127.0.0.1:<port>.
#include <charconv>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include <unistd.h>

#include "dataview/velmar_dataview/replay/replay_server.hpp"

namespace {
// A signal handler may portably write little more than a volatile sig_atomic_t, so it sets this
// flag and the loop in main does the rest.
volatile std::sig_atomic_t g_stop = 0;
void request_stop(int) { g_stop = 1; }
}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: velmar-replay-server <corpus folder> <port>\n", stderr);
        return 2;
    }
    const std::string_view port_text = argv[2];
    unsigned port = 0;
    const auto [end, error] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
    // from_chars stops at the first character that is not a digit, so for "80x" end falls short
    // and the text is refused; 0 is refused too, as start would take it for any free port.
    if (error != std::errc() || end != port_text.data() + port_text.size() || port == 0 || port > 65535) {
        std::fputs("velmar-replay-server: the port must be 1..65535\n", stderr);
        return 2;
    }
    auto server = velmar::velmar_dataview::ReplayServer::start(argv[1], static_cast<std::uint16_t>(port));
    if (!server) {
        std::fprintf(stderr, "velmar-replay-server: %s\n", server.error().c_str());
        return 1;
    }
    std::fprintf(stderr, "[http-replay] serving %s on 127.0.0.1:%u\n", argv[1], port);
    std::signal(SIGINT, request_stop);
    std::signal(SIGTERM, request_stop);
    while (!g_stop) pause();
    // Returning destroys server, which stops listening and joins its thread.
    return 0;
}
