// Leaving the Studio in the real client while a published card waits for its subscription: the
// switch itself forgets the card and says so, before any pump runs, and coming back to the Studio
// does not bring it back.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/velmar_client/cards/card_host.hpp"
#include "app/velmar_client/deck/deck.hpp"
#include "app/velmar_client/frame/studio_handover.hpp"
#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/tests/offscreen_client.hpp"
#include "app/velmar_client/windows/request_pump.hpp"

namespace velmar::velmar_client {
namespace {

using namespace std::chrono_literals;

constexpr const char* kForgotten =
    "[wire] the promotion's origin is forgotten: the Studio was left before a subscription was created";
constexpr const char* kPublished = "[wire] publish as feed: 'Card' on Dashboard -> the Wire section's New Subscription, seeded";

struct LeaveRun {
    std::vector<std::string> lines;
    std::optional<std::uint64_t> studio;
    bool published = false;
    std::size_t forgotten_at_leave = 0;  // forget lines written by the switch itself, no pump between
    std::size_t forgotten_after_return = 0;
};

// Files a card's Publish on the root window's card host, waits for the pump to send the deck to
// the Studio, then leaves through the window's section pick and comes straight back.
class LeaveDriver final : public offscreen_client::ForwardingClient {
public:
    LeaveDriver(std::unique_ptr<ClientApp> client, LeaveRun& run)
        : ForwardingClient(std::move(client)), run_(run), started_(std::chrono::steady_clock::now()) {}

private:
    std::size_t forgotten() const { return static_cast<std::size_t>(std::ranges::count(run_.lines, std::string(kForgotten))); }

    void drive() override {
        if (done_ || !client_->initialised()) return;
        if (std::chrono::steady_clock::now() - started_ > 110s) {
            done_ = true;
            return;
        }
        App& app = client_->app();
        if (!filed_) {
            filed_ = true;
            say_of(app) = [this](std::string_view line) { run_.lines.emplace_back(line); };
            run_.studio = studio_section(app);
            auto* cards = windows_of(app).empty() ? nullptr : dynamic_cast<DvHost*>(windows_of(app).front().hosted.get());
            if (!cards || !run_.studio) {
                done_ = true;
                return;
            }
            cards->accept_outcome({.kind = DialogOutcome::Kind::kPublish, .publish = PendingPublish{"t-1", 424242, "Card", {}}});
            return;
        }
        run_.published = std::ranges::count(run_.lines, std::string(kPublished)) > 0;
        if (!run_.published) return;
        const RequestPumpActions actions = client_pump_actions(app, [] {});
        // The switch may still wait for its snapshot: calling it back is leaving too.
        actions.window.go_to_section(0, 0, "input");
        run_.forgotten_at_leave = forgotten();
        actions.window.go_to_section(0, *run_.studio, "input");
        actions.window.go_to_section(0, 0, "input");
        run_.forgotten_after_return = forgotten();
        done_ = true;
    }

    LeaveRun& run_;
    std::chrono::steady_clock::time_point started_;
    bool filed_ = false;
};

TEST(LeavingTheStudio, ForgetsThePendingPromotionAtTheSwitch) {
    LeaveRun run;
    const auto ran = offscreen_client::run_offscreen_client(
        "leave studio", 800, 500, "velmar-leave-studio-", true,
        [&](std::unique_ptr<ClientApp> client) { return std::make_unique<LeaveDriver>(std::move(client), run); });
    ASSERT_TRUE(ran) << ran.error();
    ASSERT_TRUE(run.studio) << "the root deck holds the Studio";
    ASSERT_TRUE(run.published);
    EXPECT_EQ(run.forgotten_at_leave, 1u) << "written by the switch, not at a later pump";
    EXPECT_EQ(run.forgotten_after_return, 1u) << "back in the Studio and out again, nothing waits any more";
}

}  // namespace
}  // namespace velmar::velmar_client
