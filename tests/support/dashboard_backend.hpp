#pragma once
// The dashboard side of the loopback backend: an asset server holding dashboards with numbered
// versions and payloads, the signed-in user, the roles with "PUBLIC ACCESS" and the READ grants,
// answering the REST routes the dashboard service calls. Plug it into an HttpBackend:
//
//   DashboardBackend assets;
//   assets.add_dashboard({.id = 42, .name = "Desk", .owner = 7, .layouts = {legacy_layout_json}});
//   auto rest = HttpBackend::start([&](const HttpSeen& seen) { return assets.serve(seen); });
//
// A test may answer a route itself first: `override` returns an answer, or none to pass it on.
// Thread-safe: the HTTP server's thread serves while the test reads and changes the state.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/loopback_backend.hpp"

namespace velmar::test_support {

struct StoredDashboard {
    std::int64_t id = 0;
    std::string name;
    std::string description;
    std::int64_t owner = 0;
    std::vector<std::string> layouts;  // the layout JSON of versions 1, 2, ...
};

class DashboardBackend {
public:
    using Override = std::function<std::optional<HttpAnswer>(const HttpSeen&)>;

    // The answer of "/api/auth/user/id/0"; the default is a full identity for user 7.
    void set_me(std::string body);
    // The role list; the default has "PUBLIC ACCESS" as role 3.
    void set_roles(std::string body);
    void add_dashboard(StoredDashboard dashboard);
    void grant_public(std::int64_t dashboard);
    void grant_me(std::int64_t dashboard);
    void set_override(Override hook);

    HttpAnswer serve(const HttpSeen& seen);

    std::optional<StoredDashboard> dashboard(std::int64_t id) const;
    std::set<std::int64_t> public_grants() const;
    static constexpr std::int64_t kMe = 7;
    static constexpr std::int64_t kPublicRole = 3;

private:
    HttpAnswer serve_locked(const HttpSeen& seen);
    std::string asset_json(const StoredDashboard& dashboard) const;
    static std::string grants_json(const std::set<std::int64_t>& ids);

    mutable std::mutex lock_;
    std::string me_ = R"({"id":7,"email":"ana@example.com","displayName":"Ana Example"})";
    std::string roles_ = R"([{"id":1,"displayName":"Admins"},{"id":3,"displayName":"PUBLIC ACCESS"}])";
    std::map<std::int64_t, StoredDashboard> dashboards_;
    std::map<std::int64_t, std::string> pending_layouts_;  // created, version 1 not yet committed
    std::set<std::int64_t> public_;
    std::set<std::int64_t> mine_;
    std::int64_t next_id_ = 100;
    Override override_;
};

}  // namespace velmar::test_support
