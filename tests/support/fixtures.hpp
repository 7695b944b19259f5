#pragma once
// Small fixtures: a temporary folder, an environment variable set for one scope, a latch, and
// waiting for a condition with a bound instead of sleeping a fixed time.
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace velmar::test_support {

// A fresh folder under the system's temporary folder, removed with its content at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const noexcept { return path_; }

private:
    std::filesystem::path path_;
};

// Sets (or, with nothing, unsets) a variable and restores the old value at the end.
class ScopedEnv {
public:
    ScopedEnv(std::string name, std::optional<std::string> value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> previous_;
};

// A gate that a test backend's handler waits at, so that a test can hold a request in flight;
// waiting gives up after 20 s so a failing test still ends.
class Latch {
public:
    void release();
    void wait();

private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool open_ = false;
};

// Polls every few milliseconds until the condition holds or the limit passes; true when it held.
bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(30));

}  // namespace velmar::test_support
