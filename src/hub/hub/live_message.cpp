/*
 * Live entries are turned into new "msg" entries in two steps: the payload type and event kind
 * decide the HubItem and the text, then both are wrapped under the old id, channel and time. The
 * source entry is left as it was.
 */
#include "hub/hub/live_message.hpp"

namespace velmar::hub {

HubItem hub_item_from_author(const EntryAuthor* author, std::optional<std::string> attachment) {
    HubItem item;
    item.attachment = std::move(attachment);
    if (author == nullptr || !author->key) {
        item.name = "?";
        return item;
    }
    item.author = *author->key;
    item.name = author->name;
    item.from_assistant = author->from_assistant;
    item.has_photo = author->has_photo;
    return item;
}

TranscriptEntry live_message_entry(const TranscriptEntry& entry) {
    // This "?" item stays when the entry carries neither an event nor a turn payload.
    HubItem item = hub_item_from_author(nullptr, std::nullopt);
    std::string text = entry.text;
    if (const EventPayload* payload = entry.payload_as<EventPayload>()) {
        const TranscriptEvent& event = *payload->event;
        const EntryAuthor* author = payload->author.key ? &payload->author : nullptr;
        if (event.kind == static_cast<std::uint8_t>(TranscriptEventKind::kEmail)) {
            item = HubItem{};
            // The sender address is the author key even when the event's author is known; that
            // author then supplies only the display name.
            item.author = PrincipalId::user(event.sender);
            item.name = author != nullptr ? payload->author.name : event.sender;
            if (!event.attachments.empty()) item.attachment = event.attachments.front();
            item.is_email = true;
        } else if (event.kind == static_cast<std::uint8_t>(TranscriptEventKind::kFile)) {
            item = hub_item_from_author(author, event.filename);
            // A file row carries its name as the attachment, so the entry's text is dropped.
            text.clear();
        } else {
            item = hub_item_from_author(author, std::nullopt);
        }
    } else if (const TurnPayload* turn = entry.payload_as<TurnPayload>()) {
        item = hub_item_from_author(turn->author.key ? &turn->author : nullptr, std::nullopt);
    }
    return TranscriptEntry::make(entry.id, entry.channel, entry.time, kMessageItemKind, std::move(text))
        .with_payload(std::make_shared<const HubItem>(std::move(item)));
}

}  // namespace velmar::hub
