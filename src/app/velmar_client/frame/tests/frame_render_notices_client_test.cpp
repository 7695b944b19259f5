// The running client hands each of the renderer's notices to the window it names: a frame report
// joins the main viewer's statistics whether it comes while that window's frame is built or
// between frames (then with the window's next frame), the frame tail settles the window's record,
// and a tool window's presentation and visibility reach that tool window's record.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/tests/offscreen_client.hpp"
#include "app/velmar_client/viewer/root_viewer.hpp"
#include "shell/ui_shell/perf.hpp"

namespace velmar::velmar_client {
namespace {

using namespace std::chrono_literals;
namespace shell = ui_shell_gfx;

shell::RenderNotice report(std::uint64_t window, std::uint8_t tag, std::uint32_t late) {
    shell::RenderNotice notice;
    notice.window = window;
    notice.tag = tag;
    notice.visible = true;
    notice.late = late;
    notice.frame_ms = 4.0f;
    return notice;
}

struct NoticesSeen {
    bool timed_out = false;
    int step_at_timeout = 0;
    bool inline_sent = false, between_sent = false;
    std::uint64_t late = 0, reports = 0;
    bool tool_found = false, tool_presented = false, tool_answered = false;
    std::uint8_t tool_visibility = 0;
    bool settled_updated = true, tail_stamped = false;
    std::uint64_t tail_spans = 0;  // "frame.tail" spans opened by one root frame tail
};

class NoticesDriver final : public offscreen_client::ForwardingClient {
public:
    NoticesDriver(std::unique_ptr<ClientApp> client, NoticesSeen& seen)
        : ForwardingClient(std::move(client)), seen_(seen), started_(std::chrono::steady_clock::now()) {}

    shell::NoticeAnswer frame_main(shell::WindowId window, const shell::RenderNotice& notice) override {
        // A report of the main window that arrives with its own frame's notices.
        if (!seen_.inline_sent && viewer() && window == root_id()) {
            seen_.inline_sent = true;
            client_->frame_main(window, report(window, 6, 3));
        }
        return client_->frame_main(window, notice);
    }

    void frame_tail(shell::WindowId window, std::uint8_t mode) override {
        if (tail_timed_ || !viewer() || window != root_id()) return client_->frame_tail(window, mode);
        // One root tail, timed on its own: its request step is the tail's one span.
        tail_timed_ = true;
        ui_shell::perf_set_recording(true);
        ui_shell::perf_take_spans();
        client_->frame_tail(window, mode);
        for (const ui_shell::PerfSpanTotal& span : ui_shell::perf_take_spans())
            if (span.name == "frame.tail") seen_.tail_spans += span.samples;
        ui_shell::perf_set_recording(false);
    }

private:
    std::uint64_t root_id() { return windows_of(client_->app()).front().window_id; }
    RootViewer* viewer() {
        if (!client_->initialised() || windows_of(client_->app()).empty()) return nullptr;
        return dynamic_cast<RootViewer*>(windows_of(client_->app()).front().viewer.get());
    }

    void drive() override {
        if (done_ || out_of_time(seen_, 0, started_, 60s)) return;
        RootViewer* main = viewer();
        if (!main || !seen_.inline_sent) return;
        App& app = client_->app();
        if (!seen_.between_sent) {
            // Between frames: held until the main window's next frame.
            seen_.between_sent = true;
            client_->frame_main(root_id(), report(root_id(), 1, 5));
            windows_of(app).front().redraw.emplace_back("damage");
        }
        if (!seen_.tool_found)
            for (auto& record : satellites_of(app)) {
                if (!record || record->window_id == 0) continue;
                seen_.tool_found = true;
                shell::RenderNotice shown = report(record->window_id, 7, 0);
                client_->frame_main(record->window_id, shown);
                seen_.tool_visibility = record->frame.visibility;
                shell::RenderNotice presented = report(record->window_id, 2, 0);
                presented.presented = true;
                seen_.tool_answered = client_->frame_main(record->window_id, presented).present != shell::PresentState::kNone;
                seen_.tool_presented = record->frame.presented;
                break;
            }
        seen_.late = main->render_statistics().late;
        seen_.reports = main->render_statistics().reports;
        const DeckFrameState& frame = windows_of(app).front().state.frame;
        seen_.tail_stamped = seen_.tail_stamped || frame.last_tail.has_value();
        if (seen_.late >= 8 && seen_.tool_found && !frame.owed) {
            // Settled: the tail cleared the updated flag, so the next update owes nothing before it.
            seen_.settled_updated = frame.updated;
            done_ = true;
        }
    }

    NoticesSeen& seen_;
    std::chrono::steady_clock::time_point started_;
    bool tail_timed_ = false;
};

TEST(RenderNoticesClient, EachNoticeReachesTheWindowItNames) {
    NoticesSeen seen;
    const auto ran = offscreen_client::run_offscreen_client(
        "render notices", 640, 400, "velmar-render-notices-", true,
        [&](std::unique_ptr<ClientApp> client) { return std::make_unique<NoticesDriver>(std::move(client), seen); });
    ASSERT_TRUE(ran) << ran.error();
    ASSERT_FALSE(seen.timed_out) << "late=" << seen.late << " tool=" << seen.tool_found;
    EXPECT_GE(seen.late, 8u) << "both reports' late frames join the main viewer's statistics";
    EXPECT_GE(seen.reports, 2u);
    EXPECT_TRUE(seen.tail_stamped) << "a presented or handed-over frame stamps the window's last tail";
    EXPECT_FALSE(seen.settled_updated);
    EXPECT_EQ(seen.tail_spans, 1u) << "a dashboard window's frame tail is timed once";
    ASSERT_TRUE(seen.tool_found) << "the client queues its tool windows at start";
    EXPECT_EQ(seen.tool_visibility, 1) << "a tool window's visibility reaches its record";
    EXPECT_TRUE(seen.tool_presented);
    EXPECT_TRUE(seen.tool_answered) << "the runner hears of the tool window's presentation";
}

}  // namespace
}  // namespace velmar::velmar_client
