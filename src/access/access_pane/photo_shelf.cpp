/*
 * Connects the badges' photo requests with the pictures the renderer holds, and copies photo
 * states between two directories.
 */
#include "access/access_pane/photo_shelf.hpp"

#include <algorithm>

#include "access/principals/directory.hpp"
#include "access/principals/principal.hpp"
#include "paint/render_core/layout_helpers.hpp"

namespace velmar::access_pane {

void take_photo_states(principals::Directory& people, const principals::Directory& from) {
    // Collected first and applied afterwards, so `people` is not changed while its entries are
    // being walked.
    std::vector<std::pair<std::uint64_t, principals::PhotoState>> states;
    for (const principals::User& user : people.entries())
        if (const principals::User* known = from.get(user.principal))
            states.emplace_back(principals::AvatarKey::hash(user.principal), known->photo);
    for (const auto& [key, state] : states) people.set_photo(key, state);
}

PhotoLookup PhotoShelf::lookup(float scale) {
    // The lookup captures the shelf by address, so it must not outlive or outlast a move of it.
    return [this, scale](const PrincipalId& who, float side) -> std::optional<std::uint64_t> {
        // A scale of zero or less counts as 1.
        const Ask ask{principals::AvatarKey::hash(who), render_core::scale_px(side, scale > 0.0f ? scale : 1.0f)};
        if (held_.contains(ask)) return ask.first;
        missed_ = true;
        // An ask taken but not delivered is noted again by the next paint.
        if (std::ranges::find(asks_, ask) == asks_.end()) asks_.push_back(ask);
        return std::nullopt;
    };
}

}  // namespace velmar::access_pane
