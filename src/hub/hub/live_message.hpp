#pragma once
// Live messages drawn like the offline hub's: a live entry (event, turn, question or greeting)
// becomes a "msg" entry whose payload is the HubItem the message body reads.
#include <optional>
#include <string>

#include "hub/hub/live_records.hpp"
#include "hub/hub/transcript.hpp"

namespace velmar::hub {

// Who wrote a message entry, as a message row shows it.
struct HubItem final : EntryPayload {
    std::optional<PrincipalId> author;
    std::string name;  // display name, or a sender address for e-mail
    std::optional<std::string> attachment;
    bool from_assistant = false;
    bool is_email = false;  // wins over from_assistant when a row picks its tile
    bool has_photo = false;

    friend bool operator==(const HubItem& a, const HubItem& b) {
        return a.author == b.author && a.name == b.name && a.attachment == b.attachment &&
               a.from_assistant == b.from_assistant && a.is_email == b.is_email && a.has_photo == b.has_photo;
    }
};

inline constexpr std::string_view kMessageItemKind = "msg";

// Without an author (or one without a key) the name is "?".
HubItem hub_item_from_author(const EntryAuthor* author, std::optional<std::string> attachment);
// The "msg" entry a live message, e-mail, file or question is drawn as.
TranscriptEntry live_message_entry(const TranscriptEntry& entry);

}  // namespace velmar::hub
