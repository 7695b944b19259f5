#pragma once
// The "Teams & people" window's content: the team administration view in a floating frame that
// fills the satellite window, over the access feed it is given (the offline access world on the
// mock arm). A press on the title bar or an edge moves or resizes the window itself; the close
// square hides the window; Escape that the view does not take closes it too. Frame thread only.
#include <memory>
#include <optional>

#include "access/access/pane.hpp"
#include "access/access_pane/team_admin.hpp"
#include "access/access_pane/team_admin_paint.hpp"
#include "access/principals/directory.hpp"
#include "access/velmar_access/access_mock.hpp"
#include "app/velmar_client/satellite/satellite_frame.hpp"
#include "ui/ui_frames/float_window.hpp"

namespace velmar::velmar_client {

class TeamsWindow final : public SatelliteContent {
public:
    static constexpr float kWidth = 900.0f, kHeight = 620.0f;

    // Over the offline access world: the access mock and the demo directory, its first person signed in.
    TeamsWindow(std::shared_ptr<ui_paint::FontSystem> fonts, std::shared_ptr<const ui_paint::IconSource> icons);

    // The settings' "Teams & people…": opens the frame and rebuilds the lists at the next frame.
    void open();
    bool is_open() const noexcept { return open_; }
    access_pane::TeamAdminView& view() { return view_; }

    // ---- SatelliteContent
    void relayout_fonts(const Fonts&) override { title_.reset(); }
    bool step(FrameRect area, float dt, float scale) override;
    void paint_body(ui_paint::PaintSink& sink, const ui_paint::Rect& host) override;
    void paint_overlay(ui_paint::PaintSink& sink, const ui_paint::Rect& host) override;
    bool pointer_moved(float x, float y) override;
    std::optional<std::uint8_t> cursor_kind(float x, float y) override;
    void pointer_left() override;
    void press(float x, float y, bool shift) override;
    void release(float x, float y, std::uint64_t now_ms) override;
    bool wheel(float x, float y, float delta, bool control_only, bool shift) override;
    void form_key(const FormKey& key) override;
    std::optional<WindowDrag> take_drag() override { return std::exchange(drag_, std::nullopt); }
    bool take_show_request() override { return std::exchange(show_requested_, false); }
    bool close_window() override;
    bool take_hide_request() override { return std::exchange(hide_requested_, false); }

private:
    ui_paint::Rect content_rect() const;
    void submit_actions();
    void close_frame();

    velmar_access::AccessMock mock_;
    access::AccessPane pane_;
    principals::Directory directory_;
    access_pane::TeamAdminView view_;
    access_pane::TeamAdminPainter painter_;
    access_pane::TeamAdminPointer pointer_;
    ui_frames::FloatWindow frame_ = ui_frames::FloatWindow::new_fill_closable("Teams & people");
    std::optional<ui_paint::TextBuffer> title_;
    ui_paint::Rect host_{0.0f, 0.0f, kWidth, kHeight};
    std::optional<WindowDrag> drag_;
    bool open_ = false, show_requested_ = false, hide_requested_ = false;
};

}  // namespace velmar::velmar_client
