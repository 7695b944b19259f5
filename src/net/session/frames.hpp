#pragma once
// The socket protocol's frames: one JSON object a text message. Client frames start with
// "clientOriginatingMessageTypeId"; server frames carry "serverOriginatingMessageTypeId"
// anywhere. This file holds the sign-in layer: the registration request, the heartbeat, and
// the backend's two answers (a browser redirect or a registration with the credential).
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/json/value.hpp"

namespace velmar::session {

inline constexpr std::string_view kRegistrationType = "AuthIdRegistrationResponse";
inline constexpr std::string_view kRedirectType = "AuthElevationRedirectRequest";

// The client is signed in; `secure_id` is the credential to keep (never log it).
struct Registration {
    std::string user_email;
    std::string secure_id;
    std::string server_version;
    bool operator==(const Registration&) const = default;
};

// The backend asks for a browser sign-in at `browse_to_uri`.
struct Redirect {
    std::optional<std::string> correlation_id;
    std::string browse_to_uri;
    bool operator==(const Redirect&) const = default;
};

struct OtherMessage {
    bool operator==(const OtherMessage&) const = default;
};

using SignInMessage = std::variant<Registration, Redirect, OtherMessage>;

struct ServerFrame {
    std::string type_id;  // "serverOriginatingMessageTypeId"
    std::string text;     // the whole frame, unchanged
    SignInMessage message;
    bool operator==(const ServerFrame&) const = default;
};

std::string write_registration_request(std::string_view credential);
// Milliseconds since the Unix epoch; a time before it is written as 0.
std::string write_client_heartbeat(std::int64_t epoch_millis);
std::expected<ServerFrame, json::Error> decode_server_frame(std::string_view text);

// What the log may say of a frame that did not decode: its first 300 characters, except for a
// sign-in frame, whose content (a credential) is withheld and only its type and length told.
std::string describe_undecodable(std::string_view text);

}  // namespace velmar::session
