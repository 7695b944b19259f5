#pragma once
// A lazily built cache that concurrent readers fill at most once; the owner, holding the tree
// exclusively, may reset it after a change.
#include <atomic>
#include <mutex>
#include <optional>
#include <utility>

namespace velmar::table {

template <class T>
class OnceCell {
public:
    OnceCell() = default;
    OnceCell(OnceCell&& other) noexcept : value_(std::move(other.value_)) {
        if (value_) ready_.store(&*value_, std::memory_order_release);
        other.reset();
    }
    OnceCell& operator=(OnceCell&& other) noexcept {
        value_ = std::move(other.value_);
        ready_.store(value_ ? &*value_ : nullptr, std::memory_order_release);
        other.reset();
        return *this;
    }

    template <class Make>
    const T& get(Make&& make) const {
        if (const T* ready = ready_.load(std::memory_order_acquire)) return *ready;
        std::lock_guard lock(mutex_);
        if (!value_) {
            value_.emplace(make());
            ready_.store(&*value_, std::memory_order_release);
        }
        return *value_;
    }
    // Only while no reader holds the cell (the tree is being changed).
    void reset() {
        ready_.store(nullptr, std::memory_order_relaxed);
        value_.reset();
    }
    // Hands the value out (nothing when not built), leaving the cell empty; same rule as reset().
    std::optional<T> take() {
        ready_.store(nullptr, std::memory_order_relaxed);
        std::optional<T> out = std::move(value_);
        value_.reset();
        return out;
    }

private:
    mutable std::mutex mutex_;
    mutable std::atomic<const T*> ready_{nullptr};
    mutable std::optional<T> value_;
};

}  // namespace velmar::table
