#pragma once
// A text caret's blink: 530 ms on, 530 ms off from the moment its field took focus, and steady
// after 6 s without a new owner so that an idle window asks for no more wakes.
#include <chrono>
#include <cstdint>
#include <optional>

namespace velmar::velmar_client {

class CaretBlink {
public:
    static constexpr std::chrono::nanoseconds kPeriod{530'000'000};
    static constexpr float kIdleLimitSeconds = 6.0f;

    // One step while the field `owner` blinks at `now`; true when the visibility changed.
    bool step(std::chrono::steady_clock::time_point now, std::uint64_t owner);
    // The field stopped blinking; true when a hidden caret became visible.
    bool stop();
    // The next toggle, while the caret still blinks.
    std::optional<std::chrono::steady_clock::time_point> next_toggle() const { return next_; }
    bool visible() const { return visible_; }

private:
    std::optional<std::chrono::steady_clock::time_point> started_;
    std::optional<std::chrono::steady_clock::time_point> next_;
    std::uint64_t owner_ = 0;
    bool visible_ = true;
};

}  // namespace velmar::velmar_client
