#pragma once
// Panics: a broken invariant or an exception nobody handles. Every panic passes the process's
// panic hook once (the logger's hook writes "PANIC at {file}:{line}: {message}" and then runs the
// hook it replaced); an unhandled one then ends the process through std::terminate.
//
//   VELMAR_ASSERT(depth <= kMaxDepth, "the reader refuses to nest past kMaxDepth");
//   VELMAR_ASSERT_INDEX(row, rows.size(), "a visible row is one of the table's rows");
//   try { job(); } catch (...) { report_caught_panic(std::current_exception()); ... }
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

namespace velmar {

struct PanicInfo {
    std::string_view file;                   // "<unknown>" when the panic carries no location
    std::uint32_t line = 0;
    std::optional<std::string_view> message;  // absent for a payload that is not text
};

using PanicHook = std::function<void(const PanicInfo&)>;

// Installs a hook and gives back the one it replaces (never empty: the first is the default
// report on standard error). The new hook is expected to call the previous one.
PanicHook set_panic_hook(PanicHook hook);
// Runs the current hook for one panic; never throws.
void run_panic_hook(const PanicInfo& info) noexcept;

// The exception a panic unwinds with, so that pool workers and job captures can contain it.
class Panic : public std::exception {
public:
    Panic(std::string message, std::source_location where) : message_(std::move(message)), where_(where) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::source_location& where() const noexcept { return where_; }

private:
    std::string message_;
    std::source_location where_;
};

// Reports the panic through the hook, then throws Panic (which is not reported again).
[[noreturn]] void panic(std::string message, std::source_location where = std::source_location::current());
// A list read past its end: the text gives the index and the length beside the rule.
[[noreturn]] void panic_index(std::size_t index, std::size_t length, std::string_view rule,
                              std::source_location where = std::source_location::current());
// Called from a catch (...) that contains a failure: reports it unless it was a reported Panic.
void report_caught_panic(std::exception_ptr failure) noexcept;
// Installs a std::terminate handler that reports the unhandled exception and then runs the
// terminate handler it replaced. Idempotent.
void install_panic_terminate_handler();

// The payload text of a caught failure: what() of an exception, a thrown string or C string;
// nothing for any other payload.
std::optional<std::string> panic_payload_text(std::exception_ptr failure);

}  // namespace velmar

// Always on, also in release builds: a broken invariant is a panic whose text states the rule.
#define VELMAR_ASSERT(condition, rule)                      \
    do {                                                    \
        if (!(condition)) [[unlikely]] ::velmar::panic(rule); \
    } while (false)

// An index into a list of `length` entries; past its end it panics with both numbers.
#define VELMAR_ASSERT_INDEX(index, length, rule)                                                   \
    do {                                                                                            \
        const std::size_t velmar_index_ = (index), velmar_length_ = (length);                       \
        if (velmar_index_ >= velmar_length_) [[unlikely]] ::velmar::panic_index(velmar_index_, velmar_length_, rule); \
    } while (false)
