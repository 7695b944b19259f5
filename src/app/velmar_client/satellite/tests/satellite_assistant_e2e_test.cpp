// The assistant panels in the real client on SDL's offscreen driver: both windows are created
// hidden at start-up; opening Platform AI and reviewing an agent in the Agent Creator shows each
// in its own window, which then sends the renderer a picture. The client's tab kinds include the
// hub's "hub.v1".
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "app/velmar_client/satellite/assistant_window.hpp"
#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/tests/offscreen_client.hpp"

using namespace velmar;
using namespace velmar::velmar_client;
using namespace std::chrono_literals;
namespace shell = velmar::ui_shell_gfx;

namespace {

struct AssistantRunSeen {
    bool created_hidden = false;
    bool hub_kind = false;
    bool both_shown = false;
    int platform_sent = 0, creator_sent = 0;
    std::string stuck;
};

class AssistantWindowsDriver final : public offscreen_client::ForwardingClient {
public:
    AssistantWindowsDriver(std::unique_ptr<ClientApp> client, AssistantRunSeen& seen)
        : ForwardingClient(std::move(client)), seen_(seen), started_(std::chrono::steady_clock::now()) {}

    shell::FrameAnswer frame(shell::WindowId window, std::uint32_t width, std::uint32_t height, float scale, float dt) override {
        shell::FrameAnswer answer = ForwardingClient::frame(window, width, height, scale, dt);
        if (answer.frame && window != 0 && window == platform_window_) ++seen_.platform_sent;
        if (answer.frame && window != 0 && window == creator_window_) ++seen_.creator_sent;
        return answer;
    }

private:
    void drive() override {
        if (done_ || !client_->initialised()) return;
        if (std::chrono::steady_clock::now() - started_ > 110s) {
            seen_.stuck = opened_ ? "waiting for both pictures" : "waiting for the windows";
            done_ = true;
            return;
        }
        App& app = client_->app();
        auto& platform = satellites_of(app)[1];
        auto& creator = satellites_of(app)[2];
        if (!opened_) {
            if (!platform || !creator || platform->window_id == 0 || creator->window_id == 0) return;
            seen_.created_hidden = !platform->shown && !creator->shown;
            const auto kinds = client_->kinds().entries();
            seen_.hub_kind = std::ranges::any_of(kinds, [](const tabpane::PaneKind& kind) { return kind.type_id == "hub.v1"; });
            platform_window_ = static_cast<shell::WindowId>(platform->window_id);
            creator_window_ = static_cast<shell::WindowId>(creator->window_id);
            tool_panes_of(app)[1]->open_panel(1000);
            if (auto* panel = dynamic_cast<AssistantWindow*>(tool_panes_of(app)[2].get()))
                panel->review("agents/desk-watch", "Desk watch", 1000);
            opened_ = true;
            return;
        }
        // Redraws keep the offscreen loop asking both windows for frames.
        for (auto* record : {&platform, &creator})
            if (*record && (*record)->shown) (*record)->redraw.emplace_back("input");
        seen_.both_shown = platform->shown && creator->shown;
        if (seen_.both_shown && seen_.platform_sent > 0 && seen_.creator_sent > 0) done_ = true;
    }

    AssistantRunSeen& seen_;
    std::chrono::steady_clock::time_point started_;
    bool opened_ = false;
    shell::WindowId platform_window_ = 0, creator_window_ = 0;
};

}  // namespace

TEST(AssistantWindowsEndToEnd, BothPanelsOpenInTheirOwnWindows) {
    AssistantRunSeen seen;
    const auto ran = offscreen_client::run_offscreen_client(
        "assistant windows e2e", 800, 500, "velmar-assistant-e2e-", true,
        [&](std::unique_ptr<ClientApp> client) { return std::make_unique<AssistantWindowsDriver>(std::move(client), seen); });
    ASSERT_TRUE(ran) << ran.error();
    ASSERT_TRUE(seen.stuck.empty()) << "stuck " << seen.stuck;
    EXPECT_TRUE(seen.created_hidden);
    EXPECT_TRUE(seen.hub_kind);
    EXPECT_TRUE(seen.both_shown);
    EXPECT_GT(seen.platform_sent, 0);
    EXPECT_GT(seen.creator_sent, 0);
}
