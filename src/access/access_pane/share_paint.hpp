#pragma once
// Paints the sharing dialog and the audience picker as sheets over their host: the dialog's
// title, search box and results, the "WHO HAS ACCESS" rows, general access and footer; the
// picker's question, its three choices and the team list.
//
//   ShareDialogPainter dialog;  dialog.paint(sink, theme, fonts, share_view, host);
//   AudiencePickerPainter picker;  picker.paint(sink, theme, fonts, audience_picker, host);
#include "access/access_pane/audience_picker.hpp"
#include "access/access_pane/share_view.hpp"
#include "access/access_pane/team_admin_paint.hpp"

namespace velmar::access_pane {

// The sheets' sizes (the dialog's and the picker's are the same record).
struct ShareMetrics {
    float title_size = 13, title_line = 18, secondary_size = 11, secondary_line = 14;
    float gap = 8, inset = 12, row_height = 40, sheet_width = 520, header = 44, padding = 16;
};

class ShareDialogPainter {
public:
    void paint(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts,
               const ShareView& view, ui_paint::Rect host, const PhotoLookup& photos = {});

private:
    AccessBadges badges_;
    ShareMetrics metrics_;
};

class AudiencePickerPainter {
public:
    void paint(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts,
               const AudiencePicker& picker, ui_paint::Rect host);

private:
    AccessBadges badges_;
    ShareMetrics metrics_;
};

}  // namespace velmar::access_pane
