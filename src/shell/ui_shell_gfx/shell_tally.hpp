#pragma once
// The process's counters of the event loop's starts, wakes, redraws and window events, which the
// frame timing report prints in its idle account. They count only while performance recording
// is on; the shell's notes feed them on the frame thread and each idle report reads and resets them.
//
//     tally.count_event("pump");          // a wake of the "pump" source
//     tally.count_anim("deadline");       // a redraw for that reason
//     const std::string text = idle_text(tally, refused, between_ms);
#include <array>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>

namespace velmar::ui_shell_gfx {

// A fixed list of names with a counter each. A name the list does not hold counts under its
// "other" entry when it has one, else under the overflow counter.
class NamedTally {
public:
    static constexpr std::size_t kRoom = 12;
    explicit NamedTally(std::span<const std::string_view> names);

    void count(std::string_view name, std::uint64_t times = 1);
    std::span<const std::string_view> names() const { return names_; }
    std::uint64_t at(std::size_t index) const { return counts_.at(index); }
    std::uint64_t overflow() const { return overflow_; }
    void clear();

private:
    std::span<const std::string_view> names_;
    std::array<std::uint64_t, kRoom> counts_{};
    std::uint64_t overflow_ = 0;
    std::optional<std::size_t> other_;
};

class ShellTally {
public:
    using Instant = std::chrono::steady_clock::time_point;
    // The start counters, in report order.
    enum class Start : std::uint8_t { kInit = 0, kPoll, kCancelled, kResumed };
    static constexpr std::array<std::string_view, 8> kWakeNames = {"data", "pump", "rest", "socket",
                                                                  "users", "cut", "notice", "deferred"};
    static constexpr std::array<std::string_view, 12> kRedrawNames = {
        "anim", "busy", "wake", "input", "resize", "occluded", "focus", "show", "sweep", "deadline", "damage", "other"};
    static constexpr std::array<std::string_view, 6> kEventNames = {"evt.cursor",  "evt.redraw",  "evt.occluded",
                                                                   "evt.focus",   "evt.resized", "evt.moved"};

    ShellTally();

    void count_state(Start start);
    void count_pulse();                                           // the loop is about to wait ("evt.wait")
    void count_wait(std::string_view event);                      // a window event, by its span label
    void count_event(std::string_view wake, std::uint64_t times = 1);  // a wake, by its source's name
    void count_anim(std::string_view reason);                     // a redraw, by its reason
    // Stamps the first-animation instant unless one is stored.
    void mark_first_anim(Instant now);
    // The milliseconds since the stamp, which the take clears; none when nothing was stamped or
    // performance is not recorded.
    std::optional<float> take_first_anim(Instant now);

    // What the report reads, under the tally's lock.
    struct View {
        const std::array<std::uint64_t, 4>& starts;
        const NamedTally& wakes;
        const NamedTally& redraws;
        const NamedTally& events;
        std::uint64_t evt_wait;
    };
    template <typename Read>
    auto read(Read&& reader) {
        std::lock_guard lock(lock_);
        return reader(View{starts_, wakes_, redraws_, events_, evt_wait_});
    }
    // Reads, then sets every counter to zero under the same lock, so that no count lands between
    // what a report prints and its reset.
    template <typename Read>
    auto take(Read&& reader) {
        std::lock_guard lock(lock_);
        auto result = reader(View{starts_, wakes_, redraws_, events_, evt_wait_});
        reset_locked();
        return result;
    }
    // Clears the wake, redraw and window-event tables; the start counters and "evt.wait" keep counting.
    void clear_tables();

private:
    void reset_locked();

    std::mutex lock_;
    std::array<std::uint64_t, 4> starts_{};
    NamedTally wakes_, redraws_, events_;
    std::uint64_t evt_wait_ = 0;
    std::mutex first_lock_;
    std::optional<Instant> first_anim_;
};

}  // namespace velmar::ui_shell_gfx
