/*
 * Paints an owner's square in layers: the tint first, then either the photo tile or the centred
 * initials, never both.
 */
#include "feeds/wire_pane/owner_avatar.hpp"


namespace velmar::wire_pane {

void paint_owner_avatar(ui_paint::PaintSink& sink, const DetailOwner& owner, const ui_paint::TextBuffer* initials,
                        const ui_paint::Rect& square, const ui_paint::Theme& theme) {
    const float side = square.width;
    // The corners scale with the square: a side of 18 gives a radius of 6.
    const float radius = side / 3.0f;
    // The tint stays under a photo until its tile arrives.
    const ui_paint::Rgba tint = theme.copy_45_50[principals::AvatarKey::tint_index(owner.principal, 6)];
    sink.fill_rounded_rect_uniform(square, radius, tint);
    if (owner.has_photo) {
        sink.image(principals::AvatarKey::hash(owner.principal), square, square, radius, 1.0f);
        return;
    }
    if (initials == nullptr) return;
    // Half the leftover room goes on each side: initials 20 wide in a square of 36 start 8 in.
    sink.text(*initials, square.x + (side - initials->first_line_width()) * 0.5f,
              square.y + (square.height - initials->line_height()) * 0.5f, square, ui_paint::Rgba{255, 255, 255, 1.0f});
}

}  // namespace velmar::wire_pane
