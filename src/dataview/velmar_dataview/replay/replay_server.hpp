#pragma once
// The replay server behind an HTTP replay: serves a captured corpus on 127.0.0.1 under the paths
// the HTTP replay arm sends ("/discovery/<kind>-<hash>", "/data/<hash>"), each answered with the
// tool-reply envelope holding the captured document, or 404 when nothing was captured there. A
// corpus whose "data" or "discovery" folder is a link out of it does not start.
//
//   auto server = ReplayServer::start(folder, 0);      // 0: any free port
//   HttpReplayArm arm(pool_on(fmt::format("http://127.0.0.1:{}", server->port())));
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>

namespace velmar::velmar_dataview {

class ReplayServer {
public:
    static std::expected<std::unique_ptr<ReplayServer>, std::string> start(std::filesystem::path corpus,
                                                                           std::uint16_t port);
    ~ReplayServer();
    std::uint16_t port() const;

    struct Impl;

private:
    explicit ReplayServer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace velmar::velmar_dataview
