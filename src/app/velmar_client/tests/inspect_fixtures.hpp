#pragma once
// What the "Event" window's tests share: a small data-service answer with its specification, the
// target record of an inspected event, and two publications of one feed.
#include <memory>
#include <string>

#include <fmt/format.h>

#include "app/velmar_client/satellite/inspected_model.hpp"
#include "hub/hub/session.hpp"
#include "net/protocol/records/notification.hpp"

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

// A feed's run on channel "ch-7" as the hub's event store keeps its notification.
inline std::shared_ptr<protocol::DecodedNotification> stored_run(std::string event_id, std::int64_t time,
                                                                 std::string result, bool success = true) {
    protocol::ScheduledResult run;
    run.result = std::move(result);
    run.success = success;
    run.service_name = "seamRequestData";
    run.properties = json::Object{{"topic", json::Value("pnl")}};
    auto event = std::make_shared<protocol::DecodedNotification>();
    event->channel_id = "ch-7";
    event->routing.event_id = std::move(event_id);
    event->routing.timestamp = time;
    event->payload = std::move(run);
    return event;
}

inline PublicationPair desk_pair(std::string previous, std::string current) {
    return PublicationPair{.feed = "desk-pnl",
                           .previous = {.label = "#41", .time_ms = -1500, .run = stored_run("#41", -1500, std::move(previous))},
                           .current = {.label = "#42", .time_ms = 2500, .run = stored_run("#42", 2500, std::move(current))}};
}

}  // namespace velmar::velmar_client::inspect_fixtures
