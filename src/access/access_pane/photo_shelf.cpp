#include "access/access_pane/photo_shelf.hpp"

#include <algorithm>

#include "access/principals/principal.hpp"
#include "paint/render_core/layout_helpers.hpp"

namespace velmar::access_pane {

PhotoLookup PhotoShelf::lookup(float scale) {
    return [this, scale](const PrincipalId& who, float side) -> std::optional<std::uint64_t> {
        const Ask ask{principals::AvatarKey::hash(who), render_core::scale_px(side, scale > 0.0f ? scale : 1.0f)};
        if (held_.contains(ask)) return ask.first;
        missed_ = true;
        if (std::ranges::find(asks_, ask) == asks_.end()) asks_.push_back(ask);
        return std::nullopt;
    };
}

}  // namespace velmar::access_pane
