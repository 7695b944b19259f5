#pragma once
// The wire side of the Hub page's channel feed menu: what the wire slot's feeds know of a channel.
// The subscriptions listed on the channel can be published as signals; on the offline arm the
// mock's recorded views say how many publications each has, for "Show changes".
//
// The App's wire slot adds the feeds publishing on the channel ("Show on dashboard").
//
//   hub_page.set_feed_lookup(with_publishing(studio_feed_lookup(studio), wire_slot));
#include "app/velmar_client/deck/pages.hpp"
#include "app/velmar_client/slots/small_helpers.hpp"

namespace velmar::velmar_client {

class StudioHost;
class WireSlot;

// Reads the slot `wire` answers at each double click.
HubHost::FeedLookup wire_feed_lookup(SlotSource<WireSlot> wire);
// Over the slot the Studio's Wire section reads.
HubHost::FeedLookup studio_feed_lookup(StudioHost& studio);
// Adds what `wire` lists as publishing on the channel; the slot must outlive the lookup.
HubHost::FeedLookup with_publishing(HubHost::FeedLookup base, WireSlot& wire);

}  // namespace velmar::velmar_client
