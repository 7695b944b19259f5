/*
 * Builds the lookups that say what the feeds know of a channel. The base lookup asks for the wire
 * slot anew on each call and lists the channel's subscriptions, plus the event counts of the
 * mock's views where the slot has a mock. A second lookup wraps a base one and sets the publishing
 * list from a slot it holds by reference.
 */
#include "app/velmar_client/studio/hub_feeds.hpp"

#include "app/velmar_client/slots/held_slots.hpp"
#include "app/velmar_client/slots/wire_slot.hpp"
#include "app/velmar_client/studio/sections.hpp"
#include "app/velmar_client/studio/studio_host.hpp"
#include "feeds/velmar_wire/wire_mock.hpp"

namespace velmar::velmar_client {

HubHost::FeedLookup wire_feed_lookup(SlotSource<WireSlot> wire) {
    return [wire = std::move(wire)](std::string_view channel) {
        hub_slot::FeedMenuInputs inputs;
        // An empty source and a null slot both give empty inputs rather than an error.
        WireSlot* slot = wire ? wire() : nullptr;
        if (!slot) return inputs;
        if (const wire::WireModel* feeds = slot_feeds(*slot)) {
            for (const feed_service::FeedEntry& entry : feeds->entries) {
                // Signals carry no view: only subscriptions can be published from here.
                if (entry.address.channel != channel || !entry.spec) continue;
                inputs.views.emplace_back(entry.id, entry.address.topic);
            }
        }
        if (const velmar_wire::WireMock* mock = slot_offline_feed(*slot)) {
            for (const auto& [name, events] : mock->view_for(channel))
                inputs.seeded.emplace_back(name, static_cast<std::size_t>(events));
        }
        return inputs;
    };
}

HubHost::FeedLookup studio_feed_lookup(StudioHost& studio) { return wire_feed_lookup(studio.services().wire); }

HubHost::FeedLookup with_publishing(HubHost::FeedLookup base, WireSlot& wire) {
    return [base = std::move(base), &wire](std::string_view channel) {
        hub_slot::FeedMenuInputs inputs = base ? base(channel) : hub_slot::FeedMenuInputs{};
        // Assigned, not appended: whatever the base lookup put in `publishing` is replaced.
        inputs.publishing = wire.feeds_publishing(channel);
        return inputs;
    };
}

}  // namespace velmar::velmar_client
