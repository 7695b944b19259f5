#include "app/velmar_client/app/ports.hpp"

#include "app/velmar_client/app/app.hpp"

namespace velmar::velmar_client {

DeckPort* root_deck_port(App& app) { return app.windows.empty() ? nullptr : app.windows.front().deck.get(); }

std::optional<PanelBadge> badge_of(PanelMark mark) {
    switch (mark) {
        case PanelMark::kClean: return std::nullopt;
        case PanelMark::kUnsaved:
        case PanelMark::kSaving: return PanelBadge{.state = 1};
        case PanelMark::kForeign: return PanelBadge{.state = 2};
        case PanelMark::kFailed: return PanelBadge{.state = 5};
    }
    return std::nullopt;
}

PanelMark mark_of(const std::optional<PanelBadge>& badge) {
    if (!badge) return PanelMark::kClean;
    switch (badge->state) {
        case 1:
        case 4: return PanelMark::kUnsaved;
        case 2:
        case 3: return PanelMark::kForeign;
        case 5: return PanelMark::kFailed;
        default: return PanelMark::kClean;
    }
}

void forget_promotion(App& app) {
    if (app.forget_promotion) app.forget_promotion();
}

}  // namespace velmar::velmar_client
