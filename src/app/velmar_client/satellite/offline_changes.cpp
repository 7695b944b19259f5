#include "app/velmar_client/satellite/offline_changes.hpp"

#include "app/velmar_client/app/app.hpp"
#include "app/velmar_client/deck/main_deck.hpp"
#include "app/velmar_client/frame/studio_handover.hpp"
#include "app/velmar_client/slots/held_slots.hpp"
#include "app/velmar_client/studio/sections.hpp"
#include "app/velmar_client/studio/studio.hpp"
#include "feeds/velmar_wire/wire_mock.hpp"

namespace velmar::velmar_client {

namespace {

Publication publication_of(const feed_service::FeedFire& fire) {
    return Publication{.label = fire.event_id,
                       .time_ms = fire.time,
                       .payload = {},
                       .decoded = DecodedPublication{.spec = fire.spec, .data = fire.shape}};
}

const velmar_wire::WireMock* studio_offline_feed(App& app) {
    const std::optional<std::uint64_t> section = studio_section(app);
    if (!section) return nullptr;
    auto* studio = dynamic_cast<StudioHost*>(&root_deck(app)->page(*section));
    // The Studio makes its sections at its first layout; before that nothing has fired there.
    if (!studio || !studio->built()) return nullptr;
    return dynamic_cast<const velmar_wire::WireMock*>(studio->wire().feed.get());
}

}  // namespace

std::optional<PublicationPair> offline_publications(const velmar_wire::WireMock& feed,
                                                    const dataview::FeedAddress& address) {
    auto fires = feed.snapshot(address);
    if (!fires) return std::nullopt;
    return PublicationPair{.feed = address.topic,
                           .previous = publication_of(fires->first),
                           .current = publication_of(fires->second)};
}

std::optional<PublicationPair> offline_feed_changes(App& app, const dataview::FeedAddress& address) {
    if (const velmar_wire::WireMock* studio = studio_offline_feed(app))
        if (auto pair = offline_publications(*studio, address)) return pair;
    if (const velmar_wire::WireMock* slot = app.wire ? slot_offline_feed(*app.wire) : nullptr)
        return offline_publications(*slot, address);
    return std::nullopt;
}

}  // namespace velmar::velmar_client
