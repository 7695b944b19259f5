// The document the payload inspector shows for an entry: the telling text of its event.
#include <algorithm>

#include <fmt/format.h>

#include "hub/hub/session.hpp"

namespace velmar::hub {
namespace {

// Needs event.user_message to be set, because it is dereferenced here; event_document tests it
// before calling.
std::string tool_call_document(const TranscriptEvent& event) {
    // A call without parameters keeps this empty object, so the document has the same three keys
    // either way.
    json::Value parameters = json::Object{};
    if (event.parameters) {
        auto parsed = json::parse(*event.parameters);
        // Parameters that are not JSON are shown as the text they are.
        parameters = parsed ? std::move(*parsed) : json::Value(*event.parameters);
    }
    const json::Value call = json::Object{{"userMessage", json::Value(*event.user_message)},
                                          {"serviceName", json::Value(event.service_name)},
                                          {"parameters", std::move(parameters)}};
    return json::write_pretty(call);
}

// Chooses the text by event kind. Processing events, and codes outside the enum, which match no
// case, leave the switch and get entry_text.
std::string event_document(const TranscriptEvent& event, const std::string& entry_text) {
    switch (static_cast<TranscriptEventKind>(event.kind)) {
        case TranscriptEventKind::kMessage: return event.text;
        case TranscriptEventKind::kEmail:
            return fmt::format("From: {}\nSubject: {}\n\n{}", event.sender, event.subject, event.body);
        case TranscriptEventKind::kScheduled: return event.content;
        case TranscriptEventKind::kFile:
            return json::write(json::Object{{"filename", json::Value(event.filename)},
                                            {"mimeType", json::Value(event.mime_type)},
                                            {"fileUrl", json::Value(event.file_url)}});
        case TranscriptEventKind::kToolCall:
            return event.user_message ? tool_call_document(event) : event.content;
        case TranscriptEventKind::kToolResult: {
            // Without files the result stands alone, with no empty list after it.
            if (event.files.empty()) return event.result;
            std::string document = event.result + "\n\nfiles: [";
            for (std::size_t at = 0; at < event.files.size(); ++at) {
                // The separator goes before each name but the first, so three files give two
                // commas.
                if (at > 0) document += ", ";
                json::write_string(event.files[at], document);
            }
            return document + "]";
        }
        case TranscriptEventKind::kProcessing: break;
    }
    return entry_text;
}

}  // namespace

// An unknown entry id gives none; a known one gives a target and a document even when its channel
// is no longer listed.
std::optional<std::pair<InspectTarget, std::string>> HubSession::inspect(std::uint64_t entry_id) const {
    const TranscriptEntry* entry = transcript_.get(entry_id);
    if (entry == nullptr) return std::nullopt;
    std::string label;
    // The label comes from the channel list, then from channel_name, then from the number itself:
    // channel 42 found in neither place reads "#42".
    const auto channel = std::find_if(channels_.begin(), channels_.end(),
                                      [&](const HubChannelEntry& c) { return c.id == entry->channel; });
    if (channel != channels_.end())
        label = channel->name;
    else if (const auto key = channel_name(entry->channel))
        label = std::string(*key);
    else
        label = fmt::format("#{}", entry->channel);

    const EventPayload* payload = entry->payload_as<EventPayload>();
    // An entry that carries no EventPayload, such as a live turn or a question, shows its own
    // text.
    std::string document = payload != nullptr ? event_document(*payload->event, entry->text) : entry->text;
    // Catches an empty text from either path, for instance a message event whose text is empty, so
    // the returned document is never blank.
    if (document.empty()) document = "(no payload document)";
    return std::pair{InspectTarget{entry->reply_to, entry->kind, std::move(label), entry->id, entry->time},
                     std::move(document)};
}

}  // namespace velmar::hub
