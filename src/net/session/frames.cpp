/*
 * Writes the sign-in client's outgoing JSON frames and decodes the server's replies. The
 * json_fields overloads tell the JSON reader how to fill Registration and Redirect;
 * decode_server_frame picks one of them by the frame's type id. describe_undecodable turns a
 * frame's text into a short description that leaves out the content of sign-in frames.
 */
#include "net/session/frames.hpp"

#include "base/json/record.hpp"
#include "net/session/text.hpp"

namespace velmar::session {

// Fields in declared order, which is also the order of the positional form.
constexpr auto json_fields(json::Tag<Registration>) {
    return json::record("Registration", json::field("userEmail", &Registration::user_email).required(),
                        json::field("secureId", &Registration::secure_id).required(),
                        json::field("serverVersion", &Registration::server_version).required());
}

// Only browseToUri is marked required; a redirect without a correlationId still decodes.
constexpr auto json_fields(json::Tag<Redirect>) {
    return json::record("Redirect", json::field("correlationId", &Redirect::correlation_id),
                        json::field("browseToUri", &Redirect::browse_to_uri).required());
}

std::string write_registration_request(std::string_view credential) {
    // The literal stops after the colon because write_string adds the quotes and escapes the
    // credential itself.
    std::string out = R"({"clientOriginatingMessageTypeId":"AuthIdRegistrationRequest","secretUniqueId":)";
    json::write_string(credential, out);
    out += '}';
    return out;
}

std::string write_client_heartbeat(std::int64_t epoch_millis) {
    // Doubled braces are fmt's escape for a literal brace; the single pair takes the number. A
    // negative time is sent as 0.
    return fmt::format(R"({{"clientOriginatingMessageTypeId":"ClientHeartbeat","timestamp":{}}})",
                       epoch_millis < 0 ? 0 : epoch_millis);
}

std::expected<ServerFrame, json::Error> decode_server_frame(std::string_view text) {
    // Every inbound frame passes here: it is read in place and never kept as a tree.
    auto doc = json::Document::parse(text);
    if (!doc) return std::unexpected(std::move(doc.error()));
    const json::DocNode& root = doc->root();
    // The reader's records also have an array form, but a frame must be an object because its type
    // is looked up by key.
    if (!root.is_object()) return std::unexpected(json::Error{"server frame is not a JSON object"});
    const json::DocNode* type = root.find("serverOriginatingMessageTypeId");
    if (type == nullptr) return std::unexpected(json::Error{"missing field `serverOriginatingMessageTypeId`"});
    const std::optional<std::string_view> type_id = type->as_string();
    if (!type_id)
        return std::unexpected(json::Error{"invalid type for `serverOriginatingMessageTypeId`, expected a string"});

    // A frame with an unrecognised type id is not an error: it keeps OtherMessage, and the caller
    // still gets its type and text. A known type whose fields do not fit fails the whole decode.
    SignInMessage message = OtherMessage{};
    if (*type_id == kRedirectType) {
        auto redirect = json::from_node<Redirect>(root);
        if (!redirect) return std::unexpected(std::move(redirect.error()));
        message = std::move(*redirect);
    } else if (*type_id == kRegistrationType) {
        auto registration = json::from_node<Registration>(root);
        if (!registration) return std::unexpected(std::move(registration.error()));
        message = std::move(*registration);
    }
    // The type id and the text are copied into strings, so the frame depends neither on `doc`,
    // which ends here, nor on the caller's buffer.
    return ServerFrame{std::string(*type_id), std::string(text), std::move(message)};
}

std::string describe_undecodable(std::string_view text) {
    // A plain substring search also works on text that is not valid JSON. A frame showing only
    // "secureId" is reported under the registration type, and just its byte count is given.
    for (const std::string_view type : {kRegistrationType, kRedirectType, std::string_view("secureId")}) {
        if (text.find(type) != std::string_view::npos)
            return fmt::format("sign-in frame ({}) of {} bytes, content withheld", type == "secureId" ? kRegistrationType : type,
                               text.size());
    }
    // Invalid UTF-8 is dealt with before the cut, so first_chars works on readable text and the
    // description stays short for a large frame.
    const std::string readable = utf8_lossy(text);
    return std::string(first_chars(readable, 300));
}

}  // namespace velmar::session
