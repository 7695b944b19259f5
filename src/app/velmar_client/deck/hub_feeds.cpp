#include "app/velmar_client/deck/hub_feeds.hpp"

#include "app/velmar_client/slots/wire_slot.hpp"
#include "app/velmar_client/studio/sections.hpp"
#include "app/velmar_client/studio/studio.hpp"
#include "feeds/velmar_wire/wire_mock.hpp"

namespace velmar::velmar_client {

HubPage::FeedLookup wire_feed_lookup(const WireSection& wire) {
    return [&wire](std::string_view channel) {
        hub_slot::FeedMenuInputs inputs;
        for (const feed_service::FeedEntry& entry : wire.model.entries) {
            // Signals carry no view: only subscriptions can be published from here.
            if (entry.address.channel != channel || !entry.spec) continue;
            inputs.views.emplace_back(entry.id, entry.address.topic);
        }
        if (const auto* mock = dynamic_cast<const velmar_wire::WireMock*>(wire.feed.get())) {
            for (const auto& [name, events] : mock->view_for(channel))
                inputs.seeded.emplace_back(name, static_cast<std::size_t>(events));
        }
        return inputs;
    };
}

HubPage::FeedLookup studio_feed_lookup(StudioHost& studio) {
    // The Studio builds its sections at its first layout, which may come after the Hub's first
    // double click: the section is looked up at each ask, and until it exists it knows no feeds.
    return [&studio](std::string_view channel) {
        if (!studio.built()) return hub_slot::FeedMenuInputs{};
        return wire_feed_lookup(studio.wire())(channel);
    };
}

HubPage::FeedLookup with_publishing(HubPage::FeedLookup base, WireSlot& wire) {
    return [base = std::move(base), &wire](std::string_view channel) {
        hub_slot::FeedMenuInputs inputs = base ? base(channel) : hub_slot::FeedMenuInputs{};
        inputs.publishing = wire.feeds_publishing(channel);
        return inputs;
    };
}

}  // namespace velmar::velmar_client
