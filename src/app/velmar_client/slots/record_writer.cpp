/*
 * Keeps one background thread that writes the newest submitted record, through a one-place cell
 * guarded by a mutex. The submitter overwrites the cell and wakes the thread, which moves the job
 * out, writes it with the lock released and then publishes the outcome. One condition variable
 * serves both sides: new work or a stop wakes the writer, a finished write wakes whoever waits for
 * idle. The destructor asks for the stop and joins.
 */
#include "app/velmar_client/slots/record_writer.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include <fmt/core.h>

#include "base/log_line.hpp"
#include "base/panic.hpp"
#include "base/thread_name.hpp"
#include "net/session/rest.hpp"
#include "shell/ui_shell/perf.hpp"

namespace velmar::velmar_client {

using dashboard_persist::DashboardUserState;

// Shared by the writer object and its thread. The cell and the flags are touched only under the
// lock; write and say are set before the thread starts and not replaced afterwards, so the thread
// calls them without it.
struct RecordWriter::State {
    std::mutex lock;
    std::condition_variable wake;
    std::optional<std::pair<std::filesystem::path, DashboardUserState>> pending;
    bool busy = false;
    bool failed = false;  // sticky until take_failed
    bool stopping = false;
    WriteFn write;
    SayFn say;
};

namespace {

void run(const std::shared_ptr<RecordWriter::State>& state) {
    set_current_thread_name("record-writer");
    // Disk writes must never compete with the frame thread.
    session::lower_thread_priority();
    for (;;) {
        std::optional<std::pair<std::filesystem::path, DashboardUserState>> job;
        {
            std::unique_lock guard(state->lock);
            state->wake.wait(guard, [&] { return state->pending.has_value() || state->stopping; });
            if (!state->pending) return;  // stopping with nothing left to write
            job = std::exchange(state->pending, std::nullopt);
            // Set in the same locked step that empties the cell, so wait_idle cannot see both
            // clear while a job is in hand.
            state->busy = true;
        }
        const auto start = std::chrono::steady_clock::now();
        bool failed = false;
        // An exception escaping a thread's function terminates the process, so one thrown by the
        // write becomes a failed write instead.
        try {
            auto written = state->write(job->first, job->second);
            if (!written) {
                failed = true;
                state->say(fmt::format("[persist] RECORD WRITE FAILED ({}) -- the next dirty tick writes again",
                                       written.error().message()));
            }
        } catch (...) {
            report_caught_panic(std::current_exception());
            failed = true;
            state->say("[persist] RECORD WRITE PANICKED -- the next dirty tick writes again");
        }
        if (ui_shell::perf_recording())
            ui_shell::perf_span_accumulate("record.write (off-thread)", std::chrono::steady_clock::now() - start);
        {
            std::lock_guard guard(state->lock);
            state->busy = false;
            // Raised but not lowered here: a later success must not hide an earlier failure from
            // take_failed.
            if (failed) state->failed = true;
        }
        state->wake.notify_all();
        job.reset();  // the record is released off the frame thread too
    }
}

}  // namespace

RecordWriter RecordWriter::spawn(WriteFn write, SayFn say) {
    auto state = std::make_shared<State>();
    state->write = write ? std::move(write) : WriteFn(&DashboardUserState::save);
    state->say = say ? std::move(say) : SayFn([](std::string_view line) {
        log::line("velmar_client::persist", line);
    });
    std::thread thread;
    try {
        thread = std::thread(run, state);
    } catch (const std::system_error&) {
        panic("spawn the record writer");
    }
    return RecordWriter(std::move(state), std::move(thread));
}

RecordWriter::~RecordWriter() {
    if (!thread_.joinable()) return;  // moved from
    {
        std::lock_guard guard(state_->lock);
        state_->stopping = true;
    }
    state_->wake.notify_all();
    thread_.join();
}

void RecordWriter::submit(std::filesystem::path path, DashboardUserState record) const {
    // Keeps the replaced record alive past the unlock, so that it is destroyed outside the lock.
    std::optional<std::pair<std::filesystem::path, DashboardUserState>> replaced;
    {
        std::lock_guard guard(state_->lock);
        replaced = std::exchange(state_->pending, std::pair{std::move(path), std::move(record)});
    }
    // The writer and the wait_idle callers sleep on the same variable with different conditions;
    // waking a single one could pick the wrong sleeper.
    state_->wake.notify_all();
}

// A record submitted by another thread during the wait prolongs it.
void RecordWriter::wait_idle() const {
    std::unique_lock guard(state_->lock);
    state_->wake.wait(guard, [&] { return !state_->pending && !state_->busy; });
}

bool RecordWriter::take_failed() const {
    std::lock_guard guard(state_->lock);
    return std::exchange(state_->failed, false);
}

}  // namespace velmar::velmar_client
