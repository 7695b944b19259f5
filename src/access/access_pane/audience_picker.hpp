#pragma once
// Asks who may see an item being saved or published: "Just me", "A team…" (then one of the teams)
// or "Everyone in the organisation". The answer goes to the host, which completes the pending
// save or publish; dismissing the picker (Escape, its close button, a press outside) cancels that
// action instead, so nobody publishes by backing out.
//
//   picker.open("Rates desk"); picker.sync(pane);
//   picker.press_choice(2); picker.release_choice(2);
//   if (auto answer = picker.take_result()) host.complete_pending(*answer);
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "access/access/pane.hpp"
#include "access/access_pane/sheet_fade.hpp"
#include "paint/ui_paint/paint_sink.hpp"
#include "ui/ui_frames/float_window.hpp"

namespace velmar::access_pane {

struct Audience {
    enum class Kind : std::uint8_t { kJustMe = 0, kTeam = 1, kEveryone = 2 };
    Kind kind = Kind::kJustMe;
    access::TeamId team = 0;  // kTeam
    friend bool operator==(const Audience&, const Audience&) = default;
};

struct AudienceChoice {
    std::string title, subtitle, icon;
    bool selected = false;
    bool enabled = true;
};

struct AudienceTeam {
    access::TeamId team = 0;
    std::string name;
    std::string members;  // "1 member", "3 members"
};

class PickerPointer;
struct PickerHits;

class AudiencePicker {
public:
    AudiencePicker();

    void open(std::string item_name);
    // The three choices made again from their table (what is selected and enabled kept), and the
    // header relabelled; the host calls it when the look changes.
    void build_rows();
    // The title and the line naming the item made again.
    void relabel();
    // Moves with every `build_rows` and `relabel`: the painter shapes the texts again then.
    std::uint64_t labels() const { return labels_; }
    // Takes the teams (never the administrators team) when the model's list moved.
    void sync(const access::AccessPane& pane);

    // A choice (0 to 2) or a team row acts on a release over the item that was pressed.
    void press_choice(std::size_t choice);
    void press_team(std::size_t row);
    void release_choice(std::size_t choice);
    void release_team(std::size_t row);
    // Escape, the close button, or a press outside the sheet: the item stays "Just me".
    void dismiss();
    // A key by its name while open: Escape answers "Just me" and is taken; no other key is.
    bool on_key(std::string_view key);
    // The pointer left: a held press acts on nothing.
    void drop_press() { pressed_.reset(); }

    std::optional<Audience> take_result() { return std::exchange(result_, std::nullopt); }

    // The pointer as its host hands it over. Hover, the close button's press and the sheet's
    // move and resize live in the pointer record the host wires in, which hit-tests the
    // rectangles its painter laid out last in the host's area; unwired, the picker takes nothing.
    void wire_pointer(PickerPointer* pointer, const PickerHits* hits, const ui_paint::Rect* host) {
        pointer_ = pointer;
        hits_ = hits;
        host_ = host;
    }
    bool pointer_down(float x, float y);  // true when the picture changes
    // Also while the sheet fades out after an answer.
    void pointer_up(float x, float y);
    bool pointer_move(float x, float y);
    bool pointer_left();
    std::optional<ui_frames::CursorKind> cursor_at(float x, float y) const;

    // The sheet fades in after `open` and out after every answer; `animate` moves it.
    SheetMotion animate(float dt) { return step_sheet(sheet_progress_, open_, dt, std::exchange(dirty_, false)); }
    // Open progress, 0 hidden to 1 shown.
    float sheet_progress() const { return sheet_progress_; }
    // Shown or still fading: the host paints it.
    bool sheet_visible() const { return open_ || sheet_progress_ > 0.0f; }

    bool is_open() const { return open_; }
    const std::string& title() const { return title_; }
    const std::string& item_line() const { return item_line_; }
    const std::vector<AudienceChoice>& choices() const { return choices_; }
    const std::vector<AudienceTeam>& teams() const { return teams_; }
    // The teams it offers, as the model holds them (the administrators team left out).
    const std::vector<access::Team>& team_records() const { return team_records_; }
    bool teams_shown() const { return teams_shown_; }

private:
    struct Pressed {
        bool team = false;
        std::size_t index = 0;
        bool operator==(const Pressed&) const = default;
    };
    void finish(Audience audience);
    void select(std::size_t choice);

    PickerPointer* pointer_ = nullptr;
    const PickerHits* hits_ = nullptr;
    const ui_paint::Rect* host_ = nullptr;
    bool open_ = false;
    float sheet_progress_ = 0.0f;
    bool dirty_ = false;
    std::string item_name_;
    std::string title_;
    std::string item_line_;
    std::uint64_t labels_ = 0;
    std::vector<AudienceChoice> choices_;
    std::vector<AudienceTeam> teams_;
    std::vector<access::Team> team_records_;
    std::optional<std::uint64_t> seen_teams_;
    bool teams_shown_ = false;
    std::optional<Pressed> pressed_;
    std::optional<Audience> result_;
};

}  // namespace velmar::access_pane
