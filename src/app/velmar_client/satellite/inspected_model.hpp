#pragma once
// What an ask of the "Event" window computes away from the frame thread: an event's payload read
// as a data-service answer and turned into a fixed snapshot with its built view (`model_of`), or
// two publications of a data feed compared into a changes view (`compute_changes`). Pure
// functions of their arguments: they run on a worker, or inline while the window has no pool.
//
//   std::optional<InspectedData> data = model_of(ask, payload_text, chart_shown);
//   InspectResult changes = compute_changes(ask, pair);  // text, plus the view when it succeeded
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dataview/dataview/build/built_view.hpp"
#include "dataview/dataview/model/view_data.hpp"
#include "dataview/dataview/spec/view_spec.hpp"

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

// One ask's answer. `text` replaces the payload the inspector shows (the changes summary); the
// inspected event keeps its own payload when it is empty.
struct InspectResult {
    std::optional<InspectedData> data;
    std::optional<std::string> text;
    std::uint64_t ask = 0;
    bool table_mode = false;  // the pane switches to its table on adoption
};

// The payload as a data-service answer with its specification; none when it is no such answer,
// reports errors or carries no data.
std::optional<InspectedData> model_of(std::uint64_t ask, std::string_view payload, bool chart_shown);

// A publication the offline feed kept already decoded: the answer and the specification it ran.
struct DecodedPublication {
    dataview::DataViewSpec spec;
    dataview::SharedViewData data;
};

// One publication of a data feed as the hub's transcript holds it.
struct Publication {
    std::string label;
    std::int64_t time_ms = 0;
    std::string payload;  // the data-service answer it published
    // Read instead of the payload when present: the offline feed never had the answer's text.
    std::optional<DecodedPublication> decoded;
};
struct PublicationPair {
    std::string feed;
    Publication previous, current;
};

// The two publications compared by the feeds client and shown as the diff's change table: one
// row a changed cell, labelled by position, values as their columns format them.
InspectResult compute_changes(std::uint64_t ask, const PublicationPair& pair);

}  // namespace velmar::velmar_client
