#pragma once
// Decides, per event kind, which tables of the event store a decoded notification changes: model
// output is attributed to the session whose output channel carries it, session-only events must
// come from a session, a session's own tool results echoed back are dropped, and removals that
// cannot be honoured become diagnostics. The store is only read; the caller applies the writes:
//
//   apply_store_writes(store, route_notification(std::move(notification), store), now);
//
// Runs on the thread that owns the store, once a notification, after the previous one's writes
// were applied.
#include <vector>

#include "net/event_store/event_store.hpp"
#include "net/protocol/records/notification.hpp"

namespace velmar::pipeline {

std::vector<event_store::StoreWrite> route_notification(protocol::DecodedNotification notification,
                                                   const event_store::EventStore& store);

}  // namespace velmar::pipeline
