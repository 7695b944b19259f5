#pragma once
// Paints the sharing dialog and the audience picker as sheets over their host: the dialog's
// title, search box and results, the "WHO HAS ACCESS" rows, general access and footer; the
// picker's question, its three choices and the team list.
//
//   ShareDialogPainter dialog;  dialog.layout(share_view, host, theme, fonts);   // in the frame step
//   dialog.paint(sink, theme, fonts, share_view, host);
//   dialog.paint_popups(overlay_sink, theme, fonts, share_view, host);
//   AudiencePickerPainter picker;  picker.layout(audience_picker, host, fonts);
//   picker.paint(sink, theme, fonts, audience_picker, host);
#include "access/access_pane/audience_picker.hpp"
#include "access/access_pane/choice_rows.hpp"
#include "access/access_pane/row_window.hpp"
#include "access/access_pane/share_pointer.hpp"
#include "access/access_pane/share_view.hpp"
#include "access/access_pane/team_admin_paint.hpp"
#include "ui/ui_edit/edit_paint.hpp"

namespace velmar::access_pane {

// Contrast of two sRGB colours, (lighter + 0.05) / (darker + 0.05).
float contrast_ratio(ui_paint::Rgba a, ui_paint::Rgba b);
// The ink of the result dropdown's hints and second lines: `faint` while it keeps a contrast of
// 4.5 against the dropdown's fill, else `muted`.
ui_paint::Rgba result_hint_ink(ui_paint::Rgba faint, ui_paint::Rgba muted, ui_paint::Rgba field_fill);

class ShareDialogPainter {
public:
    // Once a frame before painting, while the sheet shows or moves: gives the dialog the fonts,
    // sizes the sheet for the host (or where the user moved or sized it, from `input`), places its
    // sections and lays the list out at the painter scale.
    void layout(ShareView& view, ui_paint::Rect host, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts,
                const PhotoLookup& photos = {}, const SharePointer* input = nullptr);
    // Draws what the last layout placed; `input` gives the hovered part.
    void paint(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts,
               const ShareView& view, ui_paint::Rect host, const PhotoLookup& photos = {},
               const SharePointer* input = nullptr);
    // The results under the search field and the open level menu, drawn above the dialog in the
    // host's overlay layer; after paint().
    void paint_popups(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts,
                      const ShareView& view, ui_paint::Rect host, const PhotoLookup& photos = {},
                      const SharePointer* input = nullptr);
    const ShareHits& hits() const { return hits_; }
    // The host's caret blink: the focused search shows its caret while visible.
    void set_caret_visible(bool visible) { caret_visible_ = visible; }
    // Device pixels a point where the dialog paints; the list snaps its rows to them.
    void set_scale(float scale) { scale_ = scale > 0.01f ? scale : 0.01f; }

    // A wheel step (`delta` in lines, positive away from the user) moves the open level menu
    // wherever the pointer is, else the rows when the pointer is over them: three rows a line.
    // True when something moved.
    bool scroll(ShareView& view, ui_paint::Point at, float delta);
    std::size_t first_row() const { return rows_.first; }

private:
    // `sink` fades with the sheet; `unfaded` takes what stays at full strength ("Done").
    void paint_body(ui_paint::PaintSink& sink, ui_paint::PaintSink& unfaded, const ui_paint::Theme& theme,
                    ui_paint::FontSystem& fonts, const ShareView& view, ui_paint::Rect host,
                    const SharePointer* input);
    void paint_results(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts,
                       const ShareView& view, const PhotoLookup& photos, const ShareHover& hover);
    // The open level menu where its combo box placed its list.
    void paint_menu(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts,
                    const ShareView& view);
    // The general-access rows shaped once; made again when the item's options or the width change.
    void refresh_option_rows(const ShareItem& item, float content_width, ui_paint::FontSystem& fonts);
    // Shapes, at layout, every text the next paint draws (title, headings, level labels, notice,
    // hint, description, footer, the buttons and the results), so painting only places them; a
    // new look drops them all first.
    void shape_labels(const ShareView& view, ui_paint::FontSystem& fonts);

    AccessBadges badges_;
    ShareMetrics metrics_;
    ShareHits hits_;
    ui_edit::EditPaint field_paint_;
    RowWindow rows_;
    std::vector<ChoiceRow> option_rows_;
    std::vector<std::pair<std::string, access::GeneralAccess>> shaped_options_;  // the notes the rows were shaped from
    float shaped_note_width_ = 0.0f;
    bool caret_visible_ = false;
    float scale_ = 1.0f;
    std::optional<std::uint64_t> shaped_look_;  // the view's look the labels were shaped at
};

class AudiencePickerPainter {
public:
    // Once a frame before painting, while the sheet shows or moves: shapes the rows and places the
    // sheet (where the user moved or sized it, from `input`), the item line and the two boxes.
    void layout(const AudiencePicker& picker, ui_paint::Rect host, ui_paint::FontSystem& fonts,
                const PickerPointer* input = nullptr);
    // Draws what the last layout placed; `input` gives the hovered part.
    void paint(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts,
               const AudiencePicker& picker, ui_paint::Rect host, const PickerPointer* input = nullptr);
    const PickerHits& hits() const { return hits_; }

private:
    void paint_body(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts,
                    const AudiencePicker& picker, ui_paint::Rect host, const PickerPointer* input);

    // The picker's rows shaped once; made again when their texts, the teams or the picker's
    // labels (a new look) change.
    void shape_rows(const AudiencePicker& picker, ui_paint::FontSystem& fonts);

    // Where the last layout put the sheet, the item line and the choice and team boxes (the team
    // box empty while it is hidden).
    struct Placed {
        ui_paint::Rect sheet{}, choices{}, teams{};
        ui_paint::Point item_line{};
    };

    AccessBadges badges_;
    ShareMetrics metrics_;
    PickerHits hits_;
    Placed placed_;
    std::vector<ChoiceRow> choice_rows_, team_rows_;
    std::vector<std::string> shaped_choices_;  // the texts the choice rows were shaped from
    std::vector<std::pair<access::TeamId, std::string>> shaped_teams_;
    std::optional<std::uint64_t> shaped_labels_;  // the picker's labels the rows were shaped at
};

}  // namespace velmar::access_pane
