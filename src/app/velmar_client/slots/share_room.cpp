#include "app/velmar_client/slots/share_room.hpp"

#include <fmt/core.h>

#include <utility>
#include <variant>

#include "access/velmar_access/access_mock.hpp"
#include "app/velmar_client/app/cursor_shape.hpp"
#include "shell/ui_shell_gfx/shell_types.hpp"

namespace velmar::velmar_client {

std::string share_busy_line(std::string_view name) {
    return fmt::format("[access] Share\u2026 on {}: another room is open (one modal per window; close it first)", name);
}

principals::Directory offline_access_directory() {
    principals::Directory directory;
    const std::vector<principals::User> people = velmar_access::AccessMock::seed_directory();
    directory.apply(principals::UsersAnswer{people});
    directory.apply(principals::MeAnswer{people.front()});
    return directory;
}

ShareRoom::ShareRoom(principals::Directory directory) : directory_(std::move(directory)) {}

bool ShareRoom::open(access_pane::ShareItem item) {
    if (modal_open()) return false;
    view_.set_item(std::move(item));
    ++opened_;
    repaint_ = true;
    return true;
}

bool ShareRoom::ask_audience(access_pane::ShareItem request, const access::AccessPane& pane) {
    if (modal_open()) return false;
    picker_.open(request.name);
    // Nothing the last opening hovered stays lit on the new one until the pointer moves.
    picker_pointer_.pointer_left(picker_);
    picker_.sync(pane);
    audience_request_ = std::move(request);
    repaint_ = true;
    return true;
}

bool ShareRoom::sync(access::AccessPane& pane) {
    bool queued = false;
    for (access::ShareRequest& action : view_.take_outbox()) {
        queued = true;
        if (const auto* open_team = std::get_if<access::action::OpenTeam>(&action)) {
            // The teams window takes over: it opens on the team, and the dialog closes.
            team_to_open_ = open_team->team;
            view_.close();
            continue;
        }
        if (const auto* general = std::get_if<access::action::SetGeneralAccess>(&action)) {
            const bool everyone = general->general == access::GeneralAccess::kOrganisation;
            visibility_.push_back(VisibilityChange{general->resource.id, general->resource.kind.tag, everyone,
                                                   static_cast<std::uint8_t>(everyone ? 1 : 0)});
        }
        pane.submit(action);
    }
    // What the first pass queued (closing the dialog stops the watch) goes to the model alone: a
    // second "Open team" is dropped and a general-access choice is not recorded twice.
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

bool ShareRoom::tick(float dt) {
    const access_pane::SheetMotion dialog = view_.animate(dt);
    const access_pane::SheetMotion picker = picker_.animate(dt);
    repaint_ = repaint_ || dialog.repaint || picker.repaint;
    return dialog.animating || picker.animating;
}

std::optional<std::uint64_t> ShareRoom::caret_owner() const {
    if (!wants_text_input()) return std::nullopt;
    return opened_ * 1'000'003u + view_.search_text().size() + 1;
}

void ShareRoom::show_caret(bool visible) {
    view_.set_caret_visible(visible);
    repaint_ = true;
}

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

bool ShareRoom::picker_input(const ui_shell_gfx::RunnerEvent& event, ui_paint::Rect host) {
    using ui_shell_gfx::RunnerKind;
    const ui_paint::Point at{event.x, event.y};
    bool changed = false;
    switch (event.kind) {
        case RunnerKind::kPointerMoved:
            changed = picker_pointer_.pointer_move(picker_, picker_painter_.hits(), at, host);
            break;
        case RunnerKind::kPointerLeft: changed = picker_pointer_.pointer_left(picker_); break;
        case RunnerKind::kPressed:
            if (event.button != 0) return false;
            changed = picker_pointer_.pointer_down(picker_, picker_painter_.hits(), at);
            break;
        case RunnerKind::kReleased:
            if (event.button != 0) return false;
            picker_pointer_.pointer_up(picker_, picker_painter_.hits(), at);
            changed = true;
            break;
        case RunnerKind::kKey:
            if (event.flag) changed = picker_.on_key(event.text);
            break;
        default: break;  // the wheel and text stop here
    }
    if (std::optional<access_pane::Audience> chosen = picker_.take_result()) {
        if (audience_request_) answer_ = AudienceAnswer{*std::exchange(audience_request_, std::nullopt), *chosen};
    }
    repaint_ = repaint_ || changed;
    return changed;
}

namespace {

// The dialog's wheel counts lines, one line three 40-pixel rows; a touchpad's pixel distance is
// the same distance in lines, not one line a pixel.
float wheel_lines(const ui_shell_gfx::RunnerEvent& event) {
    constexpr float kPixelsPerLine = 3.0f * 40.0f;
    return event.flag ? event.y : event.y / kPixelsPerLine;
}

}  // namespace

std::optional<bool> ShareRoom::input(const ui_shell_gfx::RunnerEvent& event, ui_paint::Rect host) {
    using ui_shell_gfx::RunnerKind;
    if (!sheet_visible()) return std::nullopt;
    const ui_paint::Point at{event.x, event.y};
    if (event.kind == RunnerKind::kPointerMoved) pointer_at_ = at;
    // A picker fading out still takes its release (a drag or a held button ends there).
    if (picker_.is_open() || (picker_.sheet_visible() && !view_.is_open())) return picker_input(event, host);
    // A fading sheet takes nothing but still keeps the stage from seeing the pointer.
    if (!view_.is_open()) return false;
    bool changed = false;
    switch (event.kind) {
        case RunnerKind::kPointerMoved: changed = view_.pointer_move(at.x, at.y); break;
        case RunnerKind::kPointerLeft: changed = view_.pointer_left(); break;
        case RunnerKind::kPressed:
            if (event.button != 0) return false;
            view_.pointer_down(at.x, at.y);
            changed = true;
            break;
        case RunnerKind::kReleased:
            if (event.button != 0) return false;
            view_.pointer_up(at.x, at.y);
            changed = true;
            break;
        case RunnerKind::kWheel: changed = view_.scroll(pointer_at_.x, pointer_at_.y, wheel_lines(event)); break;
        case RunnerKind::kKey:
            if (event.flag) changed = key(event.text);
            break;
        case RunnerKind::kText:
            view_.type(event.text);
            changed = true;
            break;
        default: break;
    }
    repaint_ = repaint_ || changed;
    return changed;
}

CursorShape ShareRoom::cursor_at(ui_paint::Point at) const {
    std::optional<ui_frames::CursorKind> edge;
    if (picker_.is_open()) edge = picker_pointer_.cursor_at(picker_, picker_painter_.hits(), at);
    else if (view_.is_open()) edge = view_.cursor_at(at.x, at.y);
    if (!edge) return CursorShape::kDefault;
    return cursor_shape_of(*edge);
}

std::optional<CursorShape> ShareRoom::take_cursor_change() {
    const CursorShape wish = cursor_at(pointer_at_);
    if (wish == cursor_set_) return std::nullopt;
    cursor_set_ = wish;
    return wish;
}

void ShareRoom::layout(ui_paint::Rect host, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts) {
    if (!sheet_visible()) return;
    view_.apply_look(fonts, look_);
    if (std::exchange(picker_look_, look_) != look_) picker_.build_rows();
    view_.layout(host, theme, scale_, fonts, photos_.lookup(scale_));
    picker_painter_.layout(picker_, host, fonts, &picker_pointer_);
}

void ShareRoom::paint(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts,
                      ui_paint::Rect host) {
    const access_pane::PhotoLookup photos = photos_.lookup(scale_);
    view_.paint(sink, theme, fonts, host, photos);
    picker_painter_.paint(sink, theme, fonts, picker_, host, &picker_pointer_);
}

void ShareRoom::paint_overlay(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts,
                              ui_paint::Rect host) {
    view_.paint_menu(sink, theme, fonts, host, photos_.lookup(scale_));
}

}  // namespace velmar::velmar_client
