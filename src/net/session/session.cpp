/*
 * Moves text frames between any number of callers and one socket thread through a shared state
 * object. Outgoing frames pass the connected and authenticated flags, then the subscription table,
 * which may answer locally instead of queueing, and wait in a queue the socket side pops. Incoming
 * frames pass the same table and land in an event queue that callers empty in one swap, with a
 * hook fired when it stops being empty. On a disconnect unsent frames are set aside, to be put
 * back at the head of the queue later if still young enough. The owner's handle closes the state
 * and joins the thread.
 */
#include "net/session/session.hpp"

#include <openssl/ssl.h>

#include <thread>

#include "base/json/document.hpp"
#include "base/log.hpp"
#include "base/panic.hpp"
#include "base/thread_name.hpp"
#include "base/thread_yard.hpp"
#include "net/session/session_state.hpp"

namespace velmar::session {
namespace {
constexpr std::string_view kSessionLog = "auth";
}  // namespace

// The hook runs after inbound_lock is released, so it may call take_inbound itself. Only the push
// that finds the queue empty fires it: three events pushed before a take give one wake.
void SessionState::push_event(SessionEvent event) {
    bool was_empty;
    {
        std::lock_guard guard(inbound_lock);
        was_empty = inbound.empty();
        inbound.push_back(std::move(event));
    }
    if (was_empty) {
        std::lock_guard guard(hook_lock);
        if (hook) hook();
    }
}

// The table reads the frame before it is moved into the event, and the answers it derives follow
// that frame. Its lock is released first, because push_event may run the hook.
void SessionState::push_frame(ServerFrame frame) {
    std::vector<std::string> answers;
    {
        std::lock_guard guard(subscriptions_lock);
        answers = subscriptions.on_receive(frame.type_id, frame.text);
    }
    push_event({SessionEvent::Frame{std::move(frame)}});
    push_answers(answers);
}

void SessionState::push_answers(const std::vector<std::string>& answers) {
    for (const std::string& text : answers)
        if (auto frame = decode_server_frame(text)) push_event({SessionEvent::Frame{std::move(*frame)}});
}

namespace {

// Follow requests belong to one connection: the services ask again on every sign-in.
bool is_follow_request(std::string_view frame) {
    auto parsed = json::Document::parse(frame);
    // Text that doesn't parse, or has no string type, counts as an ordinary frame and is carried
    // over.
    if (!parsed) return false;
    const json::DocNode* type = parsed->root().find("clientOriginatingMessageTypeId");
    const auto text = type != nullptr ? type->as_string() : std::nullopt;
    return text && (*text == "NewSubscriptionRequestDTO" || *text == "RemoveSubscriptionRequestDTO");
}

}  // namespace

// With carry false everything unsent is discarded, including frames kept from an earlier break.
// Otherwise frames are appended behind those already carried, which keeps the list oldest first,
// and each keeps its original queue time, so repeated breaks don't extend its life.
SessionState::Unsent SessionState::mark_disconnected(bool carry) {
    connected.store(false);
    authenticated.store(false);
    {
        std::lock_guard guard(subscriptions_lock);
        subscriptions.reset();
    }
    Unsent unsent;
    std::lock_guard guard(outbound_lock);
    if (!carry) {
        carried.clear();
        outbound.clear();
        return unsent;
    }
    for (Queued& frame : outbound) {
        if (is_follow_request(frame.text)) {
            ++unsent.follows;
            continue;
        }
        carried.push_back(std::move(frame));
        ++unsent.carried;
    }
    outbound.clear();
    return unsent;
}

std::pair<std::size_t, std::size_t> SessionState::release_carried(std::chrono::steady_clock::time_point now,
                                                                  std::chrono::milliseconds limit) {
    std::lock_guard guard(outbound_lock);
    std::size_t sent = 0, expired = 0;
    // Oldest first, ahead of anything queued since the sign-in.
    while (!carried.empty()) {
        // Taking from the back and pushing to the front preserves order: carried A, B with C
        // already queued becomes B, C and then A, B, C. A frame aged exactly the limit is still
        // sent.
        Queued frame = std::move(carried.back());
        carried.pop_back();
        if (now - frame.at > limit) {
            ++expired;
            continue;
        }
        outbound.push_front(std::move(frame));
        ++sent;
    }
    return {sent, expired};
}

// The frame leaves the queue before it is written, so a break during the write can't carry it over
// and send it twice.
std::optional<std::string> SessionState::pop_outbound() {
    std::lock_guard guard(outbound_lock);
    if (outbound.empty()) return std::nullopt;
    std::string frame = std::move(outbound.front().text);
    outbound.pop_front();
    return frame;
}

void SessionState::raise_signed_in() {
    {
        std::lock_guard guard(sign_in_lock);
        signed_in = true;
    }
    sign_in_changed.notify_all();
}

// True as soon as the session is closed, at once if it already was; false when the limit passes.
// The notification from raise_signed_in only makes it check again.
bool SessionState::wait_closed_for(std::chrono::milliseconds limit) {
    std::unique_lock guard(sign_in_lock);
    return sign_in_changed.wait_for(guard, limit, [this] { return closed; });
}

bool SessionRef::send(std::string_view frame) const {
    if (!state_ || !state_->connected.load() || !state_->authenticated.load()) {
        log::info(kSessionLog, "auth: cannot send, dropping (not connected/authenticated)");
        return false;
    }
    SharedSubscriptions::Outbound shared;
    {
        std::lock_guard guard(state_->subscriptions_lock);
        shared = state_->subscriptions.on_send(frame);
    }
    state_->push_answers(shared.answers);
    // The table has dealt with this frame itself, so true here means handled, not queued.
    if (!shared.send) return true;
    std::string buffer;
    buffer.reserve(std::max<std::size_t>(128, frame.size()));
    buffer.append(frame);
    std::lock_guard guard(state_->outbound_lock);
    // The time stamp is what release_carried measures the frame's age from.
    state_->outbound.push_back({std::move(buffer), std::chrono::steady_clock::now()});
    return true;
}

bool SessionRef::send(const json::Value& frame) const {
    if (!state_ || !state_->connected.load() || !state_->authenticated.load()) {
        log::info(kSessionLog, "auth: cannot send, dropping (not connected/authenticated)");
        return false;
    }
    // The flags are checked again in the text overload; the test above merely avoids serialising a
    // frame that would be dropped.
    return send(json::write(frame));
}

std::vector<SessionEvent> SessionRef::take_inbound() const {
    std::vector<SessionEvent> taken;
    if (!state_) return taken;
    std::lock_guard guard(state_->inbound_lock);
    // Leaves the shared queue empty, so the next push_event fires the hook again.
    taken.swap(state_->inbound);
    return taken;
}

bool SessionRef::is_authenticated() const { return state_ && state_->authenticated.load(); }
bool SessionRef::is_connected() const { return state_ && state_->connected.load(); }

std::optional<std::string> SessionRef::user_email() const {
    if (!state_) return std::nullopt;
    std::lock_guard guard(state_->email_lock);
    return state_->user_email;
}

std::optional<std::string> SessionRef::server_version() const {
    if (!state_) return std::nullopt;
    std::lock_guard guard(state_->version_lock);
    return state_->server_version;
}

void SessionRef::set_notify(WakeHook hook) const {
    if (!state_) return;
    // Declared before the guard so that it is destroyed after the unlock: whatever the old hook
    // captured is released outside hook_lock.
    WakeHook previous;
    std::lock_guard guard(state_->hook_lock);
    previous = std::exchange(state_->hook, std::move(hook));
}

void SessionRef::close() const {
    if (!state_) return;
    state_->closing.store(true);
    {
        // The flag changes under the lock that wait_closed_for checks it with, so a waiter can't
        // miss the notification between its check and its sleep.
        std::lock_guard guard(state_->sign_in_lock);
        state_->closed = true;
    }
    state_->sign_in_changed.notify_all();
}

AuthSession AuthSession::spawn(AuthConfig config, std::chrono::milliseconds registration_wait) {
    OPENSSL_init_ssl(0, nullptr);  // an earlier initialisation stays in force
    auto state = std::make_shared<SessionState>();
    state->config = std::move(config);
    state->registration_wait = registration_wait;
    std::thread thread;
    try {
        // The thread holds its own reference to the state, which therefore outlives every handle
        // while the thread runs.
        thread = std::thread([state] {
            set_current_thread_name("auth-socket");
            run_socket_thread(state);
        });
    } catch (const std::system_error&) {
        panic("spawn auth-socket");
    }
    return AuthSession(std::move(state), std::move(thread));
}

void AuthSession::close_and_wait() {
    close();
    if (!thread_.joinable()) return;
    // Dropped from the socket thread itself (in a wake hook): it ends on its own after this pass,
    // and the process joins it on the way out.
    if (thread_.get_id() == std::this_thread::get_id()) join_at_exit(std::move(thread_));
    else thread_.join();
}

AuthSession& AuthSession::operator=(AuthSession&& other) noexcept {
    if (this != &other) {
        // The old thread must be finished first, since assigning over a joinable std::thread
        // terminates the process.
        close_and_wait();
        state_ = std::move(other.state_);
        thread_ = std::move(other.thread_);
    }
    return *this;
}

AuthSession::~AuthSession() { close_and_wait(); }

}  // namespace velmar::session
