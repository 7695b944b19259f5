#pragma once
// A list cell between a slot's worker jobs and its pump: every finished job appends, the pump
// swaps the whole list out. Posting answers whether the cell was empty, so a job wakes the frame
// loop only for the first result of a burst.
//
//   if (mailbox->post(std::move(result))) wake();          // worker
//   for (auto& result : mailbox->take()) adopt(result);     // frame thread, lock already released
#include <mutex>
#include <utility>
#include <vector>

namespace velmar::velmar_client {

template <class T>
class ResultMailbox {
public:
    bool post(T result) {
        std::lock_guard guard(lock_);
        const bool was_empty = items_.empty();
        items_.push_back(std::move(result));
        return was_empty;
    }

    std::vector<T> take() {
        std::vector<T> taken;
        std::lock_guard guard(lock_);
        taken.swap(items_);
        return taken;
    }

private:
    std::mutex lock_;
    std::vector<T> items_;
};

}  // namespace velmar::velmar_client
