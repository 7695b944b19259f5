/*
 * Backs the test fixtures: two scope guards that change outside state in the constructor and undo
 * it in the destructor, a polling wait, and a one-way gate between threads.
 */
#include "tests/support/fixtures.hpp"

#include <cstdlib>
#include <random>
#include <thread>

namespace velmar::test_support {

TempDir::TempDir() {
    std::random_device seed;
    for (;;) {
        path_ = std::filesystem::temp_directory_path() / ("velmar-test-" + std::to_string(seed()));
        // A name already taken makes create_directory return false, so another number is drawn;
        // other failures throw and end the loop.
        if (std::filesystem::create_directory(path_)) break;
    }
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) previous_ = old;
    if (value) ::setenv(name_.c_str(), value->c_str(), 1);
    else ::unsetenv(name_.c_str());
}

ScopedEnv::~ScopedEnv() {
    if (previous_) ::setenv(name_.c_str(), previous_->c_str(), 1);
    else ::unsetenv(name_.c_str());
}

bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // Tested before the deadline, so even a zero limit checks the condition once.
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void Latch::release() {
    std::lock_guard guard(lock_);
    open_ = true;
    changed_.notify_all();
}

void Latch::wait() {
    std::unique_lock guard(lock_);
    // The predicate lets a wait that starts after release() pass at once, and ignores spurious
    // wakeups.
    changed_.wait_for(guard, std::chrono::seconds(20), [&] { return open_; });
}

}  // namespace velmar::test_support
