#pragma once
// The inspector ("Event") window's content: the payload inspector of the event the hub last asked
// to inspect, with its tabs Raw, Tree, Rendered and Data. It follows the hub shell's inspector
// target and asks for its window when a new event is inspected. Each inspected payload, and each
// "Show changes" comparison, is an ask numbered by the host's generation: its decoding and view
// build run on the attached control pool (inline without one) and land only while the ask is still
// the latest, so a slow first answer never covers a second, and nothing lands after a close. A
// result with data fills the Data tab's data-view pane, whose table work runs on the same pool.
// Frame thread only.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/velmar_client/app/look.hpp"
#include "app/velmar_client/satellite/inspected_model.hpp"
#include "app/velmar_client/shared/pipeline_jobs.hpp"
#include "app/velmar_client/satellite/satellite_frame.hpp"
#include "hub/hub_slot/inspector_host.hpp"

namespace velmar::markdown {
class ShapingFonts;
struct MarkdownStyle;
}
namespace velmar::dataview_pane {
class DataViewPane;
}

namespace velmar::velmar_client {

// The App's palette with its background replaced by the window's body colour: opaque white when
// the palette's theme is light, else its panel colour.
ui_paint::Palette event_window_palette(const ui_paint::Palette& app);

class InspectorWindow final : public SatelliteContent {
public:
    InspectorWindow(hub_slot::HubSlot hub, std::shared_ptr<ui_paint::FontSystem> fonts,
                std::shared_ptr<const ui_paint::IconSource> icons);
    ~InspectorWindow() override;

    hub_slot::InspectorHost& host() { return host_; }
    void attach_pool(std::shared_ptr<ui_shell::WorkerPool> pool);
    // The client's shared look: its font choice is what the table's column fits measure with off
    // the frame thread, its size picks the inspector's hub sizes.
    void set_look_source(std::shared_ptr<const LookCell> look) { look_ = std::move(look); }
    // The client's colours, read at every frame; without a source the window stays light.
    void set_palette_source(std::function<ui_paint::Palette()> palette) { palette_ = std::move(palette); }
    const ui_paint::Theme& theme() const noexcept { return theme_; }
    // The markdown look of the theme and the client's text size and font.
    std::shared_ptr<const markdown::MarkdownStyle> markdown_style() const;

    // Takes the results of finished asks; true when one landed.
    bool pump();
    // Results waiting to land: the asks' and the host's prepared documents.
    std::uint64_t queued_results() const { return (results_->holds() ? 1 : 0) + host_.queued_results(); }
    std::uint64_t ask() const noexcept { return host_.generation(); }
    // The ask whose result is shown; 0 before the first.
    std::uint64_t landed_ask() const noexcept { return landed_ask_; }
    // The pane of the Data tab; none before the first result with data.
    const dataview_pane::DataViewPane* pane() const { return pane_.get(); }
    // While the Data tab shows: the seconds until the view's busy indicator next changes
    // visibly; none while it rests. A window at rest draws no frame to step it otherwise.
    std::optional<double> pulse_wait();
    // The window's inner size a result with data asks for (900 x 620), once.
    std::optional<std::array<float, 2>> take_size_request() { return std::exchange(size_request_, std::nullopt); }
    // What its window is called: "Event" until an event is inspected, then that event's title.
    std::string window_title();

    // ---- SatelliteContent
    void relayout_fonts(const Fonts&) override;
    bool step(FrameRect area, float dt, float scale) override;
    void paint_body(ui_paint::PaintSink& sink, const ui_paint::Rect& host) override;
    void paint_overlay(ui_paint::PaintSink& sink, const ui_paint::Rect& host) override;
    bool pointer_moved(float x, float y) override;
    // The frame's edges (0 to 3), the pane's column divider (4) and drawer divider (5).
    std::optional<std::uint8_t> cursor_kind(float x, float y) override;
    // In its own window the title bar and the edges move and resize that window through the
    // windowing system (`take_drag`); nothing else sees such a press. Drawn inside a host, they
    // move and resize the frame itself.
    void press(float x, float y, bool shift) override;
    std::optional<WindowDrag> take_drag() override { return std::exchange(os_drag_, std::nullopt); }
    // In its own window the frame fills that window, close square, title bar and edges kept.
    void set_windowed() override;
    // On the Data tab's pane: opens the pane's actions menu at the point.
    bool secondary_press(float x, float y) override;
    // A pick of the pane's menu or toolbar is carried out here: the copies are left for the App's
    // clipboard, Refresh reads the event's payload again; the commands this window's view has no
    // use for are said in the log.
    void release(float x, float y, std::uint64_t now_ms) override;
    std::optional<std::string> take_clipboard_text() override { return std::exchange(clipboard_text_, std::nullopt); }
    bool wheel(float x, float y, float delta, bool control, bool shift) override;
    // Escape closes the Data tab's open pop-over, else its menu, and only then the window.
    void pane_key(const PaneKey& key) override;
    void pointer_left() override;
    // The system's close: the window goes without asking.
    bool close_window() override;
    bool take_show_request() override;
    bool take_hide_request() override { return std::exchange(hide_requested_, false); }
    bool content_open() const override { return host_.is_open(); }

private:
    using Results = ui_shell::LatestMailbox<InspectResult>;

    // A new event on the shell: its payload is read for data; a new landed view: its two
    // publications are compared.
    void follow();
    void show_changes(const hub::InspectTarget& target, const PublicationPair& pair);
    // The "[ui] event" line of what the window shows, when it changed.
    void log_shown();
    // The shell's inspected payload read as data again, as the current ask.
    void read_payload();
    // Derives the theme again when the client's colours changed; true then.
    bool follow_palette();
    void run_ask(std::function<InspectResult()> work, std::function<InspectResult()> fallback);
    void adopt(InspectResult result);
    // The close square, Escape and the system's close: every ask under way becomes stale.
    void close();
    // The pane's column fits and re-projections on the pool; true when one landed.
    bool run_table_jobs();
    void route(const dataview_pane::PaneAction& action);
    bool data_shown();
    ui_paint::Rect pane_area();
    // The frame's rectangle below its title bar: where the wheel reaches the views.
    ui_paint::Rect frame_body();

    hub_slot::HubSlot hub_;
    std::shared_ptr<const markdown::ShapingFonts> markdown_fonts_;
    hub_slot::InspectorHost host_;
    ui_frames::FloatWindow frame_ = ui_frames::FloatWindow::new_centered("Event", 560.0f, 460.0f);
    ui_paint::TextBuffer title_{15.0f, 20.0f};
    ui_paint::Rect area_{};
    std::unique_ptr<dataview_pane::DataViewPane> pane_;
    std::shared_ptr<Results> results_ = std::make_shared<Results>();
    std::shared_ptr<FitBox> fits_ = std::make_shared<FitBox>();
    std::shared_ptr<ReprojectionBox> reprojections_ = std::make_shared<ReprojectionBox>();
    std::shared_ptr<const LookCell> look_;
    std::optional<hub::InspectTarget> changes_target_;
    std::uint64_t followed_landings_ = 0;  // the shell's landed count last followed
    std::optional<std::array<float, 2>> size_request_;
    std::optional<WindowDrag> os_drag_;  // a move or resize of its window, for the App to hand on
    std::optional<std::string> clipboard_text_;  // a copy the App puts on the clipboard
    std::uint64_t landed_ask_ = 0;
    std::optional<std::uint64_t> look_stamp_;  // the look's change count last given to the inspector
    std::function<ui_paint::Palette()> palette_;
    std::optional<ui_paint::Palette> palette_seen_;  // what `theme_` was derived from
    ui_paint::Theme theme_ = satellite_theme();
    bool dark_ = false;  // the body colour is dark
    std::string shown_line_;  // the last "[ui] event" line
    bool windowed_ = false;  // it runs in a satellite window of its own
    bool pane_pressed_ = false;
    bool text_pressed_ = false;  // a press in the Raw or Rendered text, whose release ends its selection
    bool show_requested_ = false, hide_requested_ = false;
    bool refreshing_ = false;  // the ask under way reads the shown event again
    std::shared_ptr<ui_shell::WorkerPool> pool_;  // last: its jobs hold the mailbox
};

}  // namespace velmar::velmar_client
