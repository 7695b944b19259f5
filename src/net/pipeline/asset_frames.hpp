#pragma once
// The backend's eight asset frame types ("velmar:Asset", "velmar:AssetList", ... ,
// "velmar:CapabilityPayload") turned into the store writes that bring the dashboard and
// capability_asset tables up to date. A listing replaces its whole table; a record equal to the
// stored row writes nothing; every frame that cannot be placed becomes one diagnostic write.
//
//   if (auto writes = asset_event_ingest(type_name, text, store)) apply_store_writes(store, *writes, now);
//
// The store is only read.
#include <optional>
#include <string_view>
#include <vector>

#include "base/json/value.hpp"
#include "net/event_store/event_store.hpp"

namespace velmar::pipeline {

// None when the type name is not one of the eight (its payload is then not read).
std::optional<std::vector<event_store::StoreWrite>> asset_event_ingest(std::string_view type_name, std::string_view text,
                                                                  const event_store::EventStore& store);

// Whether `fresh` differs from the stored row of its id. When the stored row's fetched payload
// belongs to a version `fresh` still lists, `fresh` takes that payload first, so a re-listing
// keeps a layout already fetched.
bool dashboard_row_changed(protocol::DashboardAsset& fresh, const event_store::EventStore& store);
bool capability_row_changed(protocol::CapabilityAsset& fresh, const event_store::EventStore& store);
// [DashboardGone(id)] when the table holds the id, else [].
std::vector<event_store::StoreWrite> dashboard_gone_if_known(std::int64_t asset_id, const event_store::EventStore& store);

}  // namespace velmar::pipeline
