#pragma once
// A card host's Share room: the sharing dialog over the whole window, fed by the team slot's
// access model, and the audience picker a save or publish waiting for its audience opens. The pump
// opens the dialog on what the hub, the Studio or a dashboard asks to share, drains what the
// dialog queued into the model and rebuilds its rows; the window's input and frame reach the room
// through its host first while it shows, the picker before the dialog. One sheet at a time: an ask while either is
// open is refused. Frame thread only.
//
//   if (!room.open(agent_audience_choices(id, name))) say(share_busy_line(name));
//   room.sync(team_access);                      // each pump, while it shows
//   if (auto team = room.take_team_to_open()) ...;
//   room.ask_audience(item, team_access);  ...  if (auto answer = room.take_audience()) complete(*answer);
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "access/access_pane/share_paint.hpp"
#include "access/access_pane/photo_shelf.hpp"
#include "access/access_pane/share_pointer.hpp"
#include "access/access_pane/share_view.hpp"
#include "access/principals/directory.hpp"
#include "app/velmar_client/slots/access_step.hpp"
#include "paint/ui_paint/paint_sink.hpp"
#include "paint/ui_paint/text.hpp"
#include "paint/ui_paint/theme.hpp"
#include "app/velmar_client/slots/slot.hpp"
#include "app/velmar_client/app/window_types.hpp"

namespace velmar::ui_shell_gfx {
struct RunnerEvent;
}

namespace velmar::velmar_client {

// "[access] Share… on <name>: another room is open (one modal per window; close it first)"
std::string share_busy_line(std::string_view name);

// The access mock's people with its first person signed in: who the offline rooms show.
principals::Directory offline_access_directory();

// A room's wheel counts lines (one line three 40-pixel rows), a touchpad's as the stage's do: the
// distance in physical pixels at the window's `scale`, 40 a line.
float room_wheel_lines(const ui_shell_gfx::RunnerEvent& event, float scale);

// The wheel's zoom flag while a room stands over the stage is Shift (over the bare stage it is Ctrl
// without Alt); no room scrolls while it is held.
bool room_zoom_held(const ui_shell_gfx::RunnerEvent& event);

// The people the Share rooms name, shared by the App and its card hosts: the access world's offline,
// the backend's once the live directory arrives. Each replacement adds 1 to `generation`, so a host
// rebuilds its dialog's rows only when they moved.
struct SharePeople {
    principals::Directory directory;
    std::uint64_t generation = 0;
};
using SharePeopleHandle = RecordHandle<SharePeople>;

// The audience picked for the item a save or publish waits on; backing out of the picker answers
// "Just me", so the item stays with its owner.
struct AudienceAnswer {
    access_pane::ShareItem request;
    access_pane::Audience audience;
};

class ShareRoom {
public:
    // `directory` names the people the rows and the search show, its "me" marked "(you)".
    explicit ShareRoom(principals::Directory directory);
    // The picker keeps the addresses of the room's pointer record, hit rectangles and area.
    ShareRoom(const ShareRoom&) = delete;
    ShareRoom& operator=(const ShareRoom&) = delete;

    // The people the rows and the search name from now on (the live arm's directory).
    void set_directory(principals::Directory directory) {
        directory_ = std::move(directory);
        repaint_ = true;
    }
    // The offline people take the photo states `people` (the App's) give them.
    void take_photo_states(const principals::Directory& people) { access_pane::take_photo_states(directory_, people); }
    // The App's look change counter: a new font or text size shapes the dialog's and the
    // picker's texts again at the next layout.
    void set_look(std::uint64_t changes) { look_ = changes; }
    // The photos the last paints drew as initials while they were ready (avatar hash, device
    // pixels); the frame loop hands each to the renderer and says so with `photo_delivered`.
    std::vector<access_pane::PhotoShelf::Ask> take_photo_asks() { return photos_.take_asks(); }
    void photo_delivered(std::uint64_t hash, std::uint32_t pixels) {
        photos_.delivered(hash, pixels);
        repaint_ = true;
    }

    // Opens the dialog on the item; false (the item dropped) while the dialog or the picker is open.
    bool open(access_pane::ShareItem item);
    // The dialog or the picker is open: the window's one modal.
    bool modal_open() const { return view_.is_open() || picker_.is_open(); }
    // Shown or still fading: the window lays it out, paints it and sends it input.
    bool sheet_visible() const { return view_.sheet_visible() || picker_.sheet_visible(); }
    // The dialog's search is focused: typed text goes to it.
    bool wants_text_input() const { return view_.wants_text_input(); }

    // Opens the picker asking who may see the item, its teams from `pane`; false (the action
    // dropped) while the dialog or the picker is open.
    bool ask_audience(access_pane::ShareItem request, const access::AccessPane& pane);
    std::optional<AudienceAnswer> take_audience() { return std::exchange(answer_, std::nullopt); }
    // A key for the open picker (Escape backs out); a finished choice waits as the answer to its item.
    bool picker_key(std::string_view name);

    // Hands what the dialog queued to the access model (general access also waits for the pump as
    // a visibility change, "Open team" as the team to open) and rebuilds the rows when the model or
    // the people moved. True when it queued anything.
    bool sync(access::AccessPane& pane);
    std::optional<access::TeamId> take_team_to_open() { return std::exchange(team_to_open_, std::nullopt); }
    std::vector<VisibilityChange> take_visibility_changes() { return std::exchange(visibility_, {}); }
    // Something waits for the pump: what the dialog queued (the watch an opening asks for, a
    // close, a change of access), a picked audience, a team or a visibility change to hand on.
    // Input and opening only queue, so the frame loop folds this into its pump deadline.
    // A key, text, press or release on the dialog since the last sync wants one too.
    bool wants_pump() const {
        return view_.has_outbox() || answer_.has_value() || team_to_open_.has_value() || !visibility_.empty() ||
               view_.input_count() != synced_input_;
    }

    // Steps the dialog's fade and its list and menu, then the picker's fade; true while any moves.
    bool animate(float dt);
    // Something shown changed since the last call (a sync, the pointer, the fade).
    bool take_repaint() { return std::exchange(repaint_, false); }
    // The focused search field's caret as the frame loop blinks it: a new key whenever the room
    // opens again or the text changes (the blink starts lit again); none while nothing is focused.
    std::optional<std::uint64_t> caret_owner() const;
    void show_caret(bool visible);

    // An event of the window while the room shows: none when it is not the room's (it is hidden);
    // else whether something shown changed. Modal: nothing passes it. The pointer and the wheel
    // go through the room's pointer operations; keys and text to the open sheet.
    std::optional<bool> input(const ui_shell_gfx::RunnerEvent& event, ui_paint::Rect host, float scale = 1.0f);
    // Once a frame while a sheet shows, before painting: the dialog's fonts, its sheet's size and
    // place in `host`, and its list at `scale` device pixels a logical pixel.
    void layout(ui_paint::Rect host, const ui_paint::Theme& theme, float scale, ui_paint::FontSystem& fonts);
    // The dialog, then the picker, as the last layout placed them.
    void paint(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts,
               ui_paint::Rect host);
    // Over them: the search's results and the open level menu.
    void paint_overlay(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts,
                       ui_paint::Rect host);
    // The picker takes the pointer while open, and its presses and release while it fades over a
    // closed dialog.
    bool picker_takes_pointer() const { return picker_.is_open() || (picker_.sheet_visible() && !view_.is_open()); }
    // The picker while it takes the pointer, else the open dialog.
    bool pointer_down(float x, float y);
    bool pointer_move(float x, float y);
    bool pointer_up(float x, float y);
    // Swallowed while the picker is open; the open dialog's list or menu scrolls unless `flag`.
    bool scroll(float x, float y, float delta, bool flag);
    // The dialog and the picker both let go.
    bool pointer_left();
    // The cursor over the point: the picker's when it is open, else the dialog's, the arrow elsewhere.
    CursorShape cursor_at(float x, float y) const;
    CursorShape cursor_at(ui_paint::Point at) const { return cursor_at(at.x, at.y); }
    // The window's cursor when it should change: a sheet's resize shapes over its edges while the
    // room shows, the arrow once it hides again.
    std::optional<CursorShape> take_cursor_change();

    const access_pane::ShareView& view() const { return view_; }
    const principals::Directory& directory() const { return directory_; }
    const access_pane::ShareHits& hits() const { return view_.hits(); }
    const access_pane::AudiencePicker& picker() const { return picker_; }
    const access_pane::PickerHits& picker_hits() const { return picker_painter_.hits(); }
    const access_pane::PickerPointer& picker_pointer() const { return picker_pointer_; }

private:
    bool key(std::string_view name);
    // A picker's pick waits for the pump as the answer to its item.
    void collect_answer();

    principals::Directory directory_;
    access_pane::ShareView view_;
    access_pane::AudiencePicker picker_;
    access_pane::PickerPointer picker_pointer_;
    access_pane::AudiencePickerPainter picker_painter_;
    access_pane::PhotoShelf photos_;
    float scale_ = 1.0f;  // device pixels a logical pixel at the last layout, for the photos it asks for
    std::uint64_t look_ = 0;
    std::optional<std::uint64_t> picker_look_;  // the look the picker's rows were built at
    std::optional<access_pane::ShareItem> audience_request_;  // the item the open picker asks about
    std::optional<AudienceAnswer> answer_;
    std::optional<access::TeamId> team_to_open_;
    std::vector<VisibilityChange> visibility_;
    ui_paint::Point pointer_at_{};  // where the wheel scrolls and the cursor is asked
    ui_paint::Rect host_{};         // the area of the last layout, where the sheets are dragged
    CursorShape cursor_set_ = CursorShape::kDefault;
    std::uint64_t opened_ = 0;
    std::uint64_t synced_input_ = 0;  // the dialog's input count at the last sync
    bool repaint_ = false;
};

}  // namespace velmar::velmar_client
