/*
 * Works out a caret's visibility from the time since its owner took focus instead of flipping it
 * per call, so a late or skipped step cannot shift the rhythm.
 */
#include "app/velmar_client/app/caret_blink.hpp"

#include <cmath>

namespace velmar::velmar_client {

namespace {

// Saturating: a negative or NaN quotient counts as phase 0.
std::uint32_t phase_of(float quotient) {
    if (!(quotient > 0.0f)) return 0;
    if (quotient > 4294967040.0f) return 4294967295u;
    return static_cast<std::uint32_t>(quotient);
}

}  // namespace

bool CaretBlink::step(std::chrono::steady_clock::time_point now, std::uint64_t owner) {
    if (!started_) {
        started_ = now;
        owner_ = owner;
        visible_ = true;
    } else if (owner != owner_) {
        // visible_ keeps its old value here, so taking over from a hidden caret reports a change.
        started_ = now;
        owner_ = owner;
    }
    const auto elapsed = now - *started_;
    const float seconds = static_cast<float>(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count()) +
                          static_cast<float>((elapsed % std::chrono::seconds(1)).count()) / 1e9f;
    // At 1.2 s the quotient is about 2.26, so phase 2: visible, with the next toggle at 3 * 530 =
    // 1590 ms.
    const std::uint32_t phase = phase_of(std::floor(seconds / 0.53f));
    const bool visible = seconds >= kIdleLimitSeconds || phase % 2 == 0;
    next_.reset();
    // The last wake falls at 6.36 s, past the limit, and leaves the caret shown.
    if (seconds < kIdleLimitSeconds) next_ = *started_ + (static_cast<std::int64_t>(phase) + 1) * kPeriod;
    const bool changed = visible != visible_;
    visible_ = visible;
    return changed;
}

bool CaretBlink::stop() {
    const bool changed = started_ && !visible_;
    if (changed) visible_ = true;
    started_.reset();
    next_.reset();
    return changed;
}

}  // namespace velmar::velmar_client
