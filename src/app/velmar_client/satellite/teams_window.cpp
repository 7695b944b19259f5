/*
 * Runs the team admin pane in a window of its own, turning pointer and key events into changes of
 * `view_` and drawing that view in two layers. Each step sends the view's queued actions on, then
 * syncs the view from the shared record when `team_` is set, or from the local `pane_` when it is
 * not. Painting renews `painter_.hits()`, and later pointer events are tested against it, so they
 * act on what was last drawn. `open_` gates presses, keys and the wheel; `keyboard_` decides
 * whether a caret shows.
 */
#include "app/velmar_client/satellite/teams_window.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "app/velmar_client/app/look.hpp"
#include "app/velmar_client/app/keys.hpp"
#include "base/clock.hpp"
#include "base/log.hpp"
#include "paint/ui_paint/theme.hpp"
#include "ui/ui_frames/frame_paint.hpp"

namespace velmar::velmar_client {

namespace {

std::optional<access_pane::AdminKey> admin_key(FormKey::Kind kind) {
    using access_pane::AdminKey;
    switch (kind) {
    case FormKey::Kind::kSubmit: return AdminKey::kEnter;
    case FormKey::Kind::kEscape: return AdminKey::kEscape;
    case FormKey::Kind::kUp: return AdminKey::kUp;
    case FormKey::Kind::kDown: return AdminKey::kDown;
    case FormKey::Kind::kTab: return AdminKey::kTab;
    case FormKey::Kind::kBackspace: return AdminKey::kBackspace;
    case FormKey::Kind::kDelete: return AdminKey::kDelete;
    case FormKey::Kind::kHome: return AdminKey::kHome;
    case FormKey::Kind::kEnd: return AdminKey::kEnd;
    case FormKey::Kind::kText: return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

TeamsWindow::TeamsWindow(std::shared_ptr<ui_paint::FontSystem> fonts, std::shared_ptr<const ui_paint::IconSource> icons)
    : SatelliteContent(std::move(fonts), std::move(icons)) {
    const std::vector<principals::User> people = velmar_access::AccessMock::seed_directory();
    directory_.apply(principals::UsersAnswer{people});
    // The first seeded person stands for "me", so the seed must hold at least one: front() of an
    // empty vector is undefined.
    directory_.apply(principals::MeAnswer{people.front()});
    frame_.animate = false;  // it fills its own window: no open or close motion
    frame_.min_size = {560.0f, 380.0f};
}

void TeamsWindow::take_photo_states(const principals::Directory& people) {
    access_pane::take_photo_states(directory_, people);
}

void TeamsWindow::open() {
    // Opening twice does not restart the frame, but each call asks again for the window to show
    // and for the keyboard.
    if (!open_) {
        open_ = true;
        frame_.open();
    }
    show_requested_ = true;
    keyboard_ = true;  // a shown window is raised with the keyboard
}

std::optional<std::uint64_t> TeamsWindow::caret_owner() const {
    if (!open_ || !keyboard_) return std::nullopt;
    // The New team prompt's input takes the keys while it is open; the fields' focus is dropped then.
    if (view_.prompt().mode == access_pane::PromptMode::kCreate) return view_.generation() * 4 + 3;
    if (view_.focus() == access_pane::Focus::kNone) return std::nullopt;
    // Four ids belong to each generation, so a new generation gives even the same field a new
    // owner. In generation 5 a focus of value 1 gives 21 and the prompt gives 23; the two stay
    // apart while Focus has no value of 3 or more.
    return view_.generation() * 4 + static_cast<std::uint64_t>(view_.focus());
}

void TeamsWindow::focus_lost() {
    keyboard_ = false;
    pointer_left();
}

bool TeamsWindow::focus_gained() {
    if (!open_ || keyboard_) return false;
    keyboard_ = true;
    return true;
}

// Follows the host_ of the last step or body paint, which is also what pointer events between
// frames are measured against.
ui_paint::Rect TeamsWindow::content_rect() const { return window_content_rect(frame_, host_); }

void TeamsWindow::submit_actions() {
    std::vector<access::AccessAction> actions = view_.take_actions();
    if (!team_) {
        for (const access::AccessAction& action : actions) pane_.submit(action);
        return;
    }
    if (actions.empty()) return;
    {
        // The braces end the life of `record` before wake_pump_ runs, so the pump is not woken
        // while this write is still open.
        auto record = team_->write("teams window actions");
        for (const access::AccessAction& action : actions) record->access.submit(action);
    }
    if (wake_pump_) wake_pump_();
}

access_pane::TeamAdminLook TeamsWindow::look_for_size(std::uint64_t size) {
    switch (size) {
    case 0: return access_pane::TeamAdminLook::small();
    case 1: return access_pane::TeamAdminLook::medium();
    default: return access_pane::TeamAdminLook::large();
    }
}

bool TeamsWindow::follow_look() {
    if (!look_source_ || look_stamp_ == look_source_->changes) return false;
    look_stamp_ = look_source_->changes;
    look_ = look_for_size(look_source_->ui_size);
    // Dropped so that the next paint_body builds a fresh title buffer under the new look.
    title_.reset();
    return true;
}

bool TeamsWindow::step(FrameRect area, float dt, float scale) {
    host_ = {area.x, area.y, area.width, area.height};
    scale_ = scale;
    painter_.set_device_scale(scale);
    const bool restyled = follow_look();
    if (palette_) theme_ = ui_paint::Theme::derive(palette_());
    // Actions go out before the sync, so the view is refreshed from a source that has already been
    // given them.
    submit_actions();
    if (team_) {
        view_.sync(team_->read("teams window")->access, directory_);
    } else {
        pane_.pump(mock_, epoch_millis(system_clock_source().wall_now()));
        view_.sync(pane_, directory_);
    }
    // Noted before the exchange below empties the list. With several teams waiting, the last one
    // is the last to be selected.
    const bool opened_team = !pending_teams_.empty();
    for (const access::TeamId team : std::exchange(pending_teams_, {})) {
        view_.select_team(team);
        view_.set_mode(access_pane::ListMode::kTeams);
    }
    // The frame loop blinks the caret while a field or the prompt's input has focus; a window
    // without the keyboard shows none.
    painter_.set_caret_visible(keyboard_ && caret_lit_ && view_.focus() != access_pane::Focus::kNone);
    // Not tied to focus(), which is dropped while the prompt's input takes the keys.
    painter_.set_prompt_caret_visible(keyboard_ && caret_lit_);
    const bool moving = frame_.tick(dt);
    // Both animations advance in statements of their own: called inside the || below, the rows
    // would stand still while the frame moves.
    const bool rows_moving = painter_.animate(dt);
    return moving || rows_moving || restyled || opened_team;
}

void TeamsWindow::paint_body(ui_paint::PaintSink& sink, const ui_paint::Rect& host) {
    host_ = host;
    if (frame_.hidden()) return;
    if (!title_) title_.emplace(15.0f, 20.0f);
    photos_.begin_paint();
    paint_window_frame(sink, frame_, host, *title_, frame_.title, fonts(), theme_,
                       look_source_ ? look_source_->ui_size : 1);
    painter_.paint(sink, theme_, fonts(), view_, look_, content_rect(), photos_.lookup(scale_), pointer_.hover());
    // Painted once, and again whenever the detail column changes: what a press can now reach.
    std::string line = fmt::format("[ui] teams painted detail='{}' rows={}{}", view_.title(), view_.detail_rows().size(),
                                   placed_line());
    if (line != shown_line_) {
        log::debug("velmar_client::ui", "{}", line);
        shown_line_ = std::move(line);
    }
}

// Where the last paint put the rows of both columns (by name) and the manager button, in the
// window's logical pixels.
std::string TeamsWindow::placed_line() const {
    const access_pane::TeamAdminHits& hits = painter_.hits();
    const auto centre = [](const ui_paint::Rect& rect) {
        return fmt::format("{},{}", static_cast<int>(rect.x + rect.width / 2), static_cast<int>(rect.y + rect.height / 2));
    };
    const auto name_of = [](const auto& row) { return std::visit([](const auto& held) { return held.name; }, row); };
    const auto rows = [&](const auto& shown, const auto& placed) {
        std::string out;
        // `placed` pairs a rectangle with an index into `shown`; an index past its end is skipped.
        // Two rows come out as 'A'@40,60|'B'@40,90, and no rows as none.
        for (const auto& [rect, index] : placed)
            if (index < shown.size()) out += fmt::format("{}'{}'@{}", out.empty() ? "" : "|", name_of(shown[index]), centre(rect));
        return out.empty() ? std::string("none") : out;
    };
    const access_pane::AdminButton& manager = view_.manager_button();
    // The manager button is listed only if a press can reach it: shown, enabled and given a width
    // by the paint.
    return fmt::format(" list={} members={} manager={}", rows(view_.list_rows(), hits.list_rows),
                       rows(view_.detail_rows(), hits.detail_rows),
                       manager.shown && manager.enabled && hits.manager.width > 0.0f
                           ? fmt::format("'{}'@{}", manager.text, centre(hits.manager))
                           : std::string("none"));
}

void TeamsWindow::paint_overlay(ui_paint::PaintSink& sink, const ui_paint::Rect&) {
    if (frame_.hidden()) return;
    // The add-people list hangs over the detail column, under the prompt.
    painter_.paint_candidates(sink, theme_, fonts(), view_, directory_, look_, content_rect(), photos_.lookup(scale_),
                              pointer_.hover());
    painter_.paint_prompt(sink, theme_, fonts(), view_, look_, content_rect(), pointer_.hover());
}

bool TeamsWindow::pointer_moved(float x, float y) {
    if (!open_) return false;
    const ui_paint::Rect frame = frame_.frame_rect(host_).frame;
    // A running frame drag takes the move for itself, and hovers stay as they were until it ends.
    if (frame_.drag.kind != ui_frames::DragState::Kind::None) {
        frame_.drag_to(host_.x, host_.y, x, y);
        return true;
    }
    const bool over = frame_.hit_test(frame, {x, y}).kind == ui_frames::WindowHit::Kind::Close;
    bool changed = frame_.close_button.hovered != over;
    frame_.close_button.hovered = over;
    // The |= evaluates its right side whatever `changed` holds, so the view's hover follows even
    // when the close button's has just changed.
    changed |= pointer_.move(view_, painter_.hits(), {x, y}, painter_);
    return changed;
}

std::optional<std::uint8_t> TeamsWindow::cursor_kind(float x, float y) {
    if (!open_) return std::nullopt;
    // The frame's resize handles win over the view's column splitter where the two overlap.
    if (const auto cursor = frame_.cursor_at(frame_.frame_rect(host_).frame, {x, y}))
        return static_cast<std::uint8_t>(*cursor);  // the same four edge kinds, in the same order
    if (pointer_.resize_cursor_at(view_, painter_.hits(), {x, y}))
        return static_cast<std::uint8_t>(ui_frames::CursorKind::ResizeHorizontal);
    return std::nullopt;
}

// Also used by focus_lost: the release may go elsewhere once the pointer or the focus is gone, so
// a running drag and held presses are ended here.
void TeamsWindow::pointer_left() {
    frame_.close_button.hovered = false;
    frame_.end_drag();
    painter_.prompt_release();
    pointer_.pointer_left();
}

void TeamsWindow::press(float x, float y, bool) {
    if (!open_) return;
    keyboard_ = true;
    const ui_paint::Point at{x, y};
    const ui_paint::Rect frame = frame_.frame_rect(host_).frame;
    // An open prompt gets every press, wherever it lands, so the title bar, the edges and the
    // close button do not react until it is gone.
    if (view_.prompt().mode != access_pane::PromptMode::kNone) {
        pointer_.press(view_, painter_.hits(), at, &painter_);
        return;
    }
    // In its own window the title bar and the edges move and resize the window itself.
    const ui_frames::WindowHit hit = frame_.hit_test(frame, at);
    if (hit.kind == ui_frames::WindowHit::Kind::Title) {
        // A default WindowDrag means a move; for an edge the first field is true and the other two
        // tell the sides.
        drag_ = WindowDrag{};
        return;
    }
    if (hit.kind == ui_frames::WindowHit::Kind::Edge) {
        drag_ = WindowDrag{true, static_cast<std::int8_t>(hit.horizontal), static_cast<std::int8_t>(hit.vertical)};
        return;
    }
    if (hit.kind == ui_frames::WindowHit::Kind::Close) {
        // Only arms the close button; the window closes in `release`, if the frame accepts it
        // there.
        frame_.press(frame, at);
        return;
    }
    if (ui_paint::contains(content_rect(), at)) pointer_.press(view_, painter_.hits(), at);
}

void TeamsWindow::release(float x, float y, std::uint64_t) {
    if (!open_) return;
    const ui_paint::Point at{x, y};
    // A press that began on the close button ends here either way: if frame_.release refuses the
    // point, the window stays open and the view hears nothing of it.
    if (frame_.drag.kind == ui_frames::DragState::Kind::ClosePressed) {
        if (frame_.release(at)) close_frame();
        return;
    }
    frame_.end_drag();
    pointer_.release(view_, painter_.hits(), at, &painter_);
    submit_actions();
}

bool TeamsWindow::wheel(float x, float y, float delta, bool, bool) {
    return open_ && pointer_.wheel(view_, painter_, {x, y}, delta);
}

void TeamsWindow::form_key(const FormKey& key) {
    if (!open_) return;
    keyboard_ = true;
    if (key.kind == FormKey::Kind::kText) {
        // Typed text goes to the prompt's input, else to the field that has the keyboard.
        if (view_.prompt().mode != access_pane::PromptMode::kNone) view_.prompt_type(key.text);
        else view_.insert_text(key.text);
        return;
    }
    const auto admin = admin_key(key.kind);
    const bool taken = admin && view_.key(*admin);
    // Actions from this key go out before an Escape can close the frame.
    submit_actions();
    // Escape belongs to the view first; only one it did not take closes the window.
    if (!taken && key.kind == FormKey::Kind::kEscape) close_frame();
}

void TeamsWindow::close_frame() {
    open_ = false;
    frame_.close_button.hovered = false;
    frame_.end_drag();
    drag_.reset();
    // Its hovers and held presses do not wait for the next time it opens.
    pointer_.pointer_left();
    frame_.close();
    // Here the content closes itself, so it has to ask for its window to be hidden; close_window
    // leaves this unset, since its caller hides the window on true.
    hide_requested_ = true;
}

bool TeamsWindow::close_window() {
    // Nothing is asked of the user here, so the answer is true in either case, and closing a
    // second time changes nothing.
    if (open_) {
        open_ = false;
        frame_.close();
    }
    return true;
}

}  // namespace velmar::velmar_client
