// The live arm's history pages against the loopback backend: one page per channel and session,
// and a failed page asked again on the next follow.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <fmt/format.h>

#include "hub/hub_slot/shell.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/loopback_backend.hpp"
#include "tests/support/fixtures.hpp"

namespace velmar::hub_slot {
namespace {

using namespace std::chrono_literals;

struct LiveHistory : testing::Test {
    std::unique_ptr<test_support::HttpBackend> http = test_support::HttpBackend::start([](const test_support::HttpSeen& seen) {
        if (seen.target.starts_with("/api/channel/c-bad/")) return test_support::HttpAnswer{.status = 500, .body = "down"};
        if (seen.target.starts_with("/api/channel/c-empty/")) return test_support::HttpAnswer{.status = 204};
        return test_support::HttpAnswer{.body = R"({"events":[]})"};
    });
    session::RestPool rest = [this] {
        session::RestConfig config;
        config.base = http->base_url();
        return session::RestPool::start_ungated(config);
    }();
    HubSlot slot = HubSlot::go_live([](const json::Value&) { return false; }, rest);
    test_support::LogCapture log;

    FedShell& fed() { return *slot.shell().fed; }
    // True when the ask sent a request.
    bool ask(const std::string& channel) {
        const std::size_t before = fed().history_fetches.size();
        slot.request_channel_history(channel);
        return fed().history_fetches.size() > before;
    }
    // Pumps until the line is logged (the REST worker answers on its own thread).
    bool pump_until(std::string_view line) {
        return test_support::wait_until([&] {
            slot.pump(0);
            return log.contains(line);
        });
    }
};

TEST_F(LiveHistory, OnePagePerChannelAndSession) {
    EXPECT_TRUE(ask("c-1"));
    EXPECT_FALSE(ask("c-1"));
    ASSERT_TRUE(pump_until("[hub] replayed 0 history events for c-1"));
    EXPECT_FALSE(ask("c-1"));  // still this session's
    EXPECT_EQ(http->request_count(), 1u);
    EXPECT_TRUE(fed().history_fetches.empty());
}

TEST_F(LiveHistory, AFailedPageIsAskedAgain) {
    // Anything but a 200 fails the page; a 204 has no page in it.
    const std::pair<std::string, unsigned> kCases[] = {{"c-bad", 500}, {"c-empty", 204}};
    std::size_t sent = 0;
    for (const auto& [channel, status] : kCases) {
        SCOPED_TRACE(channel);
        EXPECT_TRUE(ask(channel));
        ASSERT_TRUE(pump_until(
            fmt::format("[hub] history replay failed for {}: HTTP {} -- a re-selection retries", channel, status)));
        EXPECT_TRUE(ask(channel));
        sent += 2;
        test_support::wait_until([&] { return http->request_count() >= sent; });
        EXPECT_EQ(http->request_count(), sent);
    }
}

}  // namespace
}  // namespace velmar::hub_slot
