/*
 * Assembles the main window's deck and moves it between sections. The deck owns both pages, while
 * the returned struct keeps plain pointers and page indices for the caller. Navigation goes
 * through the deck found behind the App and queues a redraw on the first window.
 */
#include "app/velmar_client/studio/main_deck.hpp"

#include <cassert>

#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"

#include "app/velmar_client/app/ports.hpp"
#include "app/velmar_client/studio/hub_feeds.hpp"
#include "app/velmar_client/deck/pages.hpp"
#include "app/velmar_client/slots/small_helpers.hpp"

namespace velmar::velmar_client {

MainDeck build_main_deck(LookSource look, hub_slot::HubSlot hub_slot, std::shared_ptr<const ui_paint::IconSource> icons,
                         std::optional<std::string_view> motion_setting, Deck::Options options,
                         StudioServices studio_services) {
    const bool fade = deck_motion_is_fade(motion_setting);
    MainDeck built;
    built.motion_line = deck_motion_banner(fade);
    // The hub page takes a copy of `look`, as does the deck below; the Studio is built last and
    // may take the original.
    auto hub = std::make_unique<HubHost>(look, std::move(hub_slot), studio_services.text_size,
                                          studio_services.text_font);
    // The pointer is read before the page moves into the deck; the object stays where it is when
    // its unique_ptr moves.
    built.hub = hub.get();
    built.deck = std::make_unique<Deck>(look, fade, std::move(icons), std::move(options));
    built.hub_index = built.deck->add_page(std::move(hub));
    auto studio = std::make_unique<StudioHost>(std::move(look), std::move(studio_services));
    built.studio = studio.get();
    built.studio_index = built.deck->add_page(std::move(studio));
    // Set after both pages exist, since the hub's lookup reads the Studio's services.
    built.hub->set_feed_lookup(studio_feed_lookup(*built.studio));
    return built;
}

Deck* root_deck(App& app) { return dynamic_cast<Deck*>(root_deck_port(app)); }

bool go_to_section(App& app, bool skip, std::uint64_t section, std::string_view reason) {
    if (skip) return false;
    assert(!windows_of(app).empty() && "the main window exists from start-up to exit");
    Deck* deck = root_deck(app);
    if (!deck) return false;
    const bool studio = section >= 1 && section <= deck->page_count() && dynamic_cast<StudioHost*>(&deck->page(section));
    // Going anywhere but to a Studio page drops a pending promotion, and does so before the
    // switch.
    if (!studio) forget_promotion(app);
    const bool took = deck->go_to_section(section);
    // A target past the deck's sections changes nothing but still repaints.
    windows_of(app).front().redraw.emplace_back(reason);
    return took;
}

}  // namespace velmar::velmar_client
