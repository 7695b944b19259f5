/*
 * Reads the retained fires from the app's wire slot and wraps them as a pair that compute_changes
 * compares without decoding.
 */
#include "app/velmar_client/satellite/offline_changes.hpp"

#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/slots/held_slots.hpp"
#include "app/velmar_client/slots/wire_slot.hpp"

namespace velmar::velmar_client {

namespace {

Publication publication_of(const feed_service::FeedFire& fire) {
    // The fire is copied into the variant, so the publication does not refer back to the caller's
    // object.
    return Publication{.label = fire.event_id, .time_ms = fire.time, .run = fire};
}

}  // namespace

std::optional<PublicationPair> offline_feed_changes(App& app, const dataview::FeedAddress& address) {
    if (!wire_of(app)) return std::nullopt;
    auto fires = wire_of(app)->mock_changes(address);
    if (!fires) return std::nullopt;
    // The order decides the direction of the comparison: swapped, old values would show as
    // current.
    return PublicationPair{.feed = address.topic,
                           .previous = publication_of(fires->first),
                           .current = publication_of(fires->second)};
}

}  // namespace velmar::velmar_client
