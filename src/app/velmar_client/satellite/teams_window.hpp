#pragma once
// The "Teams & people" window's content: the team administration view in a floating frame that
// fills the satellite window, over the access feed it is given (the offline access world on the
// mock arm). A press on the title bar or an edge moves or resizes the window itself; the close
// square hides the window; Escape that the view does not take closes it too. The view's look
// follows the client's size (S, M, L), re-applied at the next frame after a change; a team asked
// for elsewhere is selected at the next frame. Frame thread only.
#include <functional>
#include <memory>
#include <optional>

#include "access/access/pane.hpp"
#include "access/access_pane/photo_shelf.hpp"
#include "access/access_pane/team_admin.hpp"
#include "access/access_pane/team_admin_paint.hpp"
#include "access/principals/directory.hpp"
#include "access/velmar_access/access_mock.hpp"
#include "app/velmar_client/satellite/satellite_frame.hpp"
#include "app/velmar_client/slots/team_slot.hpp"
#include "ui/ui_frames/float_window.hpp"

namespace velmar::velmar_client {

struct LookCell;

class TeamsWindow final : public SatelliteContent {
public:
    static constexpr float kWidth = 900.0f, kHeight = 620.0f;

    // Over the offline access world: the access mock and the demo directory, its first person signed in.
    TeamsWindow(std::shared_ptr<ui_paint::FontSystem> fonts, std::shared_ptr<const ui_paint::IconSource> icons);

    // The settings' "Teams & people…": opens the frame and rebuilds the lists at the next frame.
    void open();
    bool is_open() const noexcept { return open_; }
    // The client's shared look: its size picks the view's look preset.
    void set_look_source(std::shared_ptr<const LookCell> look) { look_source_ = std::move(look); }
    // The client's colours, read at every frame; without a source the window stays light.
    void set_palette_source(std::function<ui_paint::Palette()> palette) { palette_ = std::move(palette); }
    const ui_paint::Theme& theme() const noexcept { return theme_; }
    // The view's look for a size index (0 S, 1 M, 2 L; a larger index counts as L).
    static access_pane::TeamAdminLook look_for_size(std::uint64_t size);
    const access_pane::TeamAdminLook& look() const noexcept { return look_; }
    // A team opened from elsewhere (a share room's team notice): selected in the teams list at
    // the next frame.
    void open_team(access::TeamId team) { pending_teams_.push_back(team); }
    access_pane::TeamAdminView& view() { return view_; }
    // Where the last paint put the view's parts, in window coordinates.
    const access_pane::TeamAdminHits& hits() const { return painter_.hits(); }
    // Reads and changes the App's team slot instead of its own offline world: the App's pump runs
    // the slot, so what the view queues asks for a pump through `wake_pump`.
    // The people the lists and the search name, in place of the demo directory (the live arm's).
    void set_directory(principals::Directory directory) { directory_ = std::move(directory); }
    // The offline world's people take the photo states `people` (the App's) give them, so one
    // whose picture the App holds shows it.
    void take_photo_states(const principals::Directory& people);
    // The photos the last paints drew as initials while they were ready (avatar hash, device
    // pixels); the frame loop hands each to the renderer and says so with `photo_delivered`,
    // and the window shows it at its next frame.
    std::vector<access_pane::PhotoShelf::Ask> take_photo_asks() { return photos_.take_asks(); }
    void photo_delivered(std::uint64_t hash, std::uint32_t pixels) { photos_.delivered(hash, pixels); }
    // The last paint drew initials for a photo that is ready but not yet delivered.
    bool photos_missing() const noexcept { return photos_.missed(); }
    void use_team_slot(RecordHandle<TeamSlotRecord> team, std::function<void()> wake_pump) {
        team_ = std::move(team);
        wake_pump_ = std::move(wake_pump);
    }

    // The focused field's caret, or the New team prompt's, as the frame loop blinks it: a new key
    // whenever focus moves or the text changes (the blink starts lit again); none while nothing
    // takes text, the window is closed or it lost the keyboard, so an idle window asks for no frames.
    std::optional<std::uint64_t> caret_owner() const;
    void show_caret(bool visible) { caret_lit_ = visible; }

    // ---- SatelliteContent
    void relayout_fonts(const Fonts&) override {
        title_.reset();
        painter_.fonts_changed();
    }
    void focus_lost() override;
    bool focus_gained() override;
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
    bool content_open() const override { return open_; }

private:
    std::string placed_line() const;
    ui_paint::Rect content_rect() const;
    // The preset of the look's size when its change count moved; true when it was re-applied.
    bool follow_look();
    void submit_actions();
    void close_frame();

    RecordHandle<TeamSlotRecord> team_;  // the App's, when set
    std::function<void()> wake_pump_;
    velmar_access::AccessMock mock_;
    access::AccessPane pane_;
    principals::Directory directory_;
    access_pane::TeamAdminView view_;
    access_pane::TeamAdminPainter painter_;
    access_pane::TeamAdminPointer pointer_;
    access_pane::PhotoShelf photos_;
    float scale_ = 1.0f;  // device pixels a logical pixel, as the last step was told
    ui_frames::FloatWindow frame_ = ui_frames::FloatWindow::new_fill_closable("Teams & people");
    std::optional<ui_paint::TextBuffer> title_;
    ui_paint::Rect host_{0.0f, 0.0f, kWidth, kHeight};
    std::optional<WindowDrag> drag_;
    std::shared_ptr<const LookCell> look_source_;
    std::function<ui_paint::Palette()> palette_;
    ui_paint::Theme theme_ = satellite_theme();
    std::optional<std::uint64_t> look_stamp_;
    access_pane::TeamAdminLook look_ = access_pane::TeamAdminLook::medium();
    std::vector<access::TeamId> pending_teams_;
    // What the last "[ui] teams" debug line said: a new line only when the painted detail changes.
    std::string shown_line_;
    bool open_ = false, show_requested_ = false, hide_requested_ = false;
    bool keyboard_ = true;   // the window has the keyboard: shown, pressed in or typed into since it lost it
    bool caret_lit_ = true;  // the blink's phase, as the frame loop last told it
};

}  // namespace velmar::velmar_client
