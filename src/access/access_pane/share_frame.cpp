// The sharing dialog as its host drives it: the frame's layout and paint passes and the pointer,
// through the dialog's own painter (which remembers where it put each part) and pointer (which
// keeps the hover, the held press and the sheet's drag).
#include "access/access_pane/share_paint.hpp"
#include "access/access_pane/share_pointer.hpp"
#include "access/access_pane/share_view.hpp"

namespace velmar::access_pane {

ShareView::ShareView()
    : pointer_(std::make_unique<SharePointer>()), painter_(std::make_unique<ShareDialogPainter>()) {
    painter_->set_caret_visible(true);  // a blink starts lit
}
// The destructor and moves are defaulted here, where the pointer and painter types are complete,
// as deleting them requires. A moved-from view has given both away, so it can only be destroyed or
// assigned to.
ShareView::~ShareView() = default;
ShareView::ShareView(ShareView&&) noexcept = default;
ShareView& ShareView::operator=(ShareView&&) noexcept = default;

void ShareView::layout(ui_paint::Rect host, const ui_paint::Theme& theme, float scale, ui_paint::FontSystem& fonts,
                       const PhotoLookup& photos) {
    // The pointer catches up with the view before the painter reads it for the layout, and the
    // scale is set beforehand because the layout call does not carry it.
    pointer_->follow(*this);
    painter_->set_scale(scale);
    painter_->layout(*this, host, theme, fonts, photos, pointer_.get());
}

void ShareView::paint(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts,
                      ui_paint::Rect host, const PhotoLookup& photos) {
    painter_->paint(sink, theme, fonts, *this, host, photos, pointer_.get());
}

void ShareView::paint_menu(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts,
                           ui_paint::Rect host, const PhotoLookup& photos) {
    painter_->paint_popups(sink, theme, fonts, *this, host, photos, pointer_.get());
}

bool ShareView::pointer_down(float x, float y) {
    // The press is tested against the rectangles the painter recorded last, so a layout must have
    // run for it to land on what is shown. The cell buttons are updated afterwards, from the hover
    // and press that result.
    const bool taken = pointer_->pointer_down(*this, painter_->hits(), {x, y});
    follow_cell_buttons(pointer_->hover(), pointer_->held());
    return taken;
}

bool ShareView::pointer_move(float x, float y) {
    // Without a recorded host area the pointer gets an empty rectangle.
    const bool changed =
        pointer_->pointer_move(*this, painter_->hits(), {x, y}, last_host_.value_or(ui_paint::Rect{}));
    follow_cell_buttons(pointer_->hover(), pointer_->held());
    return changed;
}

bool ShareView::pointer_up(float x, float y) {
    // Read before the release is handled, so a release that closes the dialog still counts as
    // taken.
    const bool taken = open_;
    pointer_->pointer_up(*this, painter_->hits(), {x, y});
    follow_cell_buttons(pointer_->hover(), pointer_->held());
    return taken;
}

bool ShareView::pointer_left() {
    if (!open_) return false;
    const bool changed = pointer_->pointer_left(*this);
    follow_cell_buttons(pointer_->hover(), pointer_->held());
    if (changed) dirty_ = true;
    return changed;
}

bool ShareView::scroll(float x, float y, float delta) {
    if (!open_) return false;
    // Marked for repaint even when the painter reports that nothing scrolled; the return value is
    // the painter's own answer.
    dirty_ = true;
    return painter_->scroll(*this, {x, y}, delta);
}

std::optional<ui_frames::CursorKind> ShareView::cursor_at(float x, float y) const {
    return pointer_->cursor_at(*this, painter_->hits(), {x, y});
}

// Copies the pointer's hover and press into the per-part button states. Part and press combine as
// follows: a press held on the remove button with the pointer moved off it gives hovered 0 and
// pressed 1, while the other two parts get 0 and 0.
void ShareView::follow_cell_buttons(const ShareHover& hover, bool held) {
    constexpr std::pair<RowPart, SharePart> kParts[] = {
        {RowPart::kLevelCell, SharePart::kLevelCell}, {RowPart::kRemoveButton, SharePart::kRemove},
        {RowPart::kToggle, SharePart::kToggle}};
    for (const auto& [part, shown] : kParts) {
        // The row part's enumerator is the index, so the state array needs a slot for each part
        // listed above.
        CellButtonState& state = cell_buttons_[static_cast<std::size_t>(part)];
        const bool named = hover.part == shown;
        // A held press shows hovered only while the pointer stays over its part.
        const std::uint8_t hovered = named && (!held || hover.pressed) ? 1 : 0;
        const std::uint8_t pressed = named && held ? 1 : 0;
        // Compared before the states are overwritten, so a pointer move that changes no button
        // asks for no repaint.
        if (state.hovered != hovered || state.pressed != pressed) dirty_ = true;
        state.hovered = hovered;
        state.pressed = pressed;
    }
}

void ShareView::set_caret_visible(bool visible) { painter_->set_caret_visible(visible); }

const ShareHits& ShareView::hits() const { return painter_->hits(); }

}  // namespace velmar::access_pane
