#pragma once
// A feed owner's avatar in a square: the photo tile when the owner has one, else the initials on
// a tile in one of the theme's six avatar tints, picked by the owner's key so it never changes.
//   paint_owner_avatar(sink, owner, initials ? &*initials : nullptr, square, theme);
#include <string>

#include "access/principals/principal.hpp"
#include "paint/ui_paint/paint_sink.hpp"
#include "paint/ui_paint/text.hpp"
#include "paint/ui_paint/theme.hpp"

namespace velmar::wire_pane {

// The feed's owner as the directory names it; with a photo its tile shows, else its initials.
struct DetailOwner {
    principals::PrincipalId principal;
    std::string display;
    bool has_photo = false;
};

// `initials` is the owner's shaped initials, or null when there are none to show.
void paint_owner_avatar(ui_paint::PaintSink& sink, const DetailOwner& owner, const ui_paint::TextBuffer* initials,
                        const ui_paint::Rect& square, const ui_paint::Theme& theme);

}  // namespace velmar::wire_pane
