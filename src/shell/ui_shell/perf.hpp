#pragma once
// The process-wide performance registry: named counters, sampled counts and timed spans that any
// thread records while recording is on, and that the frame timing report takes and prints.
// With recording off every call returns after one flag read, without the clock or a lock.
//
// Names are static texts ("pipeline.build", "live.pump.due"); the registry keeps the views.
// On a thread that called `mark_off_thread` a name gets the suffix " (off-thread)".
//
// Components keep their own latest records here too: a record slot holds one value of the
// component's type under a static name the component owns ("table.last_toggle"), so the
// registry needs to know neither the component nor its record.
#include <any>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace velmar::ui_shell {

inline constexpr std::size_t kMaxMarkNames = 64;
inline constexpr std::size_t kMaxSlowSpans = 32;
inline constexpr std::string_view kOffThreadSuffix = " (off-thread)";

struct PerfMark {
    std::string_view name;
    std::uint64_t total = 0;
};
struct PerfCount {
    std::string_view name;
    std::uint64_t total = 0;
    std::uint64_t samples = 0;
    std::uint64_t largest = 0;
};
struct PerfSpanTotal {
    std::chrono::nanoseconds total{0};
    std::string_view name;
    std::uint64_t samples = 0;
    std::chrono::nanoseconds longest{0};
};
struct SlowSpan {
    std::string_view name;
    std::chrono::nanoseconds duration{0};
};

// A span started while recording was off is inert and records nothing at its end.
struct PerfSpan {
    std::string_view name;
    std::optional<std::chrono::steady_clock::time_point> start;
};

void perf_set_recording(bool on) noexcept;
bool perf_recording() noexcept;

void perf_mark(std::string_view name, std::uint64_t value);
void perf_mark_count(std::string_view name, std::uint64_t value);
PerfSpan perf_span_start(std::string_view name);
void perf_span_end(const PerfSpan& span);
// Marks spans longer than 16 ms as slow; on the frame thread a span of 2 ms or more also adds
// its whole milliseconds to the mark of the same name.
void perf_span_accumulate(std::string_view name, std::chrono::nanoseconds duration);

// Called once by each worker thread; never cleared.
void mark_off_thread() noexcept;
// The name as this thread records it (suffixed on an off-thread thread, built once per name).
std::string_view perf_recorded_name(std::string_view name);

// Each take empties its list whole and gives the old content.
std::vector<PerfMark> perf_take_marks();
std::vector<PerfCount> perf_take_counts();
std::vector<PerfSpanTotal> perf_take_spans();
std::vector<SlowSpan> perf_take_slow_spans();

// The table widget's latest level toggle and latest slow resolve of its visible rows, which the
// frame timing report takes at every frame end. A put replaces what the slot held.
struct ToggleRecord {
    std::string_view name;  // "expand", "collapse", "expand_level" or "collapse_level"
    std::chrono::nanoseconds duration{0};
    std::chrono::nanoseconds animate_rows{0};
};
struct ResolveRecord {
    std::chrono::nanoseconds duration{0};
    std::uint64_t nodes = 0;
    std::uint64_t collapsed_paths = 0;
    std::uint64_t rows = 0;
};
void perf_put_toggle_record(const ToggleRecord& record);
std::optional<ToggleRecord> perf_take_toggle_record();
void perf_put_resolve_record(const ResolveRecord& record);
std::optional<ResolveRecord> perf_take_resolve_record();

// Replaces the record in the named slot (kept whatever the recording flag; the owner decides).
void perf_put_record(std::string_view slot, std::any record);
// The slot's record, leaving the slot empty; nothing when it is empty or was never filled.
std::optional<std::any> perf_take_record(std::string_view slot);

// Times a scope as a span (inert when recording is off at the start).
class ScopedPerfSpan {
public:
    explicit ScopedPerfSpan(std::string_view name) : span_(perf_span_start(name)) {}
    ~ScopedPerfSpan() { perf_span_end(span_); }
    ScopedPerfSpan(const ScopedPerfSpan&) = delete;
    ScopedPerfSpan& operator=(const ScopedPerfSpan&) = delete;

private:
    PerfSpan span_;
};

}  // namespace velmar::ui_shell
