#pragma once
// The session's settings and the client identity file: the credential the backend issued, kept
// between runs in "<app data>/VELMAR_<env>/secret.txt" (mode 0600), read before every sign-in and
// as every REST request's bearer token.
//
//   auto config = session::AuthConfig::from_env(session_endpoint(env), env);
//   if (!config) log::error("velmar_client", "[app] LIVE but the auth config failed: {}", config.error());
#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/core.h>

#include "base/clock.hpp"

namespace velmar::session {

enum class IdentityErrorKind : std::uint8_t { kNotFound, kIo, kNotUtf8 };

struct IdentityError {
    IdentityErrorKind kind = IdentityErrorKind::kIo;
    std::string message;
};

using BrowserOpener = std::function<void(const std::string& address)>;

// A host name's addresses as numeric text, or why there are none.
struct LookUpAnswer {
    std::vector<std::string> addresses;
    std::string error;
};
using NameLookUp = std::function<LookUpAnswer(const std::string& host)>;
// getaddrinfo: it may take as long as the system's resolver likes.
LookUpAnswer system_look_up(const std::string& host);

inline constexpr std::chrono::milliseconds kDefaultHeartbeat{30'000};
inline constexpr std::chrono::milliseconds kReconnectDelay{5'000};
// Nothing in the protocol bounds connect, TLS and upgrade; a silent host must not hold the
// socket thread (and a close) forever.
inline constexpr std::chrono::milliseconds kConnectLimit{30'000};

struct AuthConfig {
    std::string endpoint;                   // "ws://" or "wss://"
    std::filesystem::path identity_file;
    std::chrono::milliseconds heartbeat = kDefaultHeartbeat;  // whole seconds from the environment
    std::chrono::milliseconds reconnect_delay = kReconnectDelay;
    // Connect, TLS and upgrade of one attempt together; tests shorten it.
    std::chrono::milliseconds connect_limit = kConnectLimit;
    BrowserOpener browser_opener;
    // Looks host names up (never an address); empty: `system_look_up`. Tests stand in for the resolver.
    NameLookUp look_up;
    // Times the wait for a sign-in answer; tests fix it.
    const Clock* clock = &system_clock_source();
    // A private authority's certificates (PEM) trusted besides the platform's store
    // (VELMAR_CA_FILE); empty without one. The REST pools read the same (trust_store.hpp).
    std::filesystem::path extra_ca_file;

    // Reads HEART_BEAT_SECONDS and RECONNECT_DELAY_MS and makes sure the identity file exists;
    // the opener is `default_browser_opener`.
    static std::expected<AuthConfig, IdentityError> from_env(std::string endpoint, std::string_view environment);
};

// HEART_BEAT_SECONDS as text (absent when unset): an optional "+" and ASCII digits within 64
// bits; anything else is the 30 s default. "0" is a period of zero.
std::chrono::milliseconds heartbeat_from_text(std::optional<std::string_view> text);

// RECONNECT_DELAY_MS as text (absent or empty when unset): a test knob that shortens the wait
// between connection attempts, so that a soak of many forced disconnects stays short. Whole
// milliseconds 1..5000; anything else keeps the 5 s delay (`refused` tells which).
struct ReconnectDelaySetting {
    std::chrono::milliseconds delay = kReconnectDelay;
    bool refused = false;
};
ReconnectDelaySetting reconnect_delay_from_text(std::optional<std::string_view> text);

// "<app data>/VELMAR_<environment>"; nothing without an application-data folder. Not created.
std::optional<std::filesystem::path> env_data_dir(std::string_view environment);
// The identity file's path after creating its folder and, when missing, an empty file (0600),
// and proving that it reads.
std::expected<std::filesystem::path, IdentityError> secret_file_path(std::string_view environment);

// The credential to send: the file's text unchanged, followed by ";impersonate=<name>" when
// IMPERSONATE asks for it. A name holding ';' or '=' could add fields to the credential, so it
// is refused with a warning and the credential goes alone.
std::expected<std::string, IdentityError> load_session_secret(const std::filesystem::path& path);
// The REST bearer token: the identity load, or nothing when it fails or is empty.
std::optional<std::string> identity_token(const std::filesystem::path& path);
// Stores an issued secure id, cut at its first ';', by temporary file and rename (0600).
std::expected<void, IdentityError> store_session_secret(const std::filesystem::path& path, std::string_view secure_id);

// Opens the address in the default browser; a failure is logged at warn level, not returned.
void default_browser_opener(const std::string& address);

// Whether a sign-in address may go to the browser: https, or http on a loopback host.
bool sign_in_address_allowed(std::string_view address);

}  // namespace velmar::session

template <>
struct fmt::formatter<velmar::session::IdentityError> : fmt::formatter<std::string_view> {
    auto format(const velmar::session::IdentityError& error, format_context& ctx) const {
        return fmt::format_to(ctx.out(), "{}", error.message);
    }
};
