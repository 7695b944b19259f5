#pragma once
// What an ask of the "Event" window computes away from the frame thread: an event's payload read
// as a data-service answer and turned into a fixed snapshot with its built view (`model_of`), or
// two publications of a data feed compared into a changes view (`compute_changes`). Pure
// functions of their arguments: they run on a worker, or inline while the window has no pool.
//
//   std::optional<InspectedData> data = model_of(ask, payload_text, chart_shown, keep);
//   InspectResult changes = compute_changes(ask, pair, keep);  // text, plus the view when it succeeded
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "dataview/dataview/build/built_view.hpp"
#include "dataview/dataview/model/view_data.hpp"
#include "dataview/dataview/spec/view_spec.hpp"
#include "feeds/feed_service/feed_fire.hpp"
#include "hub/hub_pane/inspector/payload.hpp"

namespace velmar::velmar_client {

// The data-view pane's model of a fixed snapshot: never refreshed, never live.
struct InspectedModel {
    static constexpr std::uint8_t kInspectedKind = 2;
    std::uint8_t kind = kInspectedKind;
    std::string name;
    std::vector<std::string> warnings;
    dataview::SharedViewData snapshot;
    dataview::DataViewSpec spec;
    std::uint64_t ask = 0;
};

struct InspectedData {
    InspectedModel model;
    std::shared_ptr<const dataview::BuiltView> view;
};

// One ask's answer. `payload`, prepared where the ask ran, replaces what the inspector shows (a
// comparison's summary); the inspected event keeps its own payload, which the inspector prepared
// as it followed the event, when it is none.
struct InspectResult {
    std::optional<InspectedData> data;
    std::optional<hub_pane::inspect::PreparedPayload> payload;
    std::uint64_t ask = 0;
    bool table_mode = false;  // the pane switches to its table on adoption
};

// The payload as a data-service answer with its specification; none when it is no such answer,
// reports errors or carries no data. `keep`: the pane's tables keep state across builds.
std::optional<InspectedData> model_of(std::uint64_t ask, std::string_view payload, bool chart_shown, bool keep);

// One publication of a data feed: on the live arm the run's notification as the hub's event store
// keeps it, decoded when compared; offline the feed's fire, which never had a text to decode.
struct Publication {
    std::string label;
    std::int64_t time_ms = 0;
    std::variant<feed_service::StoredEvent, feed_service::FeedFire> run;
};
// Both publications hold the same form: one arm makes the pair.
struct PublicationPair {
    std::string feed;
    Publication previous, current;
};

// The two publications compared by the feeds client and shown as the diff's change table: one
// row a changed cell, labelled by position, values as their columns format them.
InspectResult compute_changes(std::uint64_t ask, const PublicationPair& pair, bool keep);

}  // namespace velmar::velmar_client
