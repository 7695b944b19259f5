/*
 * Runs an assistant as a floating panel: a title bar with a "New" button, a status text, and a hub
 * pane showing the role's channel. Each update matches the pane's selection to the wanted channel,
 * shapes whatever labels were dropped and lays out the pane; paint then uses those results.
 * Pointer input is offered to "New", then to the window frame, then to the pane. After pane input
 * the queued actions run before the selection is matched again, since they may change the channel.
 */
#include "hub/hub_slot/assistant.hpp"

#include <algorithm>

#include <cassert>
#include <cmath>

#include "base/ease.hpp"
#include "hub/hub_pane/pane_helpers.hpp"
#include "hub/hub_slot/hub_paint.hpp"
#include "paint/ui_paint/paint_sink.hpp"
#include "paint/ui_paint/widgets.hpp"
#include "ui/ui_splits/geometry.hpp"

namespace velmar::hub_slot {
namespace {

using ui_paint::Rect;

// One row per text size index, one column per spacing step.
constexpr std::array<std::array<float, 6>, 3> kSpacing = {{{2, 3, 5, 7, 11, 14}, {2, 4, 6, 8, 12, 16}, {2, 5, 7, 9, 14, 18}}};
// Type pairs 6 and 7 of the size scale: (size, line height).
constexpr std::array<std::array<float, 4>, 3> kTypePairs = {{{12.5f, 18, 11.5f, 16}, {14, 20, 13, 18}, {16, 23, 15, 21}}};
// Passed to the pane as a pointer position to end its hover.
constexpr ui_paint::Point kOffscreen{-10000.0f, -10000.0f};

CoreOptions panel_options(AssistantRole role) {
    CoreOptions options;
    options.pane.pin = hub_pane::PinKind::kNone;
    options.pane.has_rail = false;
    options.pane.has_side_panel = false;
    options.pane.compact = true;  // the panel's own title bar stands in for the header strips
    options.chat_style = role == AssistantRole::kOrchestrator;
    return options;
}

}  // namespace

Assistant::Assistant(HubSlot slot, AssistantRole role, std::uint8_t text_size)
    : core_(std::move(slot), panel_options(role)),
      role_(role),
      text_size_(text_size),
      window_(ui_frames::FloatWindow::new_centered(std::string(title()), 1000, 800)) {
    assert(text_size <= 2 && "the text size index is 0, 1 or 2");
    window_.min_size = {560, 400};
    // header() reads the spacing, so the title height is set after it.
    spacing_ = kSpacing[text_size];
    window_.title_height = header();
}

void Assistant::set_look(const ui_paint::Theme& theme, std::uint8_t text_size) {
    text_size_ = std::min<std::uint8_t>(text_size, 2);
    // Uses the clamped index, unlike the constructor, which asserts its range.
    spacing_ = kSpacing[text_size_];
    window_.title_height = header();
    // The title, "New" and status labels are shaped again at the next update, in the new sizes.
    title_label_.reset();
    new_label_.reset();
    status_label_.reset();
    core_.apply_look(theme, text_size_);
    core_.rebuild();
}

void Assistant::invalidate_layout(ui_paint::FontSystem& fonts) {
    title_label_.reset();
    new_label_.reset();
    status_label_.reset();
    core_.invalidate_layout(fonts);
}

// The height of the "New" button plus a margin above and below. At text size 1 that is 2 * 8 +
// round(18 + 12) = 46.
float Assistant::header() const {
    const float line7 = kTypePairs[text_size_][3];
    return 2 * spacing_[3] + std::round(line7 + 12);
}

Rect Assistant::body() const {
    const Rect frame_rect = frame();
    return {frame_rect.x, frame_rect.y + header(), frame_rect.width, std::max(frame_rect.height - header(), 0.0f)};
}

// A live slot asks its session for the role's channel. A mock slot offers only the counterpart
// channel, and never to the agent creator.
std::optional<std::uint64_t> Assistant::wanted_channel() const {
    const HubSlot& slot = core_.slot();
    if (slot.live()) return slot.shell().fed->session.launcher_channel(role_);
    if (role_ == AssistantRole::kAgentCreator || !slot.mock()->counterpart) return std::nullopt;
    return kCounterpartChannel;
}

void Assistant::sync_selection() {
    const std::optional<std::uint64_t> wanted = wanted_channel();
    // This early return lets update call in every time without rebuilding the core.
    if (core_.pane().wanted_selection() == wanted) return;
    if (wanted) core_.pane().select(hub_pane::PinKind::kChannel, *wanted);
    else core_.pane().select(hub_pane::PinKind::kNone);
    core_.rebuild();
}

// `fresh` is handed on to the slot, while `open` decides whether the panel is also shown. The
// selection is matched after the conversation starts, because starting it can change the wanted
// channel.
void Assistant::launch(std::int64_t now, bool fresh, bool open) {
    if (open) open_ = true;
    core_.slot().start_conversation(role_, now, fresh, review_target_ ? &*review_target_ : nullptr);
    sync_selection();
    if (open) window_.open();
    core_.mark_dirty();
}

void Assistant::review(std::string session_id, std::string name, std::int64_t now) {
    // Decided before the target is overwritten below. Reviewing the same session again continues
    // its conversation, even under a new name; another session starts a fresh one.
    const bool fresh = !review_target_ || review_target_->session_id != session_id;
    review_target_ = ReviewTarget{std::move(session_id), std::move(name)};
    launch(now, fresh, true);
}

// Leaves `closed_notice_` alone: the callers acting on a click or Escape set it themselves, so a
// close from code raises no notice.
void Assistant::close() {
    open_ = false;
    new_pressed_ = false;
    pending_grab_.reset();
    window_.close();
    core_.mark_dirty();
}

void Assistant::set_windowed() {
    // The new window knows nothing of the old one's state, so the title height, the open state and
    // the button's place are all set again below.
    window_ = ui_frames::FloatWindow::new_fill_closable(std::string(title()));
    window_.animate = false;
    grab_mode_ = true;  // the system window moves and resizes; the frame only fills it
    window_.title_height = header();
    if (open_) window_.open();
    place(anchor_);
}

void Assistant::place(const Rect& anchor) {
    anchor_ = anchor;
    const Rect frame_rect = frame();
    const float button_height = std::round(kTypePairs[text_size_][3] + 12);
    const float close_x = window_.has_close ? frame_rect.x + frame_rect.width - header() : frame_rect.x;
    // At text size 1, with a frame at x 0 that is 1000 wide and a close button, close_x is 954 and
    // "New" ends at 948. Its top margin equals the one header() adds, which centres it in the
    // title bar.
    new_rect_ = {close_x - spacing_[2] - new_width_, frame_rect.y + spacing_[3], new_width_, button_height};
}

void Assistant::update(ui_paint::FontSystem& fonts, float scale) {
    sync_selection();
    const auto& pairs = kTypePairs[text_size_];
    // The title keeps its size of 15 at every text size; only the other labels follow the index.
    if (!title_label_) title_label_ = hub_pane::shaped_label(title(), 15, 20, fonts, 600);
    if (!new_label_) {
        new_label_ = hub_pane::shaped_label("New", pairs[2], pairs[3], fonts, 600);
        new_width_ = 2 * (spacing_[0] + spacing_[4]) + new_label_->first_line_width();
        // The button's width is known only once its label is shaped, so its rectangle is worked
        // out again here.
        place(anchor_);
    }
    core_.refresh();
    std::optional<std::string> status = core_.slot().status_text(role_);
    // The status wraps at the frame's width less its side spacing; a new width wraps it again.
    const float status_width = std::max(frame().width - 2 * spacing_[4], 0.0f);
    if (!status) {
        // Status labels are shaped again only when the text, the width or the look has changed;
        // otherwise the last one is reused.
        status_label_.reset();
    } else if (status != status_text_ || !status_label_ || status_width != status_width_) {
        // The wrapped lines are joined with line breaks, so the label is shaped as one text with
        // the breaks fixed.
        std::string wrapped;
        for (const std::string& line : ui_paint::wrap_text(*status, pairs[0], pairs[1], status_width, fonts))
            wrapped += (wrapped.empty() ? "" : "\n") + line;
        status_label_ = hub_pane::shaped_label(wrapped, pairs[0], pairs[1], fonts, 400);
        status_width_ = status_width;
    }
    // Stored last, since the comparison and the wrapping above still need the old and the new
    // text.
    status_text_ = std::move(status);
    if (core_.pane().wanted_selection()) core_.pane().layout(body(), fonts, scale);
}

bool Assistant::animate(float dt) {
    // Both ticks run before the results are combined; a direct `||` would skip the pane's tick
    // while the window moves.
    const bool moving = window_.tick(dt);
    const bool pane_moving = core_.tick(dt);
    return moving || pane_moving;
}

void Assistant::paint(ui_paint::PaintSink& sink, const ui_paint::Theme& theme) {
    // Asks the window instead of `open_`, which close() clears at once, so the frame can still be
    // painted for as long as the window is not hidden.
    if (window_.hidden()) return;
    const Rect frame_rect = frame();
    const hub_pane::HubPaneLook look = hub_pane::HubPaneLook::from_theme(theme);
    // The frame fades with its open motion; its title inks are picked against the sheet's fill.
    const float alpha = smoothstep(window_.progress);
    ui_paint::paint_pill(sink, false, frame_rect, theme, alpha);
    const ui_paint::Rgba title_ink = ui_paint::pill_colours(false, theme, alpha).first;
    const float h = header();
    sink.icon("sparkle", {frame_rect.x + window_.content_inset, frame_rect.y + (h - 16) / 2, 16, 16}, frame_rect, title_ink);
    if (title_label_)
        sink.text(*title_label_, frame_rect.x + window_.content_inset + 16 + spacing_[3],
                  frame_rect.y + (h - title_label_->line_height()) / 2, frame_rect, title_ink);
    if (new_label_) {
        // The accent shows only while the pointer is on the pressed button, which is also the
        // condition for a release to launch.
        sink.fill_rounded_rect_uniform(new_rect_, 6, new_pressed_ && new_hover_ ? look.accent_colour : (new_hover_ ? look.hover : look.canvas));
        sink.text(*new_label_, new_rect_.x + (new_rect_.width - new_label_->first_line_width()) / 2,
                  new_rect_.y + (new_rect_.height - new_label_->line_height()) / 2, new_rect_, look.text_colour);
    }
    if (window_.has_close) {
        ui_paint::ButtonView close = window_.close_button.view();
        // A square as wide as the title bar is high, matching the space place() leaves beside
        // "New".
        close.rect = {frame_rect.x + frame_rect.width - h, frame_rect.y, h, h};
        ui_paint::paint_chip_close(sink, /*selected=*/false, frame_rect, close, spacing_[1], theme, alpha);
    }
    sink.fill_rect({frame_rect.x, frame_rect.y + h - 1, frame_rect.width, 1}, look.divider_colour);
    if (status_label_) {
        // The lines stand as one block, centred by the wider of its lines (at most the wrap width).
        float widest = 0.0f;
        for (const ui_paint::LayoutLine& line : status_label_->lines()) widest = std::max(widest, line.width);
        const float width = std::min(widest, status_width_);
        sink.text(*status_label_, frame_rect.x + (frame_rect.width - width) / 2, frame_rect.y + h + spacing_[5] + spacing_[3],
                  frame_rect, look.label_colour);
    }
    // The title bar and status are already painted by now, so a panel without a channel still
    // shows them.
    if (!core_.pane().wanted_selection()) return;
    hub_paint(core_, sink, std::nullopt);
}

void Assistant::paint_overlay(ui_paint::PaintSink& sink) {
    if (!open_ || !core_.pane().wanted_selection()) return;
    hub_paint_overlay(core_, sink, std::nullopt);
}

// Returns whether something needs a redraw. While the pane holds a press, every move goes to it as
// a drag, even outside the body, and the hover of "New" stays as it was.
bool Assistant::pointer_moved(ui_paint::Point at) {
    if (!open_) return false;
    if (pane_pressed_) {
        core_.pane().pointer_dragged(at);
        core_.mark_dirty();
        return true;
    }
    const bool hover = hub_pane::within(new_rect_, at);
    bool changed = hover != new_hover_;
    new_hover_ = hover;
    if (core_.pane().wanted_selection())
        changed |= core_.pane().pointer_moved(hub_pane::within(body(), at) && !hover ? at : kOffscreen);
    return changed;
}

bool Assistant::pointer_pressed(ui_paint::Point at) {
    if (!open_) return false;
    // Tested before the window, because the button lies in the title bar and the press would
    // otherwise count as a grab or drag.
    if (hub_pane::within(new_rect_, at)) {
        new_hover_ = new_pressed_ = true;
        return true;
    }
    const Rect frame_rect = frame();
    if (grab_mode_) {
        const ui_frames::WindowHit hit = window_.hit_test(frame_rect, at);
        if (hit.kind == ui_frames::WindowHit::Kind::Title) {
            // A default Grab stands for the title bar; an edge grab also records which sides were
            // hit. It is only noted here, not acted on.
            pending_grab_ = Grab{};
            return true;
        }
        if (hit.kind == ui_frames::WindowHit::Kind::Edge) {
            pending_grab_ = Grab{true, static_cast<std::int8_t>(hit.horizontal), static_cast<std::int8_t>(hit.vertical)};
            return true;
        }
    }
    switch (window_.press(frame_rect, at)) {
        case ui_frames::PressResult::ClosePressed:
        case ui_frames::PressResult::DragStarted: return true;
        case ui_frames::PressResult::Inside:
            if (hub_pane::within(body(), at) && core_.pane().wanted_selection()) {
                core_.pane().pointer_pressed(at);
                // Remembered so that later moves and the release reach the pane wherever the
                // pointer goes.
                pane_pressed_ = true;
                core_.run_actions();
                sync_selection();
            }
            core_.mark_dirty();
            // A press inside the frame is consumed even when it misses the pane.
            return true;
        case ui_frames::PressResult::Outside: return false;
    }
    return false;
}

void Assistant::pointer_released(ui_paint::Point at, std::int64_t now) {
    if (!open_) return;
    // True when the release completes a click on the close button; the panel then closes and the
    // rest of the release is dropped.
    if (window_.release(at)) {
        closed_notice_ = true;
        close();
        return;
    }
    // exchange stands first so that the flag is cleared even when the release misses the button.
    // The launch asks for a fresh conversation and leaves the window's open state alone.
    if (std::exchange(new_pressed_, false) && hub_pane::within(new_rect_, at)) launch(now, true, false);
    if (std::exchange(pane_pressed_, false)) {
        core_.pane().pointer_released();
        core_.run_actions();
        sync_selection();
    }
    core_.mark_dirty();
}

// With rows 20 high, a delta of 1 scrolls the pane by 1 * -3 * 20 = -60.
bool Assistant::scroll(ui_paint::Point at, float delta) {
    if (!open_ || !core_.pane().wanted_selection() || !hub_pane::within(body(), at)) return false;
    // A notch scrolls three rows; a positive delta moves the content up the page.
    core_.pane().scroll(at, delta * -3.0f * core_.pane().metrics().table_style.row_height());
    core_.mark_dirty();
    return true;
}

void Assistant::pointer_left() {
    window_.end_drag();
    new_hover_ = false;
    // A pressed pane keeps its pointer position, since its drag goes on outside the panel.
    if (!pane_pressed_) core_.pane().pointer_moved(kOffscreen);
    core_.mark_dirty();
}

void Assistant::cancel_pointer() {
    new_pressed_ = false;
    // Runs while `pane_pressed_` is still set and so skips the pane's hover, which is why the
    // branch below clears it after cancelling the press.
    pointer_left();
    if (std::exchange(pane_pressed_, false)) {
        core_.pane().cancel_pointer();
        core_.pane().pointer_moved(kOffscreen);
        core_.run_actions();
    }
}

std::optional<ui_frames::CursorKind> Assistant::cursor_at(ui_paint::Point at) const {
    if (!open_) return std::nullopt;
    return window_.cursor_at(frame(), at);
}

// Applies a change to the pane and then follows the same steps as a pointer press: actions,
// selection, repaint. Returns false without calling `change` when the panel is closed.
bool Assistant::edit(const std::function<void(hub_pane::HubPane&)>& change) {
    if (!open_) return false;
    change(core_.pane());
    core_.run_actions();
    sync_selection();
    core_.mark_dirty();
    return true;
}

bool Assistant::key_escape() {
    if (!open_) return false;
    // The pane gets Escape first; only when it has no use for the key does the panel close. An
    // open panel consumes the key either way.
    if (!core_.pane().key_escape()) {
        closed_notice_ = true;
        close();
    }
    return true;
}

}  // namespace velmar::hub_slot
