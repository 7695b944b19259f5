#pragma once
// Payload records of the message and file events: a person's input, a received e-mail, a
// fragment of a model's answer, the processing state of a session turn, an uploaded file and the
// conversation state, with the file reference that input and tool results carry.
//
// Each is read from the event object of a decoded notification (json::from_value, or the
// decode_*_payload functions below, whose error texts begin with the event type id and ": ").
// Keys are matched exactly; "eventTypeId", "routingDetails" and other unknown keys are skipped.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/json/read.hpp"
#include "net/protocol/words.hpp"

namespace velmar::protocol {

struct FileReference {
    std::string file_name;
    std::string mime_type;
    std::string file_url;

    friend bool operator==(const FileReference&, const FileReference&) = default;
};
// The client's own form of a file reference (inside the files of a command): exactly the three
// keys in this order, each a string, none left out even when empty.
void write_file_reference(const FileReference& file, std::string& out);

// "Input"
struct InputWire {
    std::string text;
    std::optional<std::string> model_id;
    std::optional<std::string> parent_id;
    std::vector<FileReference> files;

    friend bool operator==(const InputWire&, const InputWire&) = default;
};

struct EmailAttachmentSummary {
    std::string name;
    std::string content_type;

    friend bool operator==(const EmailAttachmentSummary&, const EmailAttachmentSummary&) = default;
};

// "EmailReceived"
struct EmailWire {
    std::string sender_email_address;
    std::int64_t sent_date_time = 0;  // as the backend sends it
    std::string recipient_email;
    std::string subject;
    std::string body;
    std::vector<EmailAttachmentSummary> attachment_summaries;

    friend bool operator==(const EmailWire&, const EmailWire&) = default;
};

// "LLMFragment"
struct TextWire {
    std::string text;

    friend bool operator==(const TextWire&, const TextWire&) = default;
};

// "SessionProcessing"; the verb stays a word here and is parsed by the decoder.
struct ProcessingWire {
    std::string verb;
    std::optional<std::string> parent_id;

    friend bool operator==(const ProcessingWire&, const ProcessingWire&) = default;
};

// "FileUploaded". Its name key is "filename" (lower case) and the URL comes second, unlike
// FileReference.
struct FileUploadedWire {
    std::string filename;
    std::string file_url;
    std::string mime_type;

    friend bool operator==(const FileUploadedWire&, const FileUploadedWire&) = default;
};

// "ConversationState"; the state stays a word here and is parsed by the decoder.
struct StateWire {
    std::string state;

    friend bool operator==(const StateWire&, const StateWire&) = default;
};

// What the decoded "SessionProcessing" event holds.
struct ProcessingPayload {
    Verb verb = Verb::kAdd;
    std::optional<std::string> parent_id;

    friend bool operator==(const ProcessingPayload&, const ProcessingPayload&) = default;
};

// Decoders of the event kinds, given the event type id (used only in texts) and the whole event
// object, a json::Value or a json::DocNode. A failure is one text: "<id>: " and the reader's message, or "<id>: unknown verb
// '<word>'" / "<id>: unknown state '<word>'" with the word exactly as sent.
template <class Tree>
std::expected<InputWire, std::string> decode_input_payload(std::string_view type_id, const Tree& event);
template <class Tree>
std::expected<EmailWire, std::string> decode_email_payload(std::string_view type_id, const Tree& event);
template <class Tree>
std::expected<TextWire, std::string> decode_fragment_payload(std::string_view type_id, const Tree& event);
template <class Tree>
std::expected<ProcessingPayload, std::string> decode_processing_payload(std::string_view type_id, const Tree& event);
template <class Tree>
std::expected<FileUploadedWire, std::string> decode_file_uploaded_payload(std::string_view type_id, const Tree& event);
template <class Tree>
std::expected<BusyState, std::string> decode_state_payload(std::string_view type_id, const Tree& event);

// The shared shape of the decoders: "<id>: <message>" texts.
std::string payload_error(std::string_view type_id, std::string_view message);
std::string unknown_verb_error(std::string_view type_id, std::string_view word);

template <class T, class Tree>
std::expected<T, std::string> read_payload(std::string_view type_id, const Tree& event) {
    auto record = [&] {
        if constexpr (std::is_same_v<Tree, json::Value>) return json::from_value<T>(event);
        else return json::from_node<T>(event);
    }();
    if (!record) return std::unexpected(payload_error(type_id, record.error().message));
    return std::move(*record);
}

}  // namespace velmar::protocol

VELMAR_JSON_EXTERN_FROM_VALUE(velmar::protocol::FileReference);
VELMAR_JSON_EXTERN_FROM_VALUE(velmar::protocol::InputWire);
VELMAR_JSON_EXTERN_FROM_NODE(velmar::protocol::InputWire);
VELMAR_JSON_EXTERN_FROM_VALUE(velmar::protocol::EmailAttachmentSummary);
VELMAR_JSON_EXTERN_FROM_VALUE(velmar::protocol::EmailWire);
VELMAR_JSON_EXTERN_FROM_NODE(velmar::protocol::EmailWire);
VELMAR_JSON_EXTERN_FROM_VALUE(velmar::protocol::TextWire);
VELMAR_JSON_EXTERN_FROM_NODE(velmar::protocol::TextWire);
VELMAR_JSON_EXTERN_FROM_VALUE(velmar::protocol::ProcessingWire);
VELMAR_JSON_EXTERN_FROM_NODE(velmar::protocol::ProcessingWire);
VELMAR_JSON_EXTERN_FROM_VALUE(velmar::protocol::FileUploadedWire);
VELMAR_JSON_EXTERN_FROM_NODE(velmar::protocol::FileUploadedWire);
VELMAR_JSON_EXTERN_FROM_VALUE(velmar::protocol::StateWire);
VELMAR_JSON_EXTERN_FROM_NODE(velmar::protocol::StateWire);
VELMAR_JSON_EXTERN_READ(velmar::protocol::FileReference);
