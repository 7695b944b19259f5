#pragma once
// The loopback backend a whole live client signs in to for its dashboards: the socket signs in
// (registration, no browser) and accepts every subscription; REST answers the dashboard routes
// from a DashboardBackend, the data service's requestData tool with rows made from what the view
// asks (three strategies, a number per column) and its availableTypes tool with the two demo
// types; every other route is a 404. A test may put
// its own answer first (`set_override`) to script a fault.
//
//   DashboardWorld world;
//   world.assets.add_dashboard({.id = 42, .name = "Desk", .owner = DashboardBackend::kMe, .layouts = {doc}});
//   run the client with CHAT_URL=world.socket->url(), REST_URL=world.rest->base_url()
//   world.send_event(asset_event_frame("DASHBOARD", 43));   // on every open connection
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/dashboard_backend.hpp"
#include "tests/support/loopback_backend.hpp"

namespace velmar::test_support {

// The world's socket: signs in without a browser and accepts every subscription.
void world_script(WsBackend& backend, int connection, const std::string& text);
// The rows the data service gives a view: a tool answer holding a tree grouped by the view's first
// row grouping, with the values "Credit", "Macro" and "Rates", each with one number per column.
std::string data_tool_answer(std::string_view request_body);
// An "asset" channel event of another user's change, as the server pushes it.
std::string asset_event_frame(std::string_view asset_type, std::int64_t id, std::string_view verb = "add");
// The name of the view a requestData call asks for; empty for other calls.
std::string requested_view(const HttpSeen& seen);

class DashboardWorld {
public:
    DashboardWorld();
    // TLS on the socket, on REST or on both with `certificate` (which must outlive the world).
    struct Tls {
        const TestCertificate* certificate = nullptr;
        bool socket = true;
        bool rest = true;
    };
    explicit DashboardWorld(Tls tls);
    ~DashboardWorld();

    DashboardBackend assets;
    std::unique_ptr<WsBackend> socket;
    std::unique_ptr<HttpBackend> rest;

    // Answers before the routes; none passes the request on.
    void set_override(DashboardBackend::Override hook);
    // Sends `frame` on every connection accepted so far.
    void send_event(const std::string& frame);
    // The requests seen so far whose target starts with `prefix` (and whose method is `method`,
    // when given).
    std::vector<HttpSeen> seen(std::string_view prefix, std::string_view method = {}) const;

private:
    HttpAnswer serve(const HttpSeen& seen);

    mutable std::mutex lock_;
    DashboardBackend::Override override_;
};

}  // namespace velmar::test_support
