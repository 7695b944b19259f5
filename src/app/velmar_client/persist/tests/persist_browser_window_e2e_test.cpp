// The dashboard browser in its own window, used as a person would in the real client on SDL's
// offscreen driver: B in the main window shows the "Dashboards" window with the mock store's
// rows, its search caret blinking while nothing else moves; a click on a row and on Rename asks
// for the new name in the main window, typed keys and Return rename the dashboard, and the
// window shows the new name; Escape in the window closes the browser and hides its window.
// The preview's raster follows its width: a row's preview is recorded at half size; the window
// made wider and the divider dragged left, the preview is recorded again at the scale it asks for.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <variant>

#include "app/velmar_client/persist/persist_host.hpp"
#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/tests/offscreen_client.hpp"
#include "app/velmar_client/viewer/root_viewer.hpp"
#include "app/velmar_client/windows/root_input.hpp"
#include "dashboard/dashboard_browser/browser.hpp"

using namespace velmar;
using namespace velmar::velmar_client;
using namespace std::chrono_literals;
namespace shell = velmar::ui_shell_gfx;

namespace {

struct BrowserWindowSeen {
    bool created_hidden = false;
    bool shown_on_b = false;
    bool caret_blinked = false;  // at rest, the search's caret went dark and lit again
    std::size_t rows = 0;
    bool question_asked = false;
    bool renamed_row = false;
    bool window_repainted = false;  // the new name reached the window's picture
    bool hidden_on_escape = false;
    bool host_told_closed = false;
    std::string stuck;
};

class BrowserWindowDriver final : public offscreen_client::ForwardingClient {
public:
    BrowserWindowDriver(std::unique_ptr<ClientApp> client, BrowserWindowSeen& seen)
        : ForwardingClient(std::move(client)), seen_(seen), started_(std::chrono::steady_clock::now()) {}

    shell::FrameAnswer frame(shell::WindowId window, std::uint32_t width, std::uint32_t height, float scale, float dt) override {
        shell::FrameAnswer answer = ForwardingClient::frame(window, width, height, scale, dt);
        if (browser_window_ && window == browser_window_ && answer.frame) ++browser_frames_;
        return answer;
    }

private:
    enum class Step { kWaitInit, kWaitShown, kWaitBlink, kWaitQuestion, kWaitRenamed, kWaitRepaint, kWaitHidden, kDone };

    static bool lists(const dashboard_browser::Browser& browser, std::string_view name) {
        return std::any_of(browser.rows().begin(), browser.rows().end(),
                           [&](const dashboard_browser::BrowserRow& row) { return row.name == name; });
    }

    void drive() override {
        if (done_ || !client_->initialised()) return;
        if (std::chrono::steady_clock::now() - started_ > 110s) {
            seen_.stuck = "step " + std::to_string(static_cast<int>(step_));
            done_ = true;
            return;
        }
        App& app = client_->app();
        auto& record = satellites_of(app)[0];
        const dashboard_browser::Browser* browser = client_->root_input() ? client_->root_input()->browser() : nullptr;
        if (!browser || windows_of(app).empty()) return;
        const auto root = static_cast<std::uint32_t>(windows_of(app).front().window_id);
        auto* host = dynamic_cast<PersistHost*>(persist_host_of(app).get());
        ++beats_;
        switch (step_) {
        case Step::kWaitInit:
            if (!record || record->window_id == 0 || !host || host->is_busy()) return;
            seen_.created_hidden = !record->shown;
            browser_window_ = static_cast<shell::WindowId>(record->window_id);
            offscreen_client::push_key_tap(root, SDLK_b);
            step_ = Step::kWaitShown;
            return;
        case Step::kWaitShown:
            if (!record->shown || browser_frames_ == 0 || browser->rows().empty() || browser->animating()) return;
            seen_.shown_on_b = true;
            seen_.rows = browser->rows().size();
            step_ = Step::kWaitBlink;
            return;
        case Step::kWaitBlink:
            // Nothing moves in the window, yet the focused search's caret blinks.
            if (browser->blink_phase() >= dashboard_browser::kBlinkOn) dark_seen_ = true;
            if (!dark_seen_ || browser->blink_phase() >= dashboard_browser::kBlinkOn) return;
            seen_.caret_blinked = true;
            // "FX Desk" leads the user's own rows; Rename sits in the window's bottom bar.
            offscreen_client::push_left_click(browser_window_, 100, 166);
            offscreen_client::push_left_click(browser_window_, 592, 537);
            step_ = Step::kWaitQuestion;
            return;
        case Step::kWaitQuestion:
            if (!host->open_dialog()) return;
            seen_.question_asked = true;
            // The question stands in the browser's window, which asked it: the keys go there.
            for (int press = 0; press < 7; ++press) offscreen_client::push_key_tap(browser_window_, SDLK_BACKSPACE);  // "FX Desk"
            offscreen_client::push_text(browser_window_, "Macro");
            offscreen_client::push_key_tap(browser_window_, SDLK_RETURN);
            step_ = Step::kWaitRenamed;
            return;
        case Step::kWaitRenamed:
            if (!lists(*browser, "Macro")) return;
            seen_.renamed_row = !lists(*browser, "FX Desk");
            frames_at_rename_ = browser_frames_;
            step_ = Step::kWaitRepaint;
            return;
        case Step::kWaitRepaint:
            if (browser_frames_ == frames_at_rename_) return;
            seen_.window_repainted = true;
            offscreen_client::push_key_tap(browser_window_, SDLK_ESCAPE);
            beats_ = 0;
            step_ = Step::kWaitHidden;
            return;
        case Step::kWaitHidden:
            if (record->shown || browser->is_open()) {
                // A first Escape may only dismiss what the browser had open.
                if (beats_ % 20 == 0) offscreen_client::push_key_tap(browser_window_, SDLK_ESCAPE);
                return;
            }
            seen_.hidden_on_escape = true;
            seen_.host_told_closed = !host->browser_open();
            step_ = Step::kDone;
            done_ = true;
            return;
        case Step::kDone: return;
        }
    }

    BrowserWindowSeen& seen_;
    std::chrono::steady_clock::time_point started_;
    Step step_ = Step::kWaitInit;
    shell::WindowId browser_window_ = 0;
    int browser_frames_ = 0, frames_at_rename_ = 0;
    int beats_ = 0;
    bool dark_seen_ = false;
};

}  // namespace

TEST(PersistBrowserWindowEndToEnd, OpensRenamesAndClosesInItsOwnWindow) {
    BrowserWindowSeen seen;
    const auto ran = offscreen_client::run_offscreen_client(
        "browser window e2e", 1200, 760, "velmar-browser-window-e2e-", true,
        [&](std::unique_ptr<ClientApp> client) { return std::make_unique<BrowserWindowDriver>(std::move(client), seen); });
    ASSERT_TRUE(ran) << ran.error();
    ASSERT_TRUE(seen.stuck.empty()) << "stuck at " << seen.stuck;
    EXPECT_TRUE(seen.created_hidden);
    EXPECT_TRUE(seen.shown_on_b);
    EXPECT_EQ(seen.rows, 4u);  // what the mock user may read
    EXPECT_TRUE(seen.caret_blinked);
    EXPECT_TRUE(seen.question_asked);
    EXPECT_TRUE(seen.renamed_row);
    EXPECT_TRUE(seen.window_repainted);
    EXPECT_TRUE(seen.hidden_on_escape);
    EXPECT_TRUE(seen.host_told_closed);
}

namespace {

struct PreviewSeen {
    float first_scale = 0.0f;  // the scale the first record was made at
    float wide_scale = 0.0f;   // the scale after the preview was widened
    bool recorded_again = false;
    std::string stuck;
};

class PreviewScaleDriver final : public offscreen_client::ForwardingClient {
public:
    PreviewScaleDriver(std::unique_ptr<ClientApp> client, PreviewSeen& seen)
        : ForwardingClient(std::move(client)), seen_(seen), started_(std::chrono::steady_clock::now()) {}

private:
    enum class Step { kWaitInit, kWaitShown, kWaitRecorded, kWaitWide, kWaitRescaled, kDone };

    // The ghost slot of the preview the browser shows, once recorded and not owing a new record.
    static const dashboard_view::GhostRecord* recorded(const dashboard_view::Stage& stage,
                                                      const dashboard_browser::Browser& browser) {
        const dashboard_browser::BrowserRow* row = browser.selected_row();
        const auto* ready = row ? std::get_if<dashboard_browser::PreviewReady>(&row->preview) : nullptr;
        if (!ready) return nullptr;
        for (const dashboard_view::GhostPanel& ghost : stage.ghost_panels())
            if (ghost.record && ghost.record->dashboard == ready->key && ghost.record->planned && !ghost.record->stale)
                return &*ghost.record;
        return nullptr;
    }

    void drive() override {
        if (done_ || !client_->initialised()) return;
        if (std::chrono::steady_clock::now() - started_ > 110s) {
            seen_.stuck = "step " + std::to_string(static_cast<int>(step_));
            done_ = true;
            return;
        }
        App& app = client_->app();
        auto& record = satellites_of(app)[0];
        const dashboard_browser::Browser* browser = client_->root_input() ? client_->root_input()->browser() : nullptr;
        if (!browser || windows_of(app).empty()) return;
        auto* viewer = dynamic_cast<RootViewer*>(windows_of(app).front().viewer.get());
        auto* host = dynamic_cast<PersistHost*>(persist_host_of(app).get());
        if (!viewer || !host) return;
        const dashboard_view::Stage& stage = viewer->stage();
        const auto root = static_cast<std::uint32_t>(windows_of(app).front().window_id);
        switch (step_) {
        case Step::kWaitInit:
            if (!record || record->window_id == 0 || host->is_busy()) return;
            browser_window_ = static_cast<std::uint32_t>(record->window_id);
            offscreen_client::push_key_tap(root, SDLK_b);
            step_ = Step::kWaitShown;
            return;
        case Step::kWaitShown:
            if (!record->shown || browser->rows().empty() || browser->animating()) return;
            offscreen_client::push_left_click(browser_window_, 100, 166);  // the first row, "FX Desk"
            step_ = Step::kWaitRecorded;
            return;
        case Step::kWaitRecorded: {
            const dashboard_view::GhostRecord* ghost = recorded(stage, *browser);
            if (!ghost || stage.preview_pending()) return;
            seen_.first_scale = stage.preview_scale;
            first_job_ = ghost->job;
            SDL_SetWindowSize(SDL_GetWindowFromID(browser_window_), 1500, 900);
            step_ = Step::kWaitWide;
            return;
        }
        case Step::kWaitWide: {
            const std::optional<dashboard_browser::Rect>& panel = browser->preview_panel();
            if (!panel || panel->x + panel->width < 1400.0f) return;
            // The divider's grab area starts at the preview's edge; dragged left, the preview takes the room.
            const int x = static_cast<int>(panel->x) + 3, y = static_cast<int>(panel->y + 60.0f);
            offscreen_client::push_motion(browser_window_, x, y);
            offscreen_client::push_left_button(browser_window_, true, x, y);
            for (int step = 1; step <= 8; ++step) offscreen_client::push_motion(browser_window_, x - step * 100, y);
            offscreen_client::push_left_button(browser_window_, false, x - 800, y);
            step_ = Step::kWaitRescaled;
            return;
        }
        case Step::kWaitRescaled: {
            const dashboard_view::GhostRecord* ghost = recorded(stage, *browser);
            if (stage.preview_scale <= seen_.first_scale || !ghost || ghost->job == first_job_) return;
            seen_.wide_scale = stage.preview_scale;
            seen_.recorded_again = true;
            step_ = Step::kDone;
            done_ = true;
            return;
        }
        case Step::kDone: return;
        }
    }

    PreviewSeen& seen_;
    std::chrono::steady_clock::time_point started_;
    Step step_ = Step::kWaitInit;
    std::uint32_t browser_window_ = 0;
    std::uint64_t first_job_ = 0;
};

}  // namespace

TEST(BrowserPreviewEndToEnd, AWiderPreviewIsRecordedAgainAtTheScaleItsWidthAsksFor) {
    PreviewSeen seen;
    const auto ran = offscreen_client::run_offscreen_client(
        "browser preview e2e", 1200, 760, "velmar-browser-preview-e2e-", true,
        [&](std::unique_ptr<ClientApp> client) { return std::make_unique<PreviewScaleDriver>(std::move(client), seen); });
    ASSERT_TRUE(ran) << ran.error();
    ASSERT_TRUE(seen.stuck.empty()) << "stuck at " << seen.stuck;
    EXPECT_EQ(seen.first_scale, 0.5f) << "a preview of about 300 pixels records at half size";
    // About 1100 pixels of preview at scale 1: ceil(1100 / 1536 x 8) eighths.
    EXPECT_GE(seen.wide_scale, 0.625f);
    EXPECT_TRUE(seen.recorded_again);
}
