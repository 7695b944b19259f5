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

    std::mutex outbound_lock;
    std::deque<std::string> outbound;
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
    // Clears connected and authenticated; frames still queued for sending are lost (their number
    // is returned), and so are the connection's subscriptions.
    std::size_t mark_disconnected();
    std::optional<std::string> pop_outbound();
    void raise_signed_in();
    // Sleeps for `limit` or until the session is closed; true when closed.
    bool wait_closed_for(std::chrono::milliseconds limit);
};

// The body of "auth-socket": runs until the session is closed.
void run_socket_thread(std::shared_ptr<SessionState> state);

}  // namespace velmar::session
