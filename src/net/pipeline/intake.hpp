#pragma once
// The one door from an inbound socket frame into a service machine's event store. By type name
// alone it picks the asset hook, the user-choice hook, the command-reply filter or the event
// decoder and route; what it produces waits in the tables until the caller commits the batch,
// and a frame it cannot use becomes a diagnostics row.
//
//   for (const Frame& frame : batch) {
//       pending.offer_reply(frame.type, frame.text);   // the registry sees every frame first
//       pipeline_ingest(store, frame.type, frame.text, now);
//   }
//   const ChangeSet changed = store.commit();
#include <cstdint>
#include <string_view>

#include "net/event_store/event_store.hpp"

namespace velmar::pipeline {

void pipeline_ingest(event_store::EventStore& store, std::string_view type_name, std::string_view text, std::uint64_t now);

}  // namespace velmar::pipeline
