/*
 * Runs the blocking system resolver on a thread of its own and lets the caller stop waiting for
 * it. wait() starts a look-up or rejoins the one in progress for the same host, then sleeps in
 * short slices until an answer, the deadline or a close. Caller and thread share a Pending record
 * through a shared_ptr, so a thread that is left behind still has somewhere to write.
 */
#include "net/session/name_look_up.hpp"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include "base/panic.hpp"
#include "base/thread_name.hpp"
#include "base/thread_yard.hpp"

namespace velmar::session {

LookUpAnswer system_look_up(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Naming one socket type keeps the resolver from listing the same address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo* found = nullptr;
    LookUpAnswer answer;
    if (const int failed = ::getaddrinfo(host.c_str(), nullptr, &hints, &found); failed != 0) {
        answer.error = ::gai_strerror(failed);
        return answer;
    }
    for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
        char text[INET6_ADDRSTRLEN] = {};
        // Entries of other families leave this null and are skipped below.
        const void* address = nullptr;
        if (entry->ai_family == AF_INET) address = &reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr;
        else if (entry->ai_family == AF_INET6) address = &reinterpret_cast<const sockaddr_in6*>(entry->ai_addr)->sin6_addr;
        if (!address || !::inet_ntop(entry->ai_family, address, text, sizeof text)) continue;
        // An IPv6 address with scope id 2 becomes "fe80::1%2"; scope 0 adds nothing.
        std::string readable = text;
        // A link-local address is of no use without its interface.
        if (entry->ai_family == AF_INET6)
            if (const auto scope = reinterpret_cast<const sockaddr_in6*>(entry->ai_addr)->sin6_scope_id; scope != 0)
                readable += "%" + std::to_string(scope);
        answer.addresses.push_back(std::move(readable));
    }
    ::freeaddrinfo(found);
    if (answer.addresses.empty()) answer.error = "no address for " + host;
    return answer;
}

NameLookUps::~NameLookUps() {
    // Destroying a joinable std::thread ends the program, and joining here could block on the
    // resolver, so the thread is handed over instead.
    if (thread_.joinable()) join_at_exit(std::move(thread_));
}

NameLookUps::Result NameLookUps::wait(const std::string& host, std::chrono::steady_clock::time_point deadline,
                                      const std::function<bool()>& closed) {
    // After a timeout or a close pending_ stays set, which is how the next call for the same host
    // picks up the running look-up.
    if (!pending_ || host_ != host) start(host);
    std::unique_lock hold(pending_->lock);
    while (!pending_->done) {
        // Asked while the lock is held, so the look-up thread cannot publish its answer until this
        // returns; it should be quick.
        if (closed()) return {Ended::kClosed, {}};
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return {Ended::kTimedOut, {}};
        pending_->answered.wait_until(hold, std::min(deadline, now + std::chrono::milliseconds(200)));
    }
    Result result{Ended::kAnswered, std::move(pending_->answer)};
    // Unlocked before the reset below, which may destroy the mutex.
    hold.unlock();
    // Answered: its thread is on its way out. The next ask looks the name up afresh.
    thread_.join();
    pending_.reset();
    return result;
}

void NameLookUps::start(const std::string& host) {
    // A look-up of another name still running (the address changed by a redirect) finishes alone.
    if (thread_.joinable()) join_at_exit(std::move(thread_));
    // A new record for each look-up keeps a late answer for the former host out of this one.
    pending_ = std::make_shared<Pending>();
    host_ = host;
    try {
        // The thread gets copies of the record, the resolver and the name, and does not touch this
        // object, which may be gone before it ends.
        thread_ = std::thread([pending = pending_, look_up = look_up_, host] {
            set_current_thread_name("auth-lookup");
            LookUpAnswer answer = look_up ? look_up(host) : system_look_up(host);
            {
                std::lock_guard guard(pending->lock);
                pending->answer = std::move(answer);
                pending->done = true;
            }
            pending->answered.notify_all();
        });
    } catch (const std::system_error&) {
        panic("spawn auth-lookup");
    }
}

}  // namespace velmar::session
