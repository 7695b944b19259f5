#include "app/velmar_client/satellite/offline_changes.hpp"

#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/slots/held_slots.hpp"
#include "feeds/velmar_wire/wire_mock.hpp"

namespace velmar::velmar_client {

namespace {

Publication publication_of(const feed_service::FeedFire& fire) {
    return Publication{.label = fire.event_id, .time_ms = fire.time, .run = fire};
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
    if (const velmar_wire::WireMock* slot = wire_of(app) ? slot_offline_feed(*wire_of(app)) : nullptr)
        return offline_publications(*slot, address);
    return std::nullopt;
}

}  // namespace velmar::velmar_client
