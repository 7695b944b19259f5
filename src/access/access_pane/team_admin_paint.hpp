#pragma once
// Paints the team administration view: the list column (mode segments, search box, team or
// person rows, "New team…"), and the detail column (avatar, title, add-people box, member or team
// rows with their badges and pending texts, description and bottom buttons). Labels are shaped
// once and kept until their text changes.
//
//   TeamAdminPainter painter;
//   painter.paint(sink, theme, fonts, view, TeamAdminLook::medium(), {0, 0, 900, 560});
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "access/access_pane/admin_rows.hpp"
#include "access/access_pane/row_window.hpp"
#include "access/access_pane/team_admin.hpp"
#include "access/principals/directory.hpp"
#include "ui/ui_frames/frame_paint.hpp"
#include "paint/ui_paint/label.hpp"
#include "paint/ui_paint/paint_sink.hpp"
#include "paint/ui_paint/text.hpp"
#include "paint/ui_paint/theme.hpp"

namespace velmar::access_pane {

// Whether a point falls on a box that is shown: the left and top edges count, the others do not.
inline bool admin_hit(const ui_paint::Rect& rect, ui_paint::Point at) {
    return rect.width > 0 && rect.height > 0 && at.x >= rect.x && at.x < rect.x + rect.width && at.y >= rect.y &&
           at.y < rect.y + rect.height;
}

// The window's three size presets, S, M and L: 47 numbers each in the order of the look record
// (the eighth a font weight). The view's painter reads the band, the section, body and small text
// pairs, the spacing steps, the list rows and the avatars, buttons and fields of them.
using TeamAdminPreset = std::array<float, 47>;
inline constexpr TeamAdminPreset kTeamAdminSmall{24, 11, 14, 8, 11, 18, 4, 600, 12, 16, 10, 13, 2, 3, 5, 7, 11, 14, 20.5, 26, 18.5, 24, 16.5, 21, 14.5, 19, 13.5, 19, 12.5, 17, 12.5, 18, 11.5, 16, 11, 15, 34, 26, 22, 32, 240, 26, 9, 3, 2, 460, 12};
inline constexpr TeamAdminPreset kTeamAdminMedium{28, 12, 16, 10, 12, 20, 5, 600, 13, 18, 11, 14, 2, 4, 6, 8, 12, 16, 22, 28, 20, 26, 18, 24, 16, 21, 15, 21, 14, 19, 14, 20, 13, 18, 12, 17, 40, 30, 26, 36, 280, 28, 9, 3, 2, 520, 14};
inline constexpr TeamAdminPreset kTeamAdminLarge{32, 13, 18, 12, 13, 22, 6, 600, 14, 20, 12, 16, 2, 5, 7, 9, 14, 18, 24, 30, 22, 28, 20, 26, 18, 23, 17, 23, 16, 21, 16, 23, 15, 21, 13.5, 19, 46, 34, 30, 40, 320, 30, 10, 4, 2, 580, 16};

// The sizes the window passes by the user's text size.
struct TeamAdminLook {
    float section_size, section_line, body_size, body_line, small_size, small_line;
    float gap, side_padding, block_padding, band_height, row_height, detail_avatar, list_width, button_height;
    float field_height;
    float candidate_avatar, remove_icon, error_gap;  // error_gap: between the prompt's input and its error text
    // The fields this look holds, taken from their places in a preset (counted from 1 there).
    static constexpr TeamAdminLook from_preset(const TeamAdminPreset& p) {
        const auto at = [&p](std::size_t place) { return p[place - 1]; };
        return {at(2), at(3), at(9), at(10), at(11), at(12), at(16), at(17), at(18), at(1), at(37), at(40), at(41),
                at(42), at(42), at(38), at(47), at(14)};
    }
    static constexpr TeamAdminLook small() { return from_preset(kTeamAdminSmall); }
    static constexpr TeamAdminLook medium() { return from_preset(kTeamAdminMedium); }
    static constexpr TeamAdminLook large() { return from_preset(kTeamAdminLarge); }
    friend bool operator==(const TeamAdminLook&, const TeamAdminLook&) = default;
};

// The text broken at white space into lines no wider than `max_width` (a longer word stands alone);
// every line feed ends a line, and an empty piece gives an empty line.
std::vector<std::string> wrap_lines(std::string_view text, float size, float line, float max_width,
                                    ui_paint::FontSystem& fonts);

// The initials of `text` shaped as one line (the badges' initials; "?" for a name with no word).
ui_paint::TextBuffer initials_text(std::string_view text, float size, float line, std::uint16_t weight,
                                   ui_paint::FontSystem& fonts);
// A one-line label no wider than `max_width`: a longer text ends in "…".
ui_paint::Label fitted_label(std::string_view text, float size, float line, float max_width, ui_paint::FontSystem& fonts);

// A field's caret at `x`; a caret scrolled past the clip is not drawn (the fields do not scroll).
void paint_end_caret(ui_paint::PaintSink& sink, float x, float top, float line, ui_paint::Rect clip, ui_paint::Rgba ink);

// Avatar badges and shaped labels shared by the access views; labels are shaped once per text.
class AccessBadges {
public:
    const ui_paint::TextBuffer& label(ui_paint::FontSystem& fonts, std::string_view text, float size, float line,
                                      std::uint16_t weight = 400);
    // A person's initials for a badge `side` wide (0.42 of it, at least 8), shaped once.
    const ui_paint::TextBuffer& initials(ui_paint::FontSystem& fonts, std::string_view name, float side);
    // The badge of `subject` through the painter, every part at `alpha`: a team's icon on a soft
    // square of the badge colour; a person's photo when delivered, else the `initials` given
    // (nothing more when none) on their tint.
    void paint_avatar(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const AvatarSubject& subject,
                      const ui_paint::TextBuffer* initials, ui_paint::Rect rect, const PhotoLookup& photos, float alpha);
    // The same with the initials made here.
    void paint_avatar(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts,
                      const AvatarSubject& subject, ui_paint::Rect rect, const PhotoLookup& photos, float alpha);

    // The live field texts pass through here too, one entry per keystroke: past `most` entries the
    // cache starts again. Call only between paints, while no shaped text is in use.
    static constexpr std::size_t kMostLabels = 512;  // the view's fixed texts are far fewer
    void bound(std::size_t most) {
        if (labels_.size() > most) labels_.clear();
    }
    // Drops every shaped text, for a change of font.
    void clear() {
        labels_.clear();
        initials_.clear();
    }

private:
    std::map<std::tuple<std::string, float, std::uint16_t>, ui_paint::TextBuffer> labels_;
    std::map<std::pair<std::string, float>, ui_paint::TextBuffer> initials_;
};

// The caret stops of a field's text: for the start of every character and for the end, its x
// from the text's left edge and its byte offset.
using CaretStops = std::vector<std::pair<float, std::size_t>>;
CaretStops caret_stops(std::string_view text, float size, float line, ui_paint::FontSystem& fonts);
// The byte offset of the stop nearest to `x` (measured like the stops); 0 without stops.
std::size_t offset_at(const CaretStops& stops, float x);

// Where the last paint put what the pointer can press.
struct TeamAdminHits {
    ui_paint::Rect bounds{};  // the whole view
    std::array<ui_paint::Rect, 2> segments{};
    ui_paint::Rect list_search{}, new_team{}, delete_team{}, admin{}, manager{}, add_field{};
    ui_paint::Rect list_area{}, detail_area{};  // where the two lists scroll
    ui_paint::Rect divider{};                   // the grab area of the split between the columns
    std::vector<std::pair<ui_paint::Rect, std::size_t>> list_rows, detail_rows, removes;  // with their row index
    std::vector<std::pair<ui_paint::Rect, std::size_t>> candidates;  // the add-people list, when open
    ui_paint::Rect candidates_box{};                                 // and its whole panel
    std::vector<ui_paint::Rect> prompt_buttons;  // the open prompt's, "Cancel" first
    ui_paint::Rect prompt_window{};               // and its window
    ui_paint::Rect prompt_input{};                // and its input, with its text's inset and stops
    float prompt_input_inset = 0.0f;
    CaretStops prompt_input_stops;
    float field_text_inset = 8.0f;                // from a field's left edge to its text
    CaretStops list_search_stops, add_field_stops;
};

// What the pointer rests on, for the painter; while a press is held only the pressed part shows,
// pressed while the pointer stays over it.
enum class AdminPart : std::uint8_t {
    kNone, kTeamsSegment, kPeopleSegment, kNewTeam, kDeleteTeam, kAdmin, kManager, kRemove, kCandidate, kListRow,
    kDetailRow, kPromptButton
};
struct AdminHover {
    AdminPart part = AdminPart::kNone;
    std::size_t index = 0;  // the row of a row part
    bool pressed = false;
    bool is(AdminPart which, std::size_t at = 0) const { return part == which && index == at; }
    friend bool operator==(const AdminHover&, const AdminHover&) = default;
};

class TeamAdminPainter {
public:
    static constexpr float kMinListWidth = 200.0f, kMinDetailWidth = 320.0f, kDividerGrab = 11.0f;

    TeamAdminPainter();

    void paint(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts,
               const TeamAdminView& view, const TeamAdminLook& look, ui_paint::Rect bounds,
               const PhotoLookup& photos = {}, const AdminHover& hover = {});

    // The "New team" or "Delete …?" prompt over the view, when one is open; its buttons light as
    // `hover` says.
    void paint_prompt(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts,
                      const TeamAdminView& view, const TeamAdminLook& look, ui_paint::Rect bounds,
                      const AdminHover& hover = {});
    // The open prompt's window is moved by its title strip: a press there starts the drag (true),
    // a move carries it (true when it moved), a release ends it.
    bool prompt_press(ui_paint::Point at);
    bool prompt_drag(ui_paint::Point at);
    void prompt_release();


    // The people the add-people field offers, in a list under it; drawn above the view (the host's
    // overlay layer), after paint().
    // Where the add-people list opens under `field` and how much of it shows, in `bounds`.
    struct Dropdown {
        bool open = false, more = false;
        std::size_t shown = 0;
        float scale = 1.0f, top = 0.0f, height = 0.0f;
    };
    static Dropdown dropdown(const TeamAdminView& view, const TeamAdminLook& look, ui_paint::Rect field,
                             ui_paint::Rect bounds);
    void paint_candidates(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts,
                          const TeamAdminView& view, const principals::Directory& directory, const TeamAdminLook& look,
                          ui_paint::Rect bounds, const PhotoLookup& photos = {}, const AdminHover& hover = {});

    const TeamAdminHits& hits() const { return hits_; }

    // A wheel step over either list moves it by three rows a notch (delta positive away from the
    // user); true when it moved. The lists show whole rows and keep the selected one in view.
    bool scroll(ui_paint::Point at, float delta);
    std::size_t list_first() const { return list_.first; }

    // The host's caret blink: the focused field shows its caret while visible.
    void set_caret_visible(bool visible) { caret_visible_ = visible; }
    // The same for the prompt's input; it is lit until the host says otherwise.
    void set_prompt_caret_visible(bool visible) { prompt_caret_visible_ = visible; }
    // Device pixels per logical pixel, so the divider can land on a whole device pixel.
    void set_device_scale(float scale) { device_scale_ = scale; }
    // After a change of font family or size: every text is shaped again at the next paint, the
    // two lists' row labels included.
    void fonts_changed();
    // Rows that moved in a rebuild slide to their places; true while they move.
    bool animate(float dt);

    // The divider follows a drag to `x`: the list column keeps at least 200 and the detail column
    // 320. True when it moved. The first paint places it at the look's list width.
    bool drag_divider(float x);

private:
    // The row painters' style from the look and theme; every frame, before the lists paint.
    void prepare_rows(const ui_paint::Theme& theme, ui_paint::FontSystem& fonts, const TeamAdminLook& look,
                      const PhotoLookup& photos);

    AccessBadges badges_;
    std::shared_ptr<RowPainterStyle> style_;
    AdminTable<ListRow> list_table_;
    AdminTable<DetailRow> detail_table_;
    TeamAdminHits hits_;
    RowWindow list_, detail_;
    std::optional<float> split_;  // the list column's share of the width, once laid out
    bool caret_visible_ = false;
    bool prompt_caret_visible_ = true;
    ui_paint::Rect bounds_{};
    // The kit's prompt, opened again whenever the view's prompt shows something else.
    std::optional<ui_paint::Label> title_label_;  // the detail's title, fitted to the column
    float title_room_ = 0.0f;
    ui_frames::Prompt prompt_;
    float device_scale_ = 1.0f;
    std::optional<ui_frames::PromptTexts> prompt_texts_;
    std::string prompt_shown_;
    // The two fields' caret stops, measured again only when their texts change.
    std::array<std::pair<std::string, CaretStops>, 3> stops_;  // and the prompt's input
};

// Routes the pointer to the view by where the painter put things: buttons act on a release
// inside the button that was pressed; the divider between the columns drags.
class TeamAdminPointer {
public:
    // True when the press fell inside the view (a press that hits nothing drops the fields' focus).
    // With the painter, a press on an open prompt's title strip moves the prompt.
    bool press(TeamAdminView& view, const TeamAdminHits& hits, ui_paint::Point at, TeamAdminPainter* painter = nullptr);
    void release(TeamAdminView& view, const TeamAdminHits& hits, ui_paint::Point at, TeamAdminPainter* painter = nullptr);
    // Hover, the divider's drag, or a drag selecting in a field; true when the picture changes.
    bool move(TeamAdminView& view, const TeamAdminHits& hits, ui_paint::Point at, TeamAdminPainter& painter);
    // The pointer left the window: hover, presses and the drag end. True when the picture changes.
    bool pointer_left();
    // The column-resize cursor over the divider (and during its drag) while no prompt is open.
    bool resize_cursor_at(const TeamAdminView& view, const TeamAdminHits& hits, ui_paint::Point at) const;
    // A wheel step over either list scrolls it; an open prompt swallows the wheel. True when a
    // list moved.
    bool wheel(const TeamAdminView& view, TeamAdminPainter& painter, ui_paint::Point at, float delta) const;

    const AdminHover& hover() const { return hover_; }

private:
    AdminHover part_at(const TeamAdminHits& hits, ui_paint::Point at) const;
    static AdminHover prompt_part_at(const TeamAdminView& view, const TeamAdminHits& hits, ui_paint::Point at);
    bool over_armed(const TeamAdminHits& hits, ui_paint::Point at) const;

    AdminPart armed_ = AdminPart::kNone;
    std::size_t pressed_row_ = 0;
    AdminHover hover_;
    bool dragging_divider_ = false;
    Focus selecting_ = Focus::kNone;  // the field a held press selects in
    bool selecting_prompt_ = false;   // a held press selects in the prompt's input
};

}  // namespace velmar::access_pane
