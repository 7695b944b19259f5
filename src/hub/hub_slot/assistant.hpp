#pragma once
// A floating assistant panel: one hosting of the hub slot pinned to a role's conversation, in its
// own window with a title bar (sparkle, title, "New", close), a status line and the pane below.
// The application keeps two: "Platform AI" (the Orchestrator, chat-style messages) and "Agent
// Creator". Opening a panel starts or resumes its role's conversation through the slot.
//
//   Assistant panel(slot, AssistantRole::kOrchestrator);
//   panel.launch(now, /*fresh=*/false, /*open=*/true);
//   panel.place(window_rect);  panel.update(fonts);  panel.paint(sink);
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "hub/hub_slot/core.hpp"
#include "paint/ui_paint/text.hpp"
#include "ui/ui_frames/float_window.hpp"

namespace velmar::hub_slot {

class Assistant {
public:
    // Text size 0, 1 or 2: small, medium, large.
    Assistant(HubSlot slot, AssistantRole role, std::uint8_t text_size = 1);

    std::string_view title() const { return role_ == AssistantRole::kOrchestrator ? "Platform AI" : "Agent Creator"; }
    bool is_open() const noexcept { return open_; }
    AssistantRole role() const noexcept { return role_; }

    // Starts or resumes the conversation; fresh replaces a running one.
    void launch(std::int64_t now, bool fresh, bool open);
    // The agent under review; a different one starts afresh.
    void review(std::string session_id, std::string name, std::int64_t now);
    void close();
    // In a window of its own: the frame fills the window and opens and closes at once; a press
    // on its title bar or edges asks the host to move or resize the system window (`take_grab`).
    void set_windowed();
    // The look of the panel and its hosted pane at a text size (0 small, 1 medium, 2 large): the
    // panel's spacing and header, the pane's metrics and markdown.
    void set_look(const ui_paint::Theme& theme, std::uint8_t text_size);
    // New fonts in `fonts`: the hosted pane lays out again and the labels are shaped afresh at the
    // next update; the panel asks to be repainted.
    void invalidate_layout(ui_paint::FontSystem& fonts);

    void place(const ui_paint::Rect& anchor);
    // Selection sync, the hosted view's refresh and the status text; before painting.
    // `scale`: the device pixel scale of the window the panel is painted in.
    void update(ui_paint::FontSystem& fonts, float scale);
    bool animate(float dt);
    // The frame, then the hosted pane with its glyphs; the pane's overlay layer (menus, the mention
    // list) in a later pass over it.
    void paint(ui_paint::PaintSink& sink, const ui_paint::Theme& theme);
    void paint_overlay(ui_paint::PaintSink& sink);

    bool pointer_moved(ui_paint::Point at);
    bool pointer_pressed(ui_paint::Point at);
    void pointer_released(ui_paint::Point at, std::int64_t now);
    // Inside the body with a channel shown: scrolls the pane by wheel notches.
    bool scroll(ui_paint::Point at, float delta);
    void pointer_left();
    // As pointer_left, also ending a press still held on the pane.
    void cancel_pointer();
    std::optional<ui_frames::CursorKind> cursor_at(ui_paint::Point at) const;
    // True when the panel was open; an Escape the pane does not take closes it.
    bool key_escape();
    // Typing and editing keys for the composer, while open: the change runs on the pane, then
    // its actions and the selection follow.
    bool edit(const std::function<void(hub_pane::HubPane&)>& change);

    float header() const;
    ui_paint::Rect frame() const { return window_.frame_rect(anchor_).frame; }
    ui_paint::Rect body() const;
    const ui_paint::Rect& new_rect() const { return new_rect_; }
    const std::optional<std::string>& status_text() const { return status_text_; }
    bool closed_notice() { return std::exchange(closed_notice_, false); }
    // A window grab a press asked for: a move, or a resize from the edges named by the signs.
    struct Grab {
        bool resize = false;
        std::int8_t horizontal = 0, vertical = 0;
        bool operator==(const Grab&) const = default;
    };
    std::optional<Grab> take_grab() { return std::exchange(pending_grab_, std::nullopt); }
    HubCore& core() { return core_; }

private:
    // The channel the role's conversation lives in, from the shell: none until there is one.
    std::optional<std::uint64_t> wanted_channel() const;
    void sync_selection();

    HubCore core_;
    AssistantRole role_;
    std::uint8_t text_size_;
    ui_frames::FloatWindow window_;
    ui_paint::Rect anchor_{0, 0, 1000, 800};
    ui_paint::Rect new_rect_{};
    std::array<float, 6> spacing_{2, 4, 6, 8, 12, 16};
    float new_width_ = 56.0f;
    std::optional<ReviewTarget> review_target_;
    std::optional<std::string> status_text_;
    float status_width_ = 0.0f;  // the width the status label was wrapped at
    std::optional<ui_paint::TextBuffer> title_label_, new_label_, status_label_;
    bool open_ = false;
    bool new_hover_ = false, new_pressed_ = false;
    bool pane_pressed_ = false;
    bool closed_notice_ = false;
    bool grab_mode_ = false;
    std::optional<Grab> pending_grab_;
};

}  // namespace velmar::hub_slot
