#pragma once
// What the host of a followed feed takes from the wire feed (the data view's feed records:
// a publication, the feed's end, or the failure of its history page), and the order and log
// text of feed addresses.
#include <string>

#include "dataview/dataview/model/feed_records.hpp"
#include "feeds/feed_service/feed_fire.hpp"

namespace velmar::velmar_wire {

using dataview::FeedAddress;
using dataview::FeedEndReason;
using dataview::FeedEvent;
using feed_service::FeedFire;

// Followed feeds in the order the machine keeps them: channel, then topic, bytewise.
bool address_less(const FeedAddress& a, const FeedAddress& b) noexcept;
// The form log lines print: FeedAddress { channel: "…", topic: "…" }.
std::string debug_text(const FeedAddress& address);

}  // namespace velmar::velmar_wire
