#pragma once
// The event store's collection rows in the hub's own reading (hub/hub/live_records.hpp).
#include <string>
#include <vector>

#include "hub/hub/live_records.hpp"
#include "hub/hub/session.hpp"
#include "net/pipeline/collections.hpp"

namespace velmar::velmar_hub {

std::vector<hub::ChannelRow> hub_channel_rows(const pipeline::CollectionRows& rows);
hub::EventSnapshot hub_events(const pipeline::CollectionRows& rows);
std::vector<hub::SessionRow> hub_session_rows(const pipeline::CollectionRows& rows);
std::vector<std::string> session_ids(const std::vector<hub::SessionRow>& rows);
hub::ConversationStates hub_conversation_states(const pipeline::CollectionRows& rows);
std::vector<hub::LiveTurn> hub_live_turns(const pipeline::CollectionRows& rows);
std::vector<hub::UserChoiceRow> hub_questions(const pipeline::CollectionRows& rows);

// One decoded notification as a transcript event.
hub::TranscriptEvent transcript_event(const event_store::NotificationWire& notification);

}  // namespace velmar::velmar_hub
