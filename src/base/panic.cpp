#include "base/panic.hpp"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <typeinfo>

#include "base/thread_name.hpp"

namespace velmar {
namespace {

// The runtime's own report, the hook at the bottom of every chain.
void default_report(const PanicInfo& info) {
    const std::string_view thread = current_thread_name().value_or("<unnamed>");
    const std::string_view message = info.message.value_or("(non-string panic payload)");
    std::fprintf(stderr, "panic on thread '%.*s' at %.*s:%u: %.*s\n", static_cast<int>(thread.size()),
                 thread.data(), static_cast<int>(info.file.size()), info.file.data(), info.line,
                 static_cast<int>(message.size()), message.data());
}

std::mutex& hook_lock() {
    static std::mutex lock;
    return lock;
}
PanicHook& current_hook() {
    static PanicHook hook = default_report;
    return hook;
}

std::terminate_handler g_previous_terminate = nullptr;

[[noreturn]] void on_terminate() {
    if (std::exception_ptr failure = std::current_exception()) report_caught_panic(failure);
    if (g_previous_terminate) g_previous_terminate();
    std::abort();
}

// The caught payload's type as the compiler spells it; called inside a catch block.
std::string current_payload_type() {
    const std::type_info* type = abi::__cxa_current_exception_type();
    if (!type) return "unknown";
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(type->name());
}

// A failure that did not pass the hook when it was raised (anything but a Panic).
void report_unraised(std::exception_ptr failure) noexcept {
    try {
        const std::optional<std::string> text = panic_payload_text(failure);
        PanicInfo info{"<unknown>", 0, std::nullopt};
        if (text) info.message = *text;
        run_panic_hook(info);
    } catch (...) {
        // Most likely out of memory while copying the text: say so without the reporter.
        std::fputs("a caught panic could not be reported\n", stderr);
    }
}

}  // namespace

PanicHook set_panic_hook(PanicHook hook) {
    std::lock_guard guard(hook_lock());
    PanicHook previous = std::move(current_hook());
    current_hook() = hook ? std::move(hook) : PanicHook(default_report);
    return previous;
}

void run_panic_hook(const PanicInfo& info) noexcept {
    PanicHook hook;
    {
        std::lock_guard guard(hook_lock());
        hook = current_hook();
    }
    try {
        hook(info);
    } catch (...) {
        // A hook never fails its panic: the panic is told by the runtime's own report instead.
        std::fputs("the panic hook failed; its panic follows\n", stderr);
        default_report(info);
    }
}

void panic(std::string message, std::source_location where) {
    run_panic_hook(PanicInfo{where.file_name(), where.line(), message});
    throw Panic(std::move(message), where);
}

void panic_index(std::size_t index, std::size_t length, std::string_view rule, std::source_location where) {
    panic(std::string(rule) + ": index " + std::to_string(index) + " out of bounds for length " + std::to_string(length),
          where);
}

std::optional<std::string> panic_payload_text(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return std::string(error.what());
    } catch (const std::string& text) {
        return text;
    } catch (const char* text) {
        return text ? std::optional<std::string>(text) : std::nullopt;
    } catch (...) {
        // Straight to standard error: the reporter may be the caller, so it is not asked again.
        const std::string type = current_payload_type();
        std::fprintf(stderr, "a failure of type '%s' carries no text\n", type.c_str());
        return std::nullopt;
    }
}

void report_caught_panic(std::exception_ptr failure) noexcept {
    if (!failure) return;
    try {
        std::rethrow_exception(failure);
    } catch (const Panic&) {
        return;  // reported when it was raised
    } catch (...) {
        report_unraised(failure);
    }
}

void install_panic_terminate_handler() {
    static std::once_flag once;
    std::call_once(once, [] { g_previous_terminate = std::set_terminate(on_terminate); });
}

}  // namespace velmar
