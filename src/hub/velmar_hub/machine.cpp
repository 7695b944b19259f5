/*
 * Folds batches of connection events and frames into the event store, commits once per batch, and
 * notes which collections that commit made stale. Queries compute their rows from the store on
 * demand, so the stale list only tells a caller when asking again is worthwhile.
 */
#include "hub/velmar_hub/machine.hpp"

#include <algorithm>

#include "net/pipeline/intake.hpp"

namespace velmar::velmar_hub {

HubMachine::HubMachine()
    : collections_{pipeline::catalogue_channel_views(),   pipeline::catalogue_transcript_events(),
                   pipeline::session_list_query(),        pipeline::catalogue_conversation_states(),
                   pipeline::catalogue_live_turns(),      pipeline::catalogue_user_choices()} {}

void HubMachine::ingest(std::vector<MachineInput> inputs, std::int64_t now) {
    // The store counts time unsigned, so a negative clock becomes 0; a plain cast would turn -1
    // into the largest value.
    const std::uint64_t store_now = now < 0 ? 0 : static_cast<std::uint64_t>(now);
    for (MachineInput& input : inputs) {
        if (std::holds_alternative<MachineInput::Registered>(input.value)) {
            ready_ = true;
            // The backend forgets subscriptions with the connection; they go again.
            event_store::append_resends(pending_, outbox_);
        } else if (std::holds_alternative<MachineInput::Disconnected>(input.value)) {
            ready_ = false;
        } else {
            const auto& frame = std::get<MachineInput::Frame>(input.value);
            pending_.offer_reply(frame.type, frame.body);
            pipeline::pipeline_ingest(store_, frame.type, frame.body, store_now);
        }
    }
    const event_store::ChangeSet change = store_.commit();
    // Each ingest replaces this list, even for an empty batch, so changed() must be read before
    // the next one.
    changed_.clear();
    for (const pipeline::CollectionSpec& spec : collections_)
        if (spec.stale_after(change)) changed_.push_back(spec.name);
    // Expiry follows the replies, so a reply in the same batch as its deadline is offered first.
    pending_.expire(now);
}

std::uint64_t HubMachine::submit(protocol::ServiceCommand command, std::int64_t now) {
    return event_store::submit_command(pending_, jobs_, std::move(command), ready_, now, outbox_);
}

bool HubMachine::changed(std::string_view collection) const {
    return std::find(changed_.begin(), changed_.end(), collection) != changed_.end();
}

pipeline::CollectionRows HubMachine::query(std::string_view collection) const {
    for (const pipeline::CollectionSpec& spec : collections_)
        if (spec.name == collection) return spec.compute(store_);
    return {};
}

}  // namespace velmar::velmar_hub
