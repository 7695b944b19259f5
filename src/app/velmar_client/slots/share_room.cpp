/*
 * Runs the sharing dialog and the audience picker as one modal room over a host rectangle. Input
 * goes to the picker while it takes the pointer and otherwise to the open dialog. The dialog's
 * requests wait in an outbox until sync() passes them to the access pane and refreshes what is
 * shown. A picker choice is paired with the request that asked for it. Handlers gather the need to
 * redraw in repaint_, and layout() stores the scale that painting later uses.
 */
#include "app/velmar_client/slots/share_room.hpp"

#include <fmt/core.h>

#include <utility>
#include <variant>

#include "access/velmar_access/access_mock.hpp"
#include "app/velmar_client/app/cursor_shape.hpp"
#include "app/velmar_client/shared/wheel_turn.hpp"
#include "shell/ui_shell_gfx/shell_types.hpp"

namespace velmar::velmar_client {

std::string share_busy_line(std::string_view name) {
    return fmt::format("[access] Share\u2026 on {}: another room is open (one modal per window; close it first)", name);
}

// The first seeded person becomes the signed-in user, so the seed list must not be empty.
principals::Directory offline_access_directory() {
    principals::Directory directory;
    const std::vector<principals::User> people = velmar_access::AccessMock::seed_directory();
    directory.apply(principals::UsersAnswer{people});
    directory.apply(principals::MeAnswer{people.front()});
    return directory;
}

// The picker gets addresses of this room's own members, which hold only while the room stays at
// its address.
ShareRoom::ShareRoom(principals::Directory directory) : directory_(std::move(directory)) {
    picker_.wire_pointer(&picker_pointer_, &picker_painter_.hits(), &host_);
}

// Refused while a modal is open, leaving the current item in place. Each success raises opened_,
// which gives caret_owner() a new value.
bool ShareRoom::open(access_pane::ShareItem item) {
    if (modal_open()) return false;
    view_.set_item(std::move(item));
    ++opened_;
    repaint_ = true;
    return true;
}

bool ShareRoom::ask_audience(access_pane::ShareItem request, const access::AccessPane& pane) {
    if (modal_open()) return false;
    // The name is read here because the request is moved away further down.
    picker_.open(request.name);
    // Nothing the last opening hovered stays lit on the new one until the pointer moves.
    picker_.pointer_left();
    picker_.sync(pane);
    audience_request_ = std::move(request);
    repaint_ = true;
    return true;
}

// Requests are submitted before the dialog syncs, so it reads the pane with them already handed
// over. Returns whether anything was queued, even an "Open team" that never reaches the pane;
// other reasons to redraw show only in repaint_.
bool ShareRoom::sync(access::AccessPane& pane) {
    bool queued = false;
    for (access::ShareRequest& action : view_.take_outbox()) {
        queued = true;
        if (const auto* open_team = std::get_if<access::action::OpenTeam>(&action)) {
            // The teams window opens on the team; the dialog stays, its row menu closed.
            team_to_open_ = open_team->team;
            view_.close_menu();
            continue;
        }
        // A general-access choice is both recorded in visibility_ and submitted to the pane below.
        if (const auto* general = std::get_if<access::action::SetGeneralAccess>(&action)) {
            const bool everyone = general->general == access::GeneralAccess::kOrganisation;
            visibility_.push_back(VisibilityChange{general->resource.id, general->resource.kind.tag, everyone,
                                                   static_cast<std::uint8_t>(everyone ? 1 : 0)});
        }
        pane.submit(action);
    }
    // What the first pass queued goes to the model alone: a second "Open team" is dropped and a
    // general-access choice is not recorded twice.
    for (access::ShareRequest& action : view_.take_outbox()) {
        queued = true;
        if (std::holds_alternative<access::action::OpenTeam>(action)) continue;
        pane.submit(action);
    }
    if (view_.sheet_visible()) view_.sync(pane, directory_);
    // The sync after an input may change what shows (a typed query's results).
    const bool after_input = std::exchange(synced_input_, view_.input_count()) != view_.input_count();
    if (picker_.is_open()) picker_.sync(pane);
    repaint_ = repaint_ || queued || after_input;
    return queued;
}

bool ShareRoom::animate(float dt) {
    const access_pane::SheetMotion dialog = view_.animate(dt);
    const access_pane::SheetMotion picker = picker_.animate(dt);
    repaint_ = repaint_ || dialog.repaint || picker.repaint;
    return dialog.animating || picker.animating;
}

// The value changes with each opening and with the search text's length: opening 2 with a text of
// size 3 gives 2 * 1000003 + 3 + 1 = 2000010. An edit that keeps the length keeps the value.
std::optional<std::uint64_t> ShareRoom::caret_owner() const {
    if (!wants_text_input()) return std::nullopt;
    return opened_ * 1'000'003u + view_.search_text().size() + 1;
}

void ShareRoom::show_caret(bool visible) {
    view_.set_caret_visible(visible);
    repaint_ = true;
}

// True means the name was recognised, not that the dialog changed. The repaint is left to input().
bool ShareRoom::key(std::string_view name) {
    using access_pane::ShareKey;
    std::optional<ShareKey> key;
    if (name == "Return" || name == "Enter" || name == "Keypad Enter") key = ShareKey::kEnter;
    else if (name == "Escape") key = ShareKey::kEscape;
    else if (name == "Up") key = ShareKey::kUp;
    else if (name == "Down") key = ShareKey::kDown;
    else if (name == "Tab") key = ShareKey::kTab;
    else if (name == "Backspace") key = ShareKey::kBackspace;
    else if (name == "Delete") key = ShareKey::kDelete;
    else if (name == "Left") key = ShareKey::kLeft;
    else if (name == "Right") key = ShareKey::kRight;
    else if (name == "Home") key = ShareKey::kHome;
    else if (name == "End") key = ShareKey::kEnd;
    if (key) view_.on_key(*key);
    return key.has_value();
}

bool ShareRoom::picker_key(std::string_view name) {
    const bool changed = picker_.on_key(name);
    collect_answer();
    repaint_ = repaint_ || changed;
    return changed;
}

// Taking the result and emptying audience_request_ together ensures that one request gets at most
// one answer. A result with no request waiting is dropped.
void ShareRoom::collect_answer() {
    if (std::optional<access_pane::Audience> chosen = picker_.take_result()) {
        if (audience_request_) answer_ = AudienceAnswer{*std::exchange(audience_request_, std::nullopt), *chosen};
    }
}

bool ShareRoom::pointer_down(float x, float y) {
    bool changed = false;
    if (picker_takes_pointer()) {
        changed = picker_.pointer_down(x, y);
        collect_answer();
    } else if (view_.is_open()) {
        view_.pointer_down(x, y);
        changed = true;
    }
    repaint_ = repaint_ || changed;
    return changed;
}

bool ShareRoom::pointer_move(float x, float y) {
    // Stored even if neither sheet takes the move, because wheel events and the cursor are
    // resolved at this position.
    pointer_at_ = {x, y};
    bool changed = false;
    if (picker_takes_pointer()) changed = picker_.pointer_move(x, y);
    else if (view_.is_open()) changed = view_.pointer_move(x, y);
    repaint_ = repaint_ || changed;
    return changed;
}

bool ShareRoom::pointer_up(float x, float y) {
    bool changed = false;
    if (picker_takes_pointer()) {
        picker_.pointer_up(x, y);
        collect_answer();
        changed = true;
    } else if (view_.is_open()) {
        view_.pointer_up(x, y);
        changed = true;
    }
    repaint_ = repaint_ || changed;
    return changed;
}

bool ShareRoom::scroll(float x, float y, float delta, bool flag) {
    // The picker has nothing to scroll and lets nothing under it scroll either.
    if (picker_takes_pointer() || !view_.is_open() || flag) return false;
    const bool changed = view_.scroll(x, y, delta);
    repaint_ = repaint_ || changed;
    return changed;
}

bool ShareRoom::pointer_left() {
    // Both sheets are told before the results are combined, so a change in one cannot
    // short-circuit the other.
    const bool dialog = view_.pointer_left();
    const bool picker = picker_.pointer_left();
    collect_answer();
    repaint_ = repaint_ || dialog || picker;
    return dialog || picker;
}

float room_wheel_lines(const ui_shell_gfx::RunnerEvent& event, float scale) {
    return wheel_lines(event.y, event.flag, scale);
}

// Tests a single bit and ignores the rest: modifiers 0x6 pass, 0x3 do not.
bool room_zoom_held(const ui_shell_gfx::RunnerEvent& event) {
    constexpr std::uint32_t kShift = 0x4u;
    return (event.modifiers & kShift) != 0;
}

// None means no sheet is visible and the event was not taken. False means the room took it but
// nothing changed, true that something did. Callers must keep none and false apart, or events
// would fall through the modal.
std::optional<bool> ShareRoom::input(const ui_shell_gfx::RunnerEvent& event, ui_paint::Rect host, float scale) {
    using ui_shell_gfx::RunnerKind;
    if (!sheet_visible()) return std::nullopt;
    host_ = host;
    const bool picker = picker_takes_pointer();
    // A fading sheet takes nothing but still keeps the stage from seeing the pointer.
    if (!picker && !view_.is_open()) return false;
    bool changed = false;
    switch (event.kind) {
        case RunnerKind::kPointerMoved: changed = pointer_move(event.x, event.y); break;
        case RunnerKind::kPointerLeft: changed = pointer_left(); break;
        case RunnerKind::kPressed:
            // Other buttons are swallowed without effect.
            if (event.button != 0) return false;
            changed = pointer_down(event.x, event.y);
            break;
        case RunnerKind::kReleased:
            if (event.button != 0) return false;
            changed = pointer_up(event.x, event.y);
            break;
        // For a wheel event event.y carries the turn, not a position, so the last pointer position
        // is used instead.
        case RunnerKind::kWheel: changed = scroll(pointer_at_.x, pointer_at_.y, room_wheel_lines(event, scale), room_zoom_held(event)); break;
        case RunnerKind::kKey:
            if (!event.flag) break;
            if (picker) {
                changed = picker_key(event.text);
            } else {
                changed = key(event.text);
            }
            break;
        case RunnerKind::kText:
            if (picker) break;  // the picker takes no text
            view_.type(event.text);
            changed = true;
            break;
        default: break;
    }
    repaint_ = repaint_ || changed;
    return changed;
}

CursorShape ShareRoom::cursor_at(float x, float y) const {
    const ui_paint::Point at{x, y};
    std::optional<ui_frames::CursorKind> edge;
    if (picker_.is_open()) edge = picker_.cursor_at(at.x, at.y);
    else if (view_.is_open()) edge = view_.cursor_at(at.x, at.y);
    if (!edge) return CursorShape::kDefault;
    return cursor_shape_of(*edge);
}

// Reports a shape once, when it differs from the last one handed out. The caller must apply it,
// since cursor_set_ already counts it as set.
std::optional<CursorShape> ShareRoom::take_cursor_change() {
    const CursorShape wish = cursor_at(pointer_at_);
    if (wish == cursor_set_) return std::nullopt;
    cursor_set_ = wish;
    return wish;
}

void ShareRoom::layout(ui_paint::Rect host, const ui_paint::Theme& theme, float scale, ui_paint::FontSystem& fonts) {
    // Kept even when nothing is visible; paint() and paint_overlay() look photos up at this scale,
    // so layout() has to run before them.
    scale_ = scale;
    host_ = host;
    if (!sheet_visible()) return;
    view_.apply_look(fonts, look_);
    // Picker rows are rebuilt only when the look differs from the one they were last built with.
    if (std::exchange(picker_look_, look_) != look_) picker_.build_rows();
    view_.layout(host, theme, scale_, fonts, photos_.lookup(scale_));
    picker_painter_.layout(picker_, host, fonts, &picker_pointer_);
}

void ShareRoom::paint(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts,
                      ui_paint::Rect host) {
    const access_pane::PhotoLookup photos = photos_.lookup(scale_);
    view_.paint(sink, theme, fonts, host, photos);
    // Painted after the dialog so that the picker lies on top.
    picker_painter_.paint(sink, theme, fonts, picker_, host, &picker_pointer_);
}

void ShareRoom::paint_overlay(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts,
                              ui_paint::Rect host) {
    // The dialog's menu has its own pass, so the caller decides what it covers.
    view_.paint_menu(sink, theme, fonts, host, photos_.lookup(scale_));
}

}  // namespace velmar::velmar_client
