/*
 * Keeps totals by name in process-wide lists, each behind its own mutex, and hands a whole list
 * over when it is taken. A mark, count or span checks the recording flag, works out the name this
 * thread records under, then adds to the entry of that name or appends one. Entries hold views, so
 * a name's text has to outlive its readers; suffixed names live in a store that never shrinks.
 * Toggle, resolve and named records skip the flag and keep the newest value.
 */
#include "shell/ui_shell/perf.hpp"

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <string>

namespace velmar::ui_shell {
namespace {

// Relaxed access is enough: the flag publishes no data, and the lists have their own locks.
std::atomic<bool> g_recording{false};
// False by default, so a thread that never calls mark_off_thread records as the frame thread.
thread_local bool t_off_thread = false;

template <class T>
struct Guarded {
    std::mutex lock;
    T value;
};

Guarded<std::vector<PerfMark>> g_marks;
Guarded<std::vector<PerfCount>> g_counts;
Guarded<std::vector<PerfSpanTotal>> g_spans;
Guarded<std::vector<SlowSpan>> g_slow;
struct OffThreadName {
    std::string_view plain;
    std::string_view suffixed;
};
// The deque keeps each suffixed string at a fixed address for the life of the process.
struct OffThreadNames {
    // Both views of a pair point into storage, so entries there must not be removed or changed.
    std::vector<OffThreadName> pairs;
    std::deque<std::string> storage;
};
Guarded<OffThreadNames> g_off_names;
struct RecordSlot {
    std::string name;
    // Empty after a take; the slot and its name stay for the next put.
    std::optional<std::any> record;
};
// A handful of slots, each named by its owner: a list beats a map at this size.
Guarded<std::vector<RecordSlot>> g_records;
Guarded<std::optional<ToggleRecord>> g_toggle;
Guarded<std::optional<ResolveRecord>> g_resolve;

template <class T>
T take(Guarded<T>& list) {
    // The empty value is built before the lock, so that the lock covers just a swap.
    T taken{};
    std::lock_guard guard(list.lock);
    std::swap(taken, list.value);
    return taken;
}

void add_mark(std::string_view recorded, std::uint64_t value) {
    std::lock_guard guard(g_marks.lock);
    for (PerfMark& mark : g_marks.value) {
        if (mark.name == recorded) {
            mark.total += value;
            return;
        }
    }
    // The cap stops new names only: with 64 names listed, a known one still adds up, and a 65th is
    // dropped until the next take.
    if (g_marks.value.size() < kMaxMarkNames) g_marks.value.push_back({recorded, value});
}

}  // namespace

void perf_set_recording(bool on) noexcept { g_recording.store(on, std::memory_order_relaxed); }
bool perf_recording() noexcept { return g_recording.load(std::memory_order_relaxed); }

void mark_off_thread() noexcept { t_off_thread = true; }

std::string_view perf_recorded_name(std::string_view name) {
    // The suffix may stand anywhere in the name: "build.finished (off-thread), ms" is returned as
    // it is.
    if (!t_off_thread || name.find(kOffThreadSuffix) != std::string_view::npos) return name;
    std::lock_guard guard(g_off_names.lock);
    for (const OffThreadName& pair : g_off_names.value.pairs)
        if (pair.plain == name) return pair.suffixed;
    std::string& stored = g_off_names.value.storage.emplace_back(std::string(name) + std::string(kOffThreadSuffix));
    const std::string_view suffixed = stored;
    // The plain key points into the stored copy too: the caller's view need not outlive us.
    g_off_names.value.pairs.push_back({suffixed.substr(0, name.size()), suffixed});
    return suffixed;
}

void perf_mark(std::string_view name, std::uint64_t value) {
    if (!perf_recording()) return;
    add_mark(perf_recorded_name(name), value);
}

void perf_mark_count(std::string_view name, std::uint64_t value) {
    if (!perf_recording()) return;
    // Resolved before the list is locked, so the name lock and a list lock are never held
    // together.
    const std::string_view recorded = perf_recorded_name(name);
    std::lock_guard guard(g_counts.lock);
    for (PerfCount& count : g_counts.value) {
        if (count.name == recorded) {
            count.total += value;
            count.samples += 1;
            count.largest = std::max(count.largest, value);
            return;
        }
    }
    g_counts.value.push_back({recorded, value, 1, value});
}

PerfSpan perf_span_start(std::string_view name) {
    if (!perf_recording()) return PerfSpan{name, std::nullopt};
    return PerfSpan{name, std::chrono::steady_clock::now()};
}

void perf_span_end(const PerfSpan& span) {
    if (!span.start) return;
    perf_span_accumulate(span.name, std::chrono::steady_clock::now() - *span.start);
}

void perf_span_accumulate(std::string_view name, std::chrono::nanoseconds duration) {
    if (!perf_recording()) return;
    const bool off_thread = t_off_thread;
    const std::string_view recorded = perf_recorded_name(name);
    // Cut to whole milliseconds, so 16.999 ms counts as 16 and a span is slow from 17 ms on.
    const auto whole_ms = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(duration).count());
    if (whole_ms > 16) {
        // This scope ends before the marks and spans are locked; no two list locks overlap.
        std::lock_guard guard(g_slow.lock);
        if (g_slow.value.size() < kMaxSlowSpans) g_slow.value.push_back({recorded, duration});
    }
    // Tested in microseconds: 1999 adds no mark, 2000 adds 2.
    if (!off_thread && std::chrono::duration_cast<std::chrono::microseconds>(duration).count() > 1999)
        add_mark(recorded, whole_ms);
    std::lock_guard guard(g_spans.lock);
    for (PerfSpanTotal& span : g_spans.value) {
        if (span.name == recorded) {
            span.total += duration;
            span.samples += 1;
            span.longest = std::max(span.longest, duration);
            return;
        }
    }
    // The total comes first in PerfSpanTotal, before the name, unlike in the other entries.
    g_spans.value.push_back({duration, recorded, 1, duration});
}

std::vector<PerfMark> perf_take_marks() { return take(g_marks); }
std::vector<PerfCount> perf_take_counts() { return take(g_counts); }
std::vector<PerfSpanTotal> perf_take_spans() { return take(g_spans); }
std::vector<SlowSpan> perf_take_slow_spans() { return take(g_slow); }

void perf_put_toggle_record(const ToggleRecord& record) {
    std::lock_guard guard(g_toggle.lock);
    g_toggle.value = record;
}
std::optional<ToggleRecord> perf_take_toggle_record() { return take(g_toggle); }

void perf_put_resolve_record(const ResolveRecord& record) {
    std::lock_guard guard(g_resolve.lock);
    g_resolve.value = record;
}
std::optional<ResolveRecord> perf_take_resolve_record() { return take(g_resolve); }

void perf_put_record(std::string_view slot, std::any record) {
    std::lock_guard guard(g_records.lock);
    for (RecordSlot& existing : g_records.value) {
        if (existing.name == slot) {
            // The old record is destroyed here under the lock, so its destructor must not call
            // back into the record slots.
            existing.record = std::move(record);
            return;
        }
    }
    g_records.value.push_back({std::string(slot), std::move(record)});
}

std::optional<std::any> perf_take_record(std::string_view slot) {
    std::optional<std::any> taken;
    std::lock_guard guard(g_records.lock);
    for (RecordSlot& existing : g_records.value)
        if (existing.name == slot) std::swap(taken, existing.record);
    return taken;
}

}  // namespace velmar::ui_shell
