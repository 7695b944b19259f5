#pragma once
// What the App does with each notice the renderer sends about a window's frame: the kind (the
// notice's tag) and where the window stands (its frame being built inline, a satellite shown or
// not) decide whether the notice acts at once, waits in the held list for the golden step or the
// satellite frames, or is dropped, and what the runner is answered. The decision is a value, so
// the App applies it to its own state and tests read it whole. Frame thread only.
//
//   const NoticeEffects effects = route_render_notice(notice, situation);
//   if (effects.hold) held.push_back(std::move(notice));
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "app/velmar_client/app/window_state.hpp"
#include "app/velmar_client/frame/frame_tail.hpp"
#include "shell/ui_shell_gfx/shell_types.hpp"

namespace velmar::ui_shell_gfx {
struct RenderNotice;
}

namespace velmar::velmar_client {

enum class NoticeTag : std::uint8_t {
    kReport = 0,       // a frame report without a frame-time sample
    kTimedReport = 1,  // with one
    kPresented = 2,
    kPaintRecords = 3,
    kDeckFrame = 4,
    kReadback = 5,  // the golden run's picture
    kReportThird = 6,
    kVisibility = 7,
};

enum class NoticeWindow : std::uint8_t { kUnknown = 0, kDashboard, kSatellite };

// Where the notice's window stands when it arrives.
struct NoticeSituation {
    NoticeWindow window = NoticeWindow::kUnknown;
    bool initialised = false;  // a root driver exists
    bool threaded = false;     // the executor runs on its own thread
    bool current = false;      // the notice is for the window whose frame is being built
    bool record_open = false;  // a dashboard window's frame record is open
    bool report_seen = false;  // that record already saw a frame report
    bool shown = false;        // a satellite window is shown
    // The viewer still has rendering to do: its direct-draw flag, or a backlog.
    bool viewer_direct = false;
    bool viewer_backlog = false;
};

// The answer to the runner: a flag of 2 means "nothing to say" (no presentation, no opinion).
struct NoticeReply {
    std::uint8_t presented = 2;
    std::uint64_t presented_value = 0;
    double presented_time = 0.0;
    std::uint8_t redraw_hint = 0;
    std::uint8_t needs_frame = 2;
    std::uint8_t visibility = 0;
    friend bool operator==(const NoticeReply&, const NoticeReply&) = default;
};

struct NoticeEffects {
    NoticeReply reply;
    bool hold = false;            // appended to the held notices
    bool notice_seen = false;     // on the open frame record
    bool mark_presented = false;  // the record, or the satellite, was presented
    bool clear_sticky = false;    // the window's sticky repaint flag
    bool add_report = false;      // the report's counters go to the viewer's statistics; the record keeps it
    bool set_owed = false;        // the window owes another frame
    bool hud_sample = false;      // the performance HUD samples the report (tag 1 adds its frame time)
    bool paint_records = false;   // the viewer (or the satellite) takes the painted records
    bool satellite_busy = false;
    bool deck_frame = false;      // the deck takes the value and its motion steps
    bool readback = false;        // the golden run's picture is written
    bool store_visibility = false;
    std::vector<std::string_view> marks;
};

NoticeEffects route_render_notice(const ui_shell_gfx::RenderNotice& notice, const NoticeSituation& situation);

// The held notices addressed to `window` and the others, each list in its order.
struct SplitNotices {
    std::vector<ui_shell_gfx::RenderNotice> addressed, others;
};
SplitNotices split_window_notices(std::vector<ui_shell_gfx::RenderNotice> held, std::uint64_t window);

// The held notices addressed to `window` merged into one ledger, in order (none when no notice
// was addressed to it), and the others unchanged.
struct MergedNotices {
    std::optional<RenderLedger> ledger;
    std::vector<ui_shell_gfx::RenderNotice> others;
};
MergedNotices merge_window_notices(std::vector<ui_shell_gfx::RenderNotice> held, std::uint64_t window);

// Writes what the notice taught onto the window's open frame record.
void apply_to_record(const NoticeEffects& effects, const ui_shell_gfx::RenderNotice& notice, FrameRecord& record);

}  // namespace velmar::velmar_client
