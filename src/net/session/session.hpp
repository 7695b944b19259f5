#pragma once
// The client's one authenticated socket to the backend. A background thread, "auth-socket",
// connects, signs in (opening the browser when the backend asks), keeps the connection alive
// with heartbeats and reconnects after every failure until the session is closed. Services hand
// it finished JSON frames; the frame loop takes what the backend sent, with the session's own
// events, in arrival order.
//
//   session::AuthSession session = session::AuthSession::spawn(std::move(*config));
//   session.set_notify([proxy] { proxy.post("socket"); });
//   for (session::SessionEvent& event : session.take_inbound()) ...;   // at the socket wake
//   session.send(frame_text);                                        // any service
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "base/json/value.hpp"
#include "net/session/frames.hpp"
#include "net/session/identity.hpp"

namespace velmar::session {

using WakeHook = std::function<void()>;

inline constexpr std::chrono::milliseconds kRegistrationWait{30'000};
inline constexpr std::chrono::milliseconds kReadTimeout{200};
inline constexpr std::chrono::milliseconds kWriteTimeout{5'000};
// How long a command queued but never written before its connection broke is kept for the next
// sign-in: below the shortest command time-out (10 s), so that its reply can still resolve it.
inline constexpr std::chrono::milliseconds kCarryLimit{8'000};

// Pushed just before the Registration's own Frame.
struct SessionAuthenticated {
    std::string user_email;
    std::string server_version;
    bool operator==(const SessionAuthenticated&) const = default;
};
// Every server frame that decodes, sign-in answers and heartbeats included.
struct SessionFrame {
    ServerFrame frame;
    bool operator==(const SessionFrame&) const = default;
};
// An open connection was given up.
struct SessionDisconnected {
    bool operator==(const SessionDisconnected&) const = default;
};
// About to wait the reconnect delay; attempts count from 1 since the last completed upgrade.
struct SessionReconnecting {
    std::uint32_t attempt = 0;
    bool operator==(const SessionReconnecting&) const = default;
};

struct SessionEvent {
    using Authenticated = SessionAuthenticated;
    using Frame = SessionFrame;
    using Disconnected = SessionDisconnected;
    using Reconnecting = SessionReconnecting;
    std::variant<Authenticated, Frame, Disconnected, Reconnecting> value;
    bool operator==(const SessionEvent&) const = default;
};

struct SessionState;

// The operations every user of the session has. Holding one keeps the shared state alive but
// does not keep the session open: only the owner's `AuthSession` closes it when dropped.
class SessionRef {
public:
    SessionRef() = default;

    // Queues a client frame when connected and signed in; otherwise logs and returns false
    // (the frame is not kept). The socket thread writes it within one read time-out; when the
    // connection breaks first, a command is written once after the next sign-in (see kCarryLimit).
    bool send(std::string_view frame) const;
    bool send(const std::string& frame) const { return send(std::string_view(frame)); }
    bool send(const char* frame) const { return send(std::string_view(frame)); }
    // The same for a JSON value, written compact.
    bool send(const json::Value& frame) const;
    std::vector<SessionEvent> take_inbound() const;
    bool is_authenticated() const;
    bool is_connected() const;
    std::optional<std::string> user_email() const;
    std::optional<std::string> server_version() const;
    // Called on the socket thread when the inbound queue stops being empty; the last one wins.
    void set_notify(WakeHook hook) const;
    // The socket thread notices within one pass and ends, sending a close frame when connected.
    void close() const;

protected:
    friend class AuthSession;
    explicit SessionRef(std::shared_ptr<SessionState> state) : state_(std::move(state)) {}
    std::shared_ptr<SessionState> state_;
};

// The owner's handle: dropping it closes the session and waits for "auth-socket" to end (at most
// one read pass plus the close handshake's limit), so that nothing the thread calls (the wake
// hook, logging, TLS) runs after the owner, or the process, has moved on.
class AuthSession : public SessionRef {
public:
    // Starts "auth-socket". The registration wait is 30 s in the product; tests shorten it.
    static AuthSession spawn(AuthConfig config, std::chrono::milliseconds registration_wait = kRegistrationWait);

    AuthSession(AuthSession&&) noexcept = default;
    AuthSession& operator=(AuthSession&& other) noexcept;
    AuthSession(const AuthSession&) = delete;
    AuthSession& operator=(const AuthSession&) = delete;
    ~AuthSession();

    SessionRef share() const { return SessionRef(state_); }

private:
    AuthSession(std::shared_ptr<SessionState> state, std::thread thread)
        : SessionRef(std::move(state)), thread_(std::move(thread)) {}
    void close_and_wait();

    std::thread thread_;
};

}  // namespace velmar::session
