#pragma once
// Small fixtures: a temporary folder, an environment variable set for one scope, and waiting
// for a condition with a bound instead of sleeping a fixed time.
#include <chrono>
#include <filesystem>
#include <functional>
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

// Polls every few milliseconds until the condition holds or the limit passes; true when it held.
bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace velmar::test_support
