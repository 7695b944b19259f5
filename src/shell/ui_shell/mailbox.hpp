#pragma once
// A one-deep result cell between off-thread jobs and the frame thread: a newer result replaces an
// untaken older one, so a burst of jobs costs the owner one adoption and the frame thread one wake.
//
//   auto box = std::make_shared<LatestMailbox<FeedIndex>>();
//   if (box->put(std::move(index))) wake();   // worker: wake only on empty-to-full
//   if (auto index = box->take()) adopt(*index);  // frame thread
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>

namespace velmar::ui_shell {

template <class T>
class LatestMailbox {
public:
    // True when the cell held nothing (never filled, or taken since). A displaced result is
    // counted and destroyed on the putting thread, outside the lock.
    bool put(T result) {
        std::optional<T> displaced(std::move(result));
        {
            std::lock_guard guard(lock_);
            cell_.swap(displaced);
        }
        if (!displaced) return true;
        superseded_.fetch_add(1, std::memory_order_relaxed);
        return false;
    }

    // The puts by the job whose result a box holds; each is `put` under the name its callers use.
    bool put_feed_index(T result) { return put(std::move(result)); }     // the hub's feed index
    bool put_template(T result) { return put(std::move(result)); }       // an agent template or memory
    bool put_inspected(T result) { return put(std::move(result)); }      // the inspector's changes
    bool put_resolved(T result) { return put(std::move(result)); }       // the inspector's prepared payload
    bool put_reprojection(T result) { return put(std::move(result)); }   // a data-view tab's reprojection
    bool put_prepared(T result) { return put(std::move(result)); }       // the studio's prepared view
    // One of the puts above, for code that posts into boxes of several kinds.
    using Put = bool (LatestMailbox::*)(T);

    std::optional<T> take() {
        std::optional<T> taken;
        std::lock_guard guard(lock_);
        taken.swap(cell_);
        return taken;
    }

    // Whether a result waits; for a repaint decision that must not take it.
    bool holds() {
        std::lock_guard guard(lock_);
        return cell_.has_value();
    }

    // How many unread results were replaced by newer ones.
    std::uint64_t superseded() const noexcept { return superseded_.load(std::memory_order_relaxed); }

private:
    std::mutex lock_;
    std::optional<T> cell_;
    std::atomic<std::uint64_t> superseded_{0};
};

}  // namespace velmar::ui_shell
