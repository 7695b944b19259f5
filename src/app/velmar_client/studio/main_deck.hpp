#pragma once
// The main window's deck as start-up builds it: the motion mode from DASH_DECK_MOTION (its line
// returned for the caller to write), then the Hub page and the Studio over its services.
//   MainDeck built = build_main_deck(look, icons, env::get("DASH_DECK_MOTION"));
//   window.deck = std::move(built.deck);  // the Hub page is one hosting of the App's hub slot
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/velmar_client/deck/deck.hpp"
#include "app/velmar_client/studio/studio_host.hpp"
#include "hub/hub_slot/shell.hpp"

namespace velmar::velmar_client {

class App;
class HubHost;

struct MainDeck {
    std::unique_ptr<Deck> deck;
    HubHost* hub = nullptr;  // owned by the deck
    StudioHost* studio = nullptr;  // owned by the deck
    std::uint64_t hub_index = 0, studio_index = 0;
    std::string motion_line;  // the deck's switch motion, for the caller to write
};

MainDeck build_main_deck(LookSource look, hub_slot::HubSlot hub, std::shared_ptr<const ui_paint::IconSource> icons,
                         std::optional<std::string_view> motion_setting, Deck::Options options = {},
                         StudioServices studio = {});

}  // namespace velmar::velmar_client
