#pragma once
// Paints the sharing dialog and the audience picker as sheets over their host: the dialog's
// title, search box and results, the "WHO HAS ACCESS" rows, general access and footer; the
// picker's question, its three choices and the team list.
//
//   ShareDialogPainter dialog;  dialog.paint(sink, theme, fonts, share_view, host);
//   dialog.paint_popups(overlay_sink, theme, fonts, share_view, host);
//   AudiencePickerPainter picker;  picker.paint(sink, theme, fonts, audience_picker, host);
#include "access/access_pane/audience_picker.hpp"
#include "access/access_pane/share_view.hpp"
#include "access/access_pane/team_admin_paint.hpp"

namespace velmar::access_pane {

// Where the last paint put what the pointer can press; rows carry their index in the view's list.
struct ShareHits {
    ui_paint::Rect sheet{}, close{}, search{}, done{}, notice{}, open_team{}, menu{};
    std::vector<std::pair<ui_paint::Rect, std::size_t>> results, level_cells, toggles, removes, options, menu_entries;
};

struct PickerHits {
    ui_paint::Rect sheet{}, close{};
    std::vector<ui_paint::Rect> choices, teams;
};

// The sheets' sizes (the dialog's and the picker's are the same record).
struct ShareMetrics {
    float title_size = 13, title_line = 18, secondary_size = 11, secondary_line = 14;
    float gap = 8, inset = 12, row_height = 40, sheet_width = 520, header = 44, padding = 16;
};

class ShareDialogPainter {
public:
    void paint(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts,
               const ShareView& view, ui_paint::Rect host, const PhotoLookup& photos = {});
    // The results under the search field and the open level menu, drawn above the dialog in the
    // host's overlay layer; after paint().
    void paint_popups(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts,
                      const ShareView& view, ui_paint::Rect host, const PhotoLookup& photos = {});
    const ShareHits& hits() const { return hits_; }

private:
    void paint_results(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts,
                       const ShareView& view, ui_paint::Rect field, ui_paint::Rect host, const PhotoLookup& photos);
    void paint_level_menu(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts,
                          const ShareView& view, ui_paint::Rect host);

    AccessBadges badges_;
    ShareMetrics metrics_;
    ShareHits hits_;
};

class AudiencePickerPainter {
public:
    void paint(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts,
               const AudiencePicker& picker, ui_paint::Rect host);
    const PickerHits& hits() const { return hits_; }

private:
    AccessBadges badges_;
    ShareMetrics metrics_;
    PickerHits hits_;
};

// Routes the pointer to the sharing dialog by where its painter put things. Parts act on a
// release inside the part that was pressed; a press outside the sheet closes the dialog.
class SharePointer {
public:
    // True while the dialog is open (it takes every press then).
    bool press(ShareView& view, const ShareHits& hits, ui_paint::Point at);
    void release(ShareView& view, const ShareHits& hits, ui_paint::Point at);
    void pointer_left() { armed_ = Armed::kNone; }

private:
    enum class Armed : std::uint8_t { kNone, kClose, kDone, kOption, kLevelCell, kToggle, kRemove, kOpenTeam, kMenuEntry, kResult };
    Armed armed_ = Armed::kNone;
    std::size_t index_ = 0;
};

// The same for the audience picker: a press outside the sheet or a click on its close button
// cancels the pending action.
class PickerPointer {
public:
    bool press(AudiencePicker& picker, const PickerHits& hits, ui_paint::Point at);
    void release(AudiencePicker& picker, const PickerHits& hits, ui_paint::Point at);

private:
    bool close_armed_ = false;
};

}  // namespace velmar::access_pane
