/*
 * Writes the client's file reference and decodes message and file events into typed payloads. Each
 * decoder hands the event to read_payload, which picks the reader for the tree type and puts the
 * event type id before any failure text. Four of them return the record as read; the processing
 * and state decoders go on to turn its word into an enum value and refuse an unknown one.
 */
#include "net/protocol/records/message_records.hpp"

#include "base/json/document.hpp"
#include <fmt/core.h>

namespace velmar::protocol {

// Appends to out and leaves what it already holds. The values go through write_string, which has
// to supply their quotes, as the literals around them contain none. A file a.txt of type
// text/plain at u gives {"fileName":"a.txt","mimeType":"text/plain","fileUrl":"u"}.
void write_file_reference(const FileReference& file, std::string& out) {
    out.append("{\"fileName\":");
    json::write_string(file.file_name, out);
    out.append(",\"mimeType\":");
    json::write_string(file.mime_type, out);
    out.append(",\"fileUrl\":");
    json::write_string(file.file_url, out);
    out.push_back('}');
}

std::string payload_error(std::string_view type_id, std::string_view message) {
    return fmt::format("{}: {}", type_id, message);
}

std::string unknown_verb_error(std::string_view type_id, std::string_view word) {
    return fmt::format("{}: unknown verb '{}'", type_id, word);
}

// The template bodies live here and not in the header, so a call links only for the tree types
// instantiated at the end of the file; another tree type needs its own lines there.
template <class Tree>
std::expected<InputWire, std::string> decode_input_payload(std::string_view type_id, const Tree& event) {
    return read_payload<InputWire>(type_id, event);
}

template <class Tree>
std::expected<EmailWire, std::string> decode_email_payload(std::string_view type_id, const Tree& event) {
    return read_payload<EmailWire>(type_id, event);
}

template <class Tree>
std::expected<TextWire, std::string> decode_fragment_payload(std::string_view type_id, const Tree& event) {
    return read_payload<TextWire>(type_id, event);
}

template <class Tree>
std::expected<ProcessingPayload, std::string> decode_processing_payload(std::string_view type_id, const Tree& event) {
    auto record = read_payload<ProcessingWire>(type_id, event);
    if (!record) return std::unexpected(std::move(record.error()));
    const Verb verb = parse_verb(record->verb);
    // The record is still whole at this point, so the error can quote the word as sent; parent_id
    // is moved out only on success.
    if (verb == Verb::kUnknown) return std::unexpected(unknown_verb_error(type_id, record->verb));
    return ProcessingPayload{verb, std::move(record->parent_id)};
}

template <class Tree>
std::expected<FileUploadedWire, std::string> decode_file_uploaded_payload(std::string_view type_id, const Tree& event) {
    return read_payload<FileUploadedWire>(type_id, event);
}

// Only the enum value leaves this function. kUnknown is turned into an error, so a caller that
// gets a state never has to handle it.
template <class Tree>
std::expected<BusyState, std::string> decode_state_payload(std::string_view type_id, const Tree& event) {
    auto record = read_payload<StateWire>(type_id, event);
    if (!record) return std::unexpected(std::move(record.error()));
    const BusyState state = parse_busy_state(record->state);
    if (state == BusyState::kUnknown)
        return std::unexpected(fmt::format("{}: unknown state '{}'", type_id, record->state));
    return state;
}

// Events come as trees in tests and tools, as document nodes off the wire.
template std::expected<InputWire, std::string> decode_input_payload(std::string_view, const json::Value&);
template std::expected<InputWire, std::string> decode_input_payload(std::string_view, const json::DocNode&);
template std::expected<EmailWire, std::string> decode_email_payload(std::string_view, const json::Value&);
template std::expected<EmailWire, std::string> decode_email_payload(std::string_view, const json::DocNode&);
template std::expected<TextWire, std::string> decode_fragment_payload(std::string_view, const json::Value&);
template std::expected<TextWire, std::string> decode_fragment_payload(std::string_view, const json::DocNode&);
template std::expected<ProcessingPayload, std::string> decode_processing_payload(std::string_view, const json::Value&);
template std::expected<ProcessingPayload, std::string> decode_processing_payload(std::string_view, const json::DocNode&);
template std::expected<FileUploadedWire, std::string> decode_file_uploaded_payload(std::string_view, const json::Value&);
template std::expected<FileUploadedWire, std::string> decode_file_uploaded_payload(std::string_view, const json::DocNode&);
template std::expected<BusyState, std::string> decode_state_payload(std::string_view, const json::Value&);
template std::expected<BusyState, std::string> decode_state_payload(std::string_view, const json::DocNode&);

}  // namespace velmar::protocol
