#pragma once
// The state an `AuthSession` shares with its socket thread and with the services that use it.
// Each queue, text and the hook has its own lock; no lock is held while another is taken.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "net/session/session.hpp"
#include "net/session/shared_subscriptions.hpp"

namespace velmar::session {

struct SessionState {
    AuthConfig config;
    std::chrono::milliseconds registration_wait = kRegistrationWait;

    mutable std::mutex email_lock;
    std::optional<std::string> user_email;
    mutable std::mutex version_lock;
    std::optional<std::string> server_version;

    struct Queued {
        std::string text;
        std::chrono::steady_clock::time_point at;
    };
    std::mutex outbound_lock;
    std::deque<Queued> outbound;
    // Commands still queued when their connection broke, never written: sent once after the next
    // sign-in while their commands still wait for a reply (under the outbound lock).
    std::deque<Queued> carried;
    std::mutex inbound_lock;
    std::vector<SessionEvent> inbound;
    std::mutex hook_lock;
    WakeHook hook;
    // One subscription per channel on the connection, whichever services ask for it.
    std::mutex subscriptions_lock;
    SharedSubscriptions subscriptions;

    // Raised on every Registration and on close; the reconnect wait ends early on close.
    std::mutex sign_in_lock;
    std::condition_variable sign_in_changed;
    bool signed_in = false;
    bool closed = false;

    std::atomic<bool> connected{false};
    std::atomic<bool> authenticated{false};
    std::atomic<bool> closing{false};

    // Appends the event; the hook runs once when the queue was empty before.
    void push_event(SessionEvent event);
    // A server frame: appended, followed by the answers it brings to subscriptions held back.
    void push_frame(ServerFrame frame);
    // Frames the session answers itself, delivered as the server's.
    void push_answers(const std::vector<std::string>& answers);
    // Clears connected and authenticated, and the connection's subscriptions. The frames still
    // queued are dropped; with `carry`, the commands among them are kept for the next sign-in
    // (follow requests are not: every service follows again when it sees the sign-in).
    struct Unsent {
        std::size_t carried = 0;
        std::size_t follows = 0;
    };
    Unsent mark_disconnected(bool carry);
    // At a sign-in: the kept commands queued within `limit` go first; the number sent and the
    // number too old to send.
    std::pair<std::size_t, std::size_t> release_carried(std::chrono::steady_clock::time_point now,
                                                        std::chrono::milliseconds limit);
    std::optional<std::string> pop_outbound();
    void raise_signed_in();
    // Sleeps for `limit` or until the session is closed; true when closed.
    bool wait_closed_for(std::chrono::milliseconds limit);
};

// The body of "auth-socket": runs until the session is closed.
void run_socket_thread(std::shared_ptr<SessionState> state);

}  // namespace velmar::session
