/*
 * Offers a frame to the asset hook, then the user-choice hook, then the reply filter, and decodes
 * it as a notification if none of them takes it. The order matters because the first taker ends
 * the intake with a return.
 */
#include "net/pipeline/intake.hpp"

#include <string>
#include <variant>

#include "net/pipeline/asset_frames.hpp"
#include "net/pipeline/event_route.hpp"
#include "net/pipeline/notification_decode.hpp"
#include "net/pipeline/user_choices.hpp"
#include "net/protocol/commands/service_command.hpp"

namespace velmar::pipeline {

void pipeline_ingest(event_store::EventStore& store, std::string_view type_name, std::string_view text, std::uint64_t now) {
    // The test is on the result, not on the list inside it, so a hook can claim a frame and still
    // write nothing.
    if (auto writes = asset_event_ingest(type_name, text, store)) {
        event_store::apply_store_writes(store, std::move(*writes), now);
        return;
    }
    if (auto writes = user_choice_ingest(type_name, text)) {
        event_store::apply_store_writes(store, std::move(*writes), now);
        return;
    }
    // Replies belong to the pending-command registry; only a refused subscription is worth a row.
    if (protocol::is_command_reply(type_name)) {
        if (type_name == "NewSubscriptionResponseDTO") {
            if (auto rejected = protocol::subscription_reply_ingest(text))
                store.record_diagnostic(std::move(*rejected), now);
        }
        return;
    }
    NotificationOutcome outcome = decode_notification(type_name, text);
    if (auto* decoded = std::get_if<Decoded>(&outcome)) {
        // Routing finishes reading the store before apply_store_writes starts to change it.
        event_store::apply_store_writes(store, route_notification(std::move(decoded->notification), store), now);
    } else if (auto* unknown = std::get_if<UnknownKind>(&outcome)) {
        store.record_diagnostic("unknown event type '" + unknown->text + "'; dropped", now);
    } else {
        store.record_diagnostic("undecodable frame: " + std::get<Undecodable>(outcome).text, now);
    }
}

}  // namespace velmar::pipeline
