/*
 * Reaches into the App for callers that have only its forward declaration.
 */
#include "app/velmar_client/app/ports.hpp"

#include "app/velmar_client/app/app.hpp"

namespace velmar::velmar_client {

// Borrowed pointer; the front window counts as the root.
DeckPort* root_deck_port(App& app) { return app.windows.empty() ? nullptr : app.windows.front().deck.get(); }

void forget_promotion(App& app) {
    if (app.forget_promotion) app.forget_promotion();
}

}  // namespace velmar::velmar_client
