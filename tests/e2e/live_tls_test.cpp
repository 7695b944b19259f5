// The real client against the loopback backend over TLS with a certificate authority the test
// makes: with VELMAR_CA_FILE (or the platform's SSL_CERT_FILE) naming it, the socket signs in
// and REST loads the dashboards; without, each transport refuses the backend it does not trust.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "dashboard/dashboard_persist/mock_store.hpp"
#include "tests/e2e/live_client.hpp"
#include "tests/support/dashboard_world.hpp"
#include "tests/support/fixtures.hpp"
#include "tests/support/test_cert.hpp"

namespace velmar::e2e {
namespace {

namespace dp = dashboard_persist;
using namespace std::chrono_literals;
using test_support::DashboardBackend;

constexpr std::int64_t kDesk = 401;
constexpr std::string_view kPayload = "/api/asset-payload?payloadURI=uri-401-1";

struct TlsRun {
    test_support::TempDir home;
    test_support::TestCertificate certificate = test_support::make_test_certificate(home.path());
};

std::map<std::string, std::optional<std::string>> env_for(const test_support::DashboardWorld& world) {
    // Neither of the platform's variables leaks in from the test's own environment.
    return {{"CHAT_URL", world.socket->url()}, {"REST_URL", world.rest->base_url()}, {"SSL_CERT_FILE", std::nullopt},
            {"SSL_CERT_DIR", std::nullopt}, {"VELMAR_CA_FILE", std::nullopt}};
}

void seed(test_support::DashboardWorld& world) {
    const std::string layout = dp::seed_corpus().store().docs.front().versions.front().doc.to_json_pretty();
    world.assets.add_dashboard({.id = kDesk, .name = "Desk", .owner = DashboardBackend::kMe, .layouts = {layout}});
}

// One setting, read alike by both transports: the socket signs in and REST loads the dashboard.
TEST(LiveTls, ThePrivateAuthorityIsTrustedByTheSocketAndRestAlike) {
    const char* kSettings[] = {"VELMAR_CA_FILE", "SSL_CERT_FILE"};
    for (const char* setting : kSettings) {
        SCOPED_TRACE(setting);
        TlsRun run;
        test_support::DashboardWorld world({.certificate = &run.certificate});
        seed(world);
        ASSERT_TRUE(world.socket->url().starts_with("wss://"));
        ASSERT_TRUE(world.rest->base_url().starts_with("https://"));
        auto env = env_for(world);
        env[setting] = run.certificate.certificate_file.string();
        LiveClient client(run.home.path(), env);
        EXPECT_TRUE(client.wait_for(std::string(setting) + " " + run.certificate.certificate_file.string()))
            << "the line naming the store in use\n" << client.err();
        EXPECT_TRUE(client.wait_for("[persist] first run for ana@example.com: opening")) << client.err();
        EXPECT_TRUE(test_support::wait_until([&] { return !world.seen(std::string(kPayload)).empty(); }, 90s))
            << client.err();
        EXPECT_FALSE(client.said("certificate verify failed")) << client.err();
        EXPECT_FALSE(client.said("SSL certificate problem")) << client.err();
        EXPECT_EQ(client.close(), 0) << client.err();
    }
}

// Without it, each transport refuses the backend: the socket never upgrades, and REST (behind a
// socket in clear to the loopback, which signs in) sends no request.
TEST(LiveTls, WithoutTheSettingEachTransportRefusesTheBackend) {
    {
        SCOPED_TRACE("the socket");
        TlsRun run;
        test_support::DashboardWorld world({.certificate = &run.certificate, .socket = true, .rest = false});
        seed(world);
        LiveClient client(run.home.path(), env_for(world));
        EXPECT_TRUE(client.wait_for("certificate verify failed")) << client.err();
        EXPECT_EQ(world.socket->accepted(), 0);
        EXPECT_FALSE(client.said("[persist] first run for ana@example.com")) << client.err();
        EXPECT_EQ(client.close(), 0) << client.err();
    }
    {
        SCOPED_TRACE("REST");
        TlsRun run;
        test_support::DashboardWorld world({.certificate = &run.certificate, .socket = false, .rest = true});
        seed(world);
        LiveClient client(run.home.path(), env_for(world));
        EXPECT_TRUE(client.wait_for("SSL certificate problem")) << client.err();
        EXPECT_GE(world.socket->accepted(), 1) << "the socket in clear signs in";
        EXPECT_EQ(world.rest->request_count(), 0u) << "a request reached a backend the client does not trust";
        EXPECT_EQ(client.close(), 0) << client.err();
    }
}

// A named authority that cannot be used refuses start-up with the reason, rather than fail every
// connection later.
TEST(LiveTls, AnUnusableAuthorityFileRefusesStartUp) {
    TlsRun run;
    test_support::DashboardWorld world({.certificate = &run.certificate});
    const std::filesystem::path missing = run.home.path() / "missing.pem";
    const std::filesystem::path not_pem = run.home.path() / "not.pem";
    std::ofstream(not_pem) << "not a certificate\n";
    const std::pair<std::filesystem::path, std::string> kCases[] = {
        {missing, "No such file or directory"},
        {not_pem, "holds no PEM certificate"},
    };
    for (const auto& [file, reason] : kCases) {
        SCOPED_TRACE(file.string());
        auto env = env_for(world);
        env["VELMAR_CA_FILE"] = file.string();
        LiveClient client(run.home.path(), env);
        EXPECT_EQ(client.wait_exit(60s), 1) << client.err();
        EXPECT_TRUE(client.said("[app] VELMAR_CA_FILE=" + file.string() + ": " + reason + " -- refusing to start"))
            << client.err();
    }
    EXPECT_EQ(world.socket->accepted(), 0);
}

}  // namespace
}  // namespace velmar::e2e
