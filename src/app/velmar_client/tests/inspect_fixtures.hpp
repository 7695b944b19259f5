#pragma once
// What the "Event" window's tests share: a small data-service answer with its specification, the
// target record of an inspected event, and two publications of one feed.
#include <string>

#include <fmt/format.h>

#include "app/velmar_client/satellite/inspected_model.hpp"
#include "hub/hub/session.hpp"

namespace velmar::velmar_client::inspect_fixtures {

// A desk P&L answer with its specification; `rates` and `credit` are the two desks' P&L.
inline std::string desk_answer(double rates, double credit, bool with_fx = false) {
    const std::string fx = with_fx ? R"(, "FX": {"aggregates": [12, 1]})" : "";
    return fmt::format(
        R"({{"dataViewSpecDTO": {{"name": "Desk P&L", "dataSpec": {{"type": "Trade"}},
              "rowGroupings": [{{"id": "desk", "name": "Desk"}}],
              "columns": [{{"id": "pnl", "name": "P&L"}}, {{"id": "trades", "name": "Trades"}}]}},
            "metadata": {{"warningMessages": ["prices from the close"]}},
            "tree": {{"columns": [{{"id": "pnl"}}, {{"id": "trades"}}],
              "root": {{"children": {{"Rates": {{"aggregates": [{}, 3]}}, "Credit": {{"aggregates": [{}, 4]}}{}}}}}}}}})",
        rates, credit, fx);
}

inline hub::InspectTarget inspect_target_at(std::uint64_t entry) {
    return hub::InspectTarget{.reply_to = std::nullopt, .kind = "publication", .channel = "desk-pnl", .entry = entry,
                              .time = 0};
}

inline PublicationPair desk_pair(std::string previous, std::string current) {
    return PublicationPair{.feed = "desk-pnl",
                           .previous = {.label = "#41", .time_ms = -1500, .payload = std::move(previous)},
                           .current = {.label = "#42", .time_ms = 2500, .payload = std::move(current)}};
}

}  // namespace velmar::velmar_client::inspect_fixtures
