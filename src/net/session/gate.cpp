/*
 * Counts the slots in use under one lock and makes callers wait for a free one. admit() takes a
 * slot and wraps it in a permit, and the permit gives it back through release() when it is
 * destroyed or overwritten. close() wakes the waiters so that they fail instead of waiting on.
 */
#include "net/session/gate.hpp"

#include "base/panic.hpp"

namespace velmar::session {

AdmissionPermit& AdmissionPermit::operator=(AdmissionPermit&& other) noexcept {
    if (this != &other) {
        // The slot held so far goes back first; overwriting the pointer alone would leave it
        // counted as used.
        if (gate_) gate_->release();
        gate_ = std::move(other.gate_);
    }
    return *this;
}

AdmissionPermit::~AdmissionPermit() {
    if (gate_) gate_->release();
}

std::shared_ptr<ResponseGate> ResponseGate::create(std::size_t limit) {
    VELMAR_ASSERT(limit > 0, "response admission limit must be positive");
    return std::shared_ptr<ResponseGate>(new ResponseGate(limit));
}

std::expected<AdmissionPermit, std::string> ResponseGate::admit(std::optional<std::chrono::steady_clock::time_point> deadline) {
    std::unique_lock guard(lock_);
    for (;;) {
        // Closed is tested before the deadline and the deadline before the slot, on entry and
        // after each wake, so a closed gate refuses even with slots free.
        if (closed_) return std::unexpected(std::string(kAdmissionShutDown));
        if (deadline && std::chrono::steady_clock::now() >= *deadline) return std::unexpected(std::string(kAdmissionTimedOut));
        if (in_use_ < limit_) {
            ++in_use_;
            guard.unlock();
            return AdmissionPermit(shared_from_this());
        }
        ++waiting_;
        if (deadline) changed_.wait_until(guard, *deadline);
        else changed_.wait(guard);
        --waiting_;
    }
}

void ResponseGate::release() {
    {
        std::lock_guard guard(lock_);
        if (in_use_ > 0) --in_use_;
    }
    changed_.notify_one();
}

void ResponseGate::close() {
    {
        std::lock_guard guard(lock_);
        closed_ = true;
    }
    changed_.notify_all();
}

std::size_t ResponseGate::in_use() const {
    std::lock_guard guard(lock_);
    return in_use_;
}

std::size_t ResponseGate::waiting() const {
    std::lock_guard guard(lock_);
    return waiting_;
}

}  // namespace velmar::session
