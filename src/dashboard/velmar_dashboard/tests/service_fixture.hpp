/*
 * Drives a live service in step with the test: a frame hands session events to the service, pumps
 * it and gathers the store replies. The waiting helpers repeat frames until a condition holds, and
 * replies are then looked up by job id and type. Both backends run in process, so a test sets
 * their content first and starts operations afterwards.
 */
#pragma once
// A dashboard service signed in over the loopback socket, its REST calls answered by the
// dashboard routes of the loopback backend. `frame()` is one client pump.
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/json/value.hpp"
#include "dashboard/velmar_dashboard/service.hpp"
#include "tests/support/dashboard_backend.hpp"
#include "tests/support/fixtures.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/loopback_backend.hpp"

namespace velmar::velmar_dashboard::testing_service {

using dashboard_persist::StoreReply;
using test_support::DashboardBackend;
using test_support::HttpSeen;
using test_support::WsBackend;

inline std::string member_text(const json::Value& message, std::string_view key) {
    const json::Value* value = message.find(key);
    return value && value->is_string() ? std::string(*value->as_string()) : std::string();
}

// Signs in and accepts every subscription.
inline void accepting_script(WsBackend& backend, int connection, const std::string& text) {
    // The sign-in script sees the message first, so the handshake is answered before the
    // subscription check returns early on other messages.
    test_support::sign_in_script({.redirect_empty = false})(backend, connection, text);
    auto message = json::parse(text);
    if (!message || member_text(*message, "clientOriginatingMessageTypeId") != "NewSubscriptionRequestDTO") return;
    std::string reply = R"({"serverOriginatingMessageTypeId":"NewSubscriptionResponseDTO","correlationId":)";
    json::write_string(member_text(*message, "correlationId"), reply);
    backend.send_text(connection, reply + R"(,"responseType":"Accept"})");
}

class ServiceFixture : public ::testing::Test {
protected:
    ServiceFixture() {
        // The script is in place before the session is spawned, so its first message already finds
        // an answer.
        socket->set_on_text(accepting_script);
        auto config = session::AuthConfig::from_env(socket->url(), "UAT");
        EXPECT_TRUE(config);
        config->browser_opener = [](const std::string&) {};
        auth.emplace(session::AuthSession::spawn(std::move(*config)));
        session::RestConfig rest_config;
        rest_config.base = http->base_url();
        service.emplace(auth->share(), std::make_shared<session::RestPool>(session::RestPool::start_ungated(rest_config)));
    }

    void frame() {
        for (session::SessionEvent& event : auth->take_inbound()) {
            // Read before the move below, which may leave the event empty. The flag latches and
            // stays true for the rest of the test.
            signed_in = signed_in || std::holds_alternative<session::SessionAuthenticated>(event.value);
            service->ingest(std::move(event));
        }
        service->pump();
        // Replies pile up in arrival order until `settle()` clears them, so a job may be awaited
        // after its reply has come.
        for (StoreReply& reply : service->take_store_replies()) replies.push_back(std::move(reply));
    }
    bool run_until(const std::function<bool()>& done) {
        return test_support::wait_until([&] {
            frame();
            // Checked after a frame, so the condition sees what that frame brought in.
            return done();
        });
    }
    // Signed in and the world fetched after it: no refetch comes later to add change notices.
    void settle() {
        EXPECT_TRUE(run_until([&] { return signed_in && service->machine().world_state() == WorldState::kReady; }));
        replies.clear();
    }
    template <class T>
    std::optional<T> reply_for(dashboard_persist::JobId job) const {
        // Type and job must both match. The reply is copied out and stays in the list.
        for (const StoreReply& reply : replies)
            if (const T* found = std::get_if<T>(&reply); found && found->job == job) return *found;
        return std::nullopt;
    }
    template <class T>
    T await(dashboard_persist::JobId job) {
        EXPECT_TRUE(run_until([&] { return reply_for<T>(job).has_value(); })) << "no reply for job " << job;
        // After a timeout the failure is already recorded, and a default `T` lets the test run on.
        return reply_for<T>(job).value_or(T{});
    }
    std::vector<std::string> changed_ids() const {
        std::vector<std::string> ids;
        for (const StoreReply& reply : replies)
            if (const auto* changed = std::get_if<dashboard_persist::ChangedReply>(&reply)) ids.push_back(changed->id);
        return ids;
    }
    std::size_t requests_to(std::string_view method, std::string_view target) const {
        std::size_t count = 0;
        // The target must match in full; the comparison adds 0 or 1.
        for (const HttpSeen& seen : http->requests()) count += seen.method == method && seen.target == target;
        return count;
    }

    // Declaration order matters. The environment is set before the constructor body reads it, and
    // `assets` exists before the HTTP handler that serves from it. Destruction runs backwards, so
    // the service and session go before their backends.
    test_support::TempDir data;
    test_support::ScopedEnv xdg{"XDG_DATA_HOME", data.path().string()};
    test_support::ScopedEnv impersonate{"IMPERSONATE", std::nullopt};
    test_support::LogCapture log;
    DashboardBackend assets;
    std::unique_ptr<WsBackend> socket = WsBackend::start();
    std::unique_ptr<test_support::HttpBackend> http =
        test_support::HttpBackend::start([this](const HttpSeen& seen) { return assets.serve(seen); });
    std::optional<session::AuthSession> auth;
    std::optional<DashboardService> service;
    std::vector<StoreReply> replies;
    bool signed_in = false;
};

}  // namespace velmar::velmar_dashboard::testing_service
