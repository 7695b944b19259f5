#pragma once
// The pointer over the sharing dialog and the audience picker, routed by where their painters put
// each part (`ShareHits`, `PickerHits`). Parts act on a release inside the part that was pressed;
// a press outside a sheet closes it. The dialog's sheet can be moved by its title band and resized
// by its edges; what the pointer rests on is kept as `ShareHover` for the painter.
//
//   pointer.press(view, painter.hits(), at);    pointer.release(view, painter.hits(), at);
//   if (pointer.move(view, painter.hits(), at, host)) repaint();
//   painter.paint(sink, theme, fonts, view, host, photos, &pointer);
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "access/access_pane/audience_picker.hpp"
#include "access/access_pane/share_view.hpp"
#include "paint/ui_paint/paint_sink.hpp"
#include "ui/ui_frames/float_window.hpp"

namespace velmar::access_pane {

// Where the last paint put what the pointer can press; rows carry their index in the view's list.
struct ShareHits {
    ui_paint::Rect sheet{}, close{}, search{}, done{}, notice{}, open_team{}, menu{};
    ui_paint::Rect list{};  // the rows' viewport, where the wheel scrolls them
    std::vector<std::pair<ui_paint::Rect, std::size_t>> results, level_cells, toggles, removes, options, menu_entries;
    std::vector<std::pair<ui_paint::Rect, std::size_t>> add_buttons;  // one a shown result, at its right end
};

struct PickerHits {
    ui_paint::Rect sheet{}, close{};
    std::vector<ui_paint::Rect> choices, teams;
};

enum class SharePart : std::uint8_t {
    kNone, kClose, kDone, kOption, kLevelCell, kToggle, kRemove, kOpenTeam, kResult, kAddButton
};

// The part the pointer rests on; while a press is held only the pressed part shows, pressed
// while the pointer stays over it.
struct ShareHover {
    SharePart part = SharePart::kNone;
    std::size_t index = 0;
    bool pressed = false;
    std::string key;  // a row part's row
    bool is(SharePart which, std::size_t at = 0) const { return part == which && index == at; }
    bool is_row(SharePart which, const std::string& row) const { return part == which && key == row; }
    friend bool operator==(const ShareHover&, const ShareHover&) = default;
};

class SharePointer {
public:
    SharePointer();

    // True while the dialog is open (it takes every press then).
    bool pointer_down(ShareView& view, const ShareHits& hits, ui_paint::Point at);
    void pointer_up(ShareView& view, const ShareHits& hits, ui_paint::Point at);
    // Hover and the sheet's move or resize; true when the picture changes.
    bool pointer_move(ShareView& view, const ShareHits& hits, ui_paint::Point at, ui_paint::Rect host);
    // The pointer left the window: hover, presses and drags end. True when the picture changes.
    bool pointer_left(ShareView& view);
    // The resize shape over the sheet's edges (or during a resize); none elsewhere or while closed.
    std::optional<ui_frames::CursorKind> cursor_at(const ShareView& view, const ShareHits& hits,
                                                   ui_paint::Point at) const;

    // Drops the hover and the held press of a row part once the view gave its rows anew (an item,
    // a rebuild): they named rows that may be gone. Before each layout and each event.
    void follow(const ShareView& view);

    const ShareHover& hover() const { return hover_; }
    // A press is held on a part: `hover` names that part until the release.
    bool held() const { return armed_ != SharePart::kNone; }
    // Where the user moved or sized the sheet; the painter centres it until then.
    const ui_frames::FloatWindow& sheet() const { return sheet_; }

private:
    ShareHover part_at(const ShareView& view, const ShareHits& hits, ui_paint::Point at) const;

    SharePart armed_ = SharePart::kNone;
    std::size_t index_ = 0;
    std::string key_;  // the pressed row part's row
    ShareHover hover_;
    ui_frames::FloatWindow sheet_;
    std::uint64_t row_records_ = 0;  // the view's row records these hover and press records belong to
};

// What the pointer rests on in the audience picker: its close button, a choice or a team row.
struct PickerHover {
    enum class Part : std::uint8_t { kNone, kClose, kChoice, kTeam };
    Part part = Part::kNone;
    std::size_t index = 0;
    bool is(Part which, std::size_t at = 0) const { return part == which && index == at; }
    friend bool operator==(const PickerHover&, const PickerHover&) = default;
};

// The same for the audience picker: a press outside the sheet or a click on its close button
// answers "Just me". Its sheet moves by its title band and resizes by its edges, like
// the dialog's.
class PickerPointer {
public:
    PickerPointer();

    bool pointer_down(AudiencePicker& picker, const PickerHits& hits, ui_paint::Point at);
    // Also while the sheet fades out after an answer: the release still ends a drag and drops the
    // close button's press, so nothing stays armed for the next opening.
    void pointer_up(AudiencePicker& picker, const PickerHits& hits, ui_paint::Point at);
    // Hover, or the sheet's move or resize; true when the picture changes.
    bool pointer_move(const AudiencePicker& picker, const PickerHits& hits, ui_paint::Point at, ui_paint::Rect host);
    // The pointer left the window: hover, the held press and a drag end.
    bool pointer_left(AudiencePicker& picker);
    // The resize shape over the sheet's edges (or during a resize); none elsewhere or while closed.
    std::optional<ui_frames::CursorKind> cursor_at(const AudiencePicker& picker, const PickerHits& hits,
                                                   ui_paint::Point at) const;

    const PickerHover& hover() const { return hover_; }
    // True while a press on the close button is held.
    bool close_held() const { return close_armed_; }
    // Where the user moved or sized the sheet; the painter centres it until then.
    const ui_frames::FloatWindow& sheet() const { return sheet_; }

private:
    PickerHover part_at(const AudiencePicker& picker, const PickerHits& hits, ui_paint::Point at) const;

    bool close_armed_ = false;
    PickerHover hover_;
    ui_frames::FloatWindow sheet_;
};

}  // namespace velmar::access_pane
