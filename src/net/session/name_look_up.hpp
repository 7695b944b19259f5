#pragma once
// Host names looked up off the socket thread. getaddrinfo cannot be stopped, so the thread that
// asks waits for an answer only until its deadline or a close; a look-up still running then
// finishes by itself, and the next ask for the same name waits for that one instead of starting
// another, so that a resolver that hangs costs one thread, not one an attempt.
//
//   NameLookUps look_ups(config.look_up);
//   const auto got = look_ups.wait(url.host, deadline, [&] { return state_->closing.load(); });
//   if (got.ended == NameLookUps::Ended::kAnswered) ... got.answer.addresses ...
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "net/session/identity.hpp"

namespace velmar::session {

class NameLookUps {
public:
    explicit NameLookUps(NameLookUp look_up) : look_up_(std::move(look_up)) {}
    // A look-up still running is joined as the process exits: it ends when its resolver answers.
    ~NameLookUps();
    NameLookUps(const NameLookUps&) = delete;
    NameLookUps& operator=(const NameLookUps&) = delete;

    enum class Ended : std::uint8_t { kAnswered, kTimedOut, kClosed };
    struct Result {
        Ended ended = Ended::kAnswered;
        LookUpAnswer answer;
    };
    // `closed` is asked every 200 ms while the answer has not come.
    Result wait(const std::string& host, std::chrono::steady_clock::time_point deadline, const std::function<bool()>& closed);

private:
    struct Pending {
        std::mutex lock;
        std::condition_variable answered;
        bool done = false;
        LookUpAnswer answer;
    };
    void start(const std::string& host);

    NameLookUp look_up_;
    std::string host_;  // of the look-up on `thread_`
    std::shared_ptr<Pending> pending_;
    std::thread thread_;
};

}  // namespace velmar::session
