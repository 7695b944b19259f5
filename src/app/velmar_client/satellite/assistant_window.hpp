#pragma once
// An assistant panel ("Platform AI" or "Agent Creator") in a satellite window of its own: the
// panel's frame fills the window, its title bar, "New", status line and hosted hub pane drawn
// into it. Opening the panel (the root window's AI entry, a review request) asks for the window;
// its close button or an Escape the pane does not take hides it. Frame thread only.
//
//   install_assistant_windows(app, fonts, icons);   // slots 1 and 2, with a hub
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/velmar_client/app/look.hpp"
#include "app/velmar_client/satellite/satellite_frame.hpp"
#include "hub/hub_slot/assistant.hpp"

namespace velmar::velmar_client {

struct App;

class AssistantWindow final : public SatelliteContent {
public:
    AssistantWindow(hub_slot::HubSlot hub, hub_slot::AssistantRole role, std::shared_ptr<ui_paint::FontSystem> fonts,
                    std::shared_ptr<const ui_paint::IconSource> icons);

    hub_slot::Assistant& panel() { return panel_; }
    // The agent under review: opens the Agent Creator on it.
    void review(std::string session_id, std::string name, std::uint64_t now_ms);
    // The composer's caret as the frame loop blinks it: none while the panel is closed or the
    // window lost the keyboard.
    std::optional<std::uint64_t> caret_owner();
    void show_caret(bool visible) { caret_lit_ = visible; }
    // The App's look, whose text size the panel and its hub follow from the next frame; without
    // one they stay at the middle size.
    void set_look_source(std::shared_ptr<const LookCell> look) { look_ = std::move(look); }
    // The App's colours, read at every step: the panel and its hub take the theme's look on the
    // inspector's body (white on a light theme, else the raised surface). Without one they keep
    // the light look.
    void set_palette_source(std::function<ui_paint::Palette()> palette) { palette_ = std::move(palette); }
    const ui_paint::Theme& theme() const { return theme_; }

    // ---- SatelliteContent
    void relayout_fonts(const Fonts&) override { panel_.invalidate_layout(fonts()); }
    bool step(FrameRect area, float dt, float scale) override;
    void paint_body(ui_paint::PaintSink& sink, const ui_paint::Rect& host) override;
    void paint_overlay(ui_paint::PaintSink& sink, const ui_paint::Rect& host) override;
    bool pointer_moved(float x, float y) override;
    std::optional<std::uint8_t> cursor_kind(float x, float y) override;
    void pointer_left() override { panel_.pointer_left(); }
    void focus_lost() override {
        keyboard_ = false;
        panel_.cancel_pointer();
    }
    void press(float x, float y, bool shift) override;
    void release(float x, float y, std::uint64_t now_ms) override;
    bool wheel(float x, float y, float delta, bool control_only, bool shift) override;
    void pane_key(const PaneKey& key) override;
    std::optional<std::string> take_clipboard_text() override { return std::exchange(clipboard_, std::nullopt); }
    std::optional<WindowDrag> take_drag() override;
    bool take_show_request() override;
    bool take_hide_request() override;
    bool close_window() override;
    bool panel_open() const override { return panel_.is_open(); }
    bool content_open() const override { return panel_.is_open(); }
    void close_panel() override { panel_.close(); }
    void open_panel(std::uint64_t now_ms) override;

private:
    hub_slot::Assistant panel_;
    std::shared_ptr<const LookCell> look_;
    std::function<ui_paint::Palette()> palette_;
    std::optional<ui_paint::Palette> palette_seen_;  // what `theme_` was derived from
    ui_paint::Theme theme_ = satellite_theme();
    std::uint8_t styled_size_ = 1;  // the text size the panel was last styled for
    std::optional<std::string> clipboard_;
    bool was_open_ = false;
    bool keyboard_ = true;   // shown, pressed in or typed into since the window lost the keyboard
    bool caret_lit_ = true;  // the blink's phase, as the frame loop last told it
};

// Puts the two assistant windows' contents in their tool-pane slots when the App has a hub.
void install_assistant_windows(App& app, std::shared_ptr<ui_paint::FontSystem> fonts,
                               std::shared_ptr<const ui_paint::IconSource> icons);

}  // namespace velmar::velmar_client
