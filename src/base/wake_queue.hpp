#pragma once
// A queue from any thread to the frame thread that wakes the frame thread only when it goes from
// empty to non-empty: a burst of pushes costs one wake, and the pump drains it whole.
//
//   WakeQueue<Reply> inbox([proxy] { proxy.post("pump"); });
//   inbox.push(reply);                              // any thread
//   for (Reply& reply : inbox.drain()) apply(reply);  // frame thread
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace velmar {

template <class T>
class WakeQueue {
public:
    explicit WakeQueue(std::function<void()> wake) : wake_(std::move(wake)) {}

    // True when this push found the queue empty (and so woke the frame thread).
    bool push(T item) {
        bool was_empty;
        {
            std::lock_guard guard(lock_);
            was_empty = items_.empty();
            items_.push_back(std::move(item));
        }
        // Outside the lock: a wake may run the loop's own locks.
        if (was_empty && wake_) wake_();
        return was_empty;
    }

    std::vector<T> drain() {
        std::vector<T> taken;
        std::lock_guard guard(lock_);
        taken.swap(items_);
        return taken;
    }

    bool empty() const {
        std::lock_guard guard(lock_);
        return items_.empty();
    }

private:
    std::function<void()> wake_;
    mutable std::mutex lock_;
    std::vector<T> items_;
};

}  // namespace velmar
