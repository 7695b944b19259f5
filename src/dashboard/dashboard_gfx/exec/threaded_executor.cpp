/*
 * Carries the frame thread's calls to the render thread and hands back what that thread has
 * published. Commands and stage updates go into queues under the shared lock, while a frame goes
 * into its window's mailbox, which has a lock of its own; the code here never holds both locks at
 * once. Each post puts its data in place first, then raises a counter and notifies `wakeup`. Waits
 * in the other direction use `settled` and also end when the loop has ended. The window handles,
 * last sent sizes and recycle counts have no lock, so the calls that touch them belong on one
 * thread.
 */
#include "dashboard/dashboard_gfx/exec/threaded_executor.hpp"

#include <system_error>

#include "base/panic.hpp"
#include "base/thread_name.hpp"
#include "dashboard/dashboard_gfx/exec/render_loop.hpp"
#include "platform/gl_context.hpp"
#include "shell/ui_shell/perf.hpp"

namespace velmar::dashboard_gfx {

// `kick` is set under the lock, so a loop that checks it under the same lock before sleeping
// cannot miss it. The notify comes after the unlock, so the woken thread does not run straight
// into a held lock.
void RenderShared::wake() {
    {
        std::lock_guard guard(lock);
        ++wakes;
        kick = true;
    }
    wakeup.notify_one();
}

// Everything the frame thread will want from the host (adapter name, limits, sizes, records) is
// copied out first, because the host is moved into the thread and cannot be asked afterwards.
std::unique_ptr<ThreadedExecutor> ThreadedExecutor::spawn(
    std::unique_ptr<RenderHost> host, std::vector<std::pair<TargetId, std::shared_ptr<platform::Window>>> windows,
    WakeCallback wake, bool summary, bool wait_for_draw) {
    std::unique_ptr<ThreadedExecutor> executor(new ThreadedExecutor());
    executor->wait_for_draw_ = wait_for_draw;
    executor->adapter_ = host->adapter_name();
    executor->first_glyphs_ = host->first_glyphs();
    executor->status_ = {4, host->max_texture_side(), true, host->gpu_clock_present()};
    std::vector<TargetId> ids;
    for (auto& [window, handle] : windows) {
        ids.push_back(window);
        // A window whose size the host does not know starts from an empty size, so its first real
        // size differs and is sent.
        executor->last_sent_[window] = host->target_size(window).value_or(PixelSize{});
        executor->windows_[window] = std::move(handle);
        std::lock_guard guard(executor->shared_->lock);
        executor->shared_->mailboxes[window] = std::make_shared<FrameMailbox>();
        executor->shared_->status[window] = {};
        executor->shared_->records[window] = {host->records_signature(window), host->target_records(window)};
    }
    // Glyphs the ladder's worker lands wake the loop, which draws them without the frame thread.
    host->set_ladder_waker([shared = executor->shared_] { shared->wake(); });
    // The one GL context moves with the host: the render thread makes it current from now on.
    host->release_thread();
    try {
        // The thread captures the shared state and the pool by shared pointer and never the
        // executor itself. The lambda is mutable because it moves its captures on into the loop.
        executor->thread_ = std::thread([host = std::move(host), shared = executor->shared_, wake = std::move(wake),
                                         ids = std::move(ids), pool = executor->pool_, summary]() mutable {
            set_current_thread_name("dashboard-render");
            // An exception that left the thread function would terminate the process.
            try {
                RenderLoop::run(std::move(host), shared, std::move(wake), std::move(ids), std::move(pool), summary);
            } catch (...) {
                // Reported here, once, when it happens; shutdown joins the thread without a word.
                report_caught_panic(std::current_exception());
            }
            platform::end_gl_thread();
            {
                // Reached after a caught exception too. Without it, a frame thread waiting for a
                // command or a frame would sleep for good.
                std::lock_guard guard(shared->lock);
                shared->ended = true;
            }
            shared->settled.notify_all();
        });
    } catch (const std::system_error&) {
        // No render thread means no frames at all: nothing can go on without it.
        panic("spawn the render thread");
    }
    return executor;
}

ThreadedExecutor::~ThreadedExecutor() { shutdown(); }

// Searches from the newest command backwards for one to replace. A resize may pass visible-again
// notices and other windows' resizes, and the reverse holds for a visible-again notice; any other
// command ends the search, so order around it is kept. With [resize A 800x600, visible A] queued,
// a resize of A to 1024x768 leaves [visible A, resize A 1024x768]. With [visible A, occluded A]
// queued, a new visible A stops at the occluded notice and is appended.
void ThreadedExecutor::post(RenderCommand command) {
    using Kind = RenderCommand::Kind;
    {
        std::lock_guard guard(shared_->lock);
        auto& queue = shared_->commands;
        const bool resize = command.kind == Kind::kResize;
        const bool visible_again = command.kind == Kind::kOccluded && !command.flag;
        if (resize || visible_again) {
            for (auto it = queue.rbegin(); it != queue.rend(); ++it) {
                const bool other_visible = it->kind == Kind::kOccluded && !it->flag;
                const bool same_kind = resize ? it->kind == Kind::kResize : other_visible;
                const bool passable = resize ? other_visible : it->kind == Kind::kResize;
                if (same_kind && it->window == command.window) {
                    // A reverse iterator's base() is one element further on, so the step by
                    // std::next makes it point at the match itself. The erase invalidates the
                    // iterators, hence the break right after.
                    queue.erase(std::next(it).base());
                    ui_shell::perf_mark("resize.coalesced", 1);
                    break;
                }
                if (!(same_kind || passable)) break;
            }
        }
        // Numbered under the same lock as the push, so serials rise along the queue. A replaced
        // command's serial is never run, but its replacement has a higher one, which satisfies a
        // waiter's >= test.
        command.serial = ++shared_->command_serial;
        queue.push_back(std::move(command));
    }
    {
        std::lock_guard guard(shared_->lock);
        ++shared_->commands_posted;
    }
    shared_->wakeup.notify_one();
}

void ThreadedExecutor::add_target(TargetId window, std::shared_ptr<platform::Window> handle) {
    windows_[window] = handle;
    {
        // The mailbox exists before the add command is posted, so a frame published right after
        // this call is kept rather than dropped as one for an unknown window.
        std::lock_guard guard(shared_->lock);
        shared_->mailboxes[window] = std::make_shared<FrameMailbox>();
        shared_->status[window] = {};
    }
    RenderCommand command{RenderCommand::Kind::kAdd, window};
    command.handle = std::move(handle);
    post(std::move(command));
}

void ThreadedExecutor::remove_target(TargetId window) {
    // Forgotten so that the same id, if added again, sends its size even when it equals the old
    // one.
    last_sent_.erase(window);
    {
        std::lock_guard guard(shared_->lock);
        shared_->mailboxes.erase(window);
    }
    post({RenderCommand::Kind::kRemove, window});
    // The window goes once its caller lets go, which may be at once: the render thread must have
    // stopped drawing into it by then, and its last reference must fall here, on the frame thread.
    wait_for_commands();
    windows_.erase(window);
}

// Takes the latest serial as its goal: with 7 posted, it returns once commands_run reaches 7,
// whatever is posted later. The wait releases the lock, which the render thread needs to report
// progress.
void ThreadedExecutor::wait_for_commands() {
    std::unique_lock guard(shared_->lock);
    const std::uint64_t posted = shared_->command_serial;
    shared_->settled.wait(guard, [&] { return shared_->ended || shared_->commands_run >= posted; });
}

void ThreadedExecutor::resize_target(TargetId window, std::uint32_t width, std::uint32_t height) {
    // A zero side leaves the last sent size as it was: 800x600, then 0x0, then 800x600 again posts
    // one command.
    if (width == 0 || height == 0) return;
    const PixelSize size{width, height};
    auto sent = last_sent_.find(window);
    if (sent != last_sent_.end() && sent->second == size) return;
    last_sent_[window] = size;
    RenderCommand command{RenderCommand::Kind::kResize, window};
    command.size = size;
    post(std::move(command));
}

void ThreadedExecutor::set_vsync(bool on) {
    RenderCommand command{RenderCommand::Kind::kVsync};
    command.flag = on;
    post(std::move(command));
}

// The status changes here at once, so target_blocked answers correctly before the render thread
// has run the command. Becoming visible clears the block only if an occlusion had marked it; a
// block without that mark stays.
void ThreadedExecutor::set_occluded(TargetId window, bool occluded) {
    {
        std::lock_guard guard(shared_->lock);
        auto entry = shared_->status.find(window);
        if (entry != shared_->status.end()) {
            if (occluded) {
                entry->second.blocked = entry->second.occluded_mark = true;
            } else if (entry->second.occluded_mark) {
                entry->second.blocked = entry->second.occluded_mark = false;
            }
        }
    }
    RenderCommand command{RenderCommand::Kind::kOccluded, window};
    command.flag = occluded;
    post(std::move(command));
}

bool ThreadedExecutor::target_blocked(TargetId window) {
    std::lock_guard guard(shared_->lock);
    auto entry = shared_->status.find(window);
    return entry != shared_->status.end() && entry->second.blocked;
}

void ThreadedExecutor::set_frame_period(Duration period) {
    RenderCommand command{RenderCommand::Kind::kFramePeriod};
    command.duration = period;
    post(std::move(command));
}

void ThreadedExecutor::set_lead_override(std::optional<Duration> lead) {
    RenderCommand command{RenderCommand::Kind::kLeadOverride};
    command.duration = lead;
    post(std::move(command));
}

PixelSize ThreadedExecutor::target_size(TargetId window) {
    auto entry = windows_.find(window);
    if (entry == windows_.end() || !entry->second) return {};
    return client_size(*entry->second);
}

std::vector<RecordSummary> ThreadedExecutor::target_records(TargetId window) {
    std::lock_guard guard(shared_->lock);
    auto entry = shared_->records.find(window);
    return entry == shared_->records.end() ? std::vector<RecordSummary>{} : entry->second.second;
}

std::vector<RecordSummary> ThreadedExecutor::target_previews(TargetId window) {
    std::lock_guard guard(shared_->lock);
    auto entry = shared_->previews.find(window);
    return entry == shared_->previews.end() ? std::vector<RecordSummary>{} : entry->second;
}

// The shared pointer keeps the mailbox alive after the shared lock is released. A changed window
// size is posted before the frame is put in the mailbox, so the resize is already queued when the
// loop can first see the frame.
void ThreadedExecutor::publish(TargetId window, PublishedFrame frame) {
    std::shared_ptr<FrameMailbox> mailbox;
    {
        std::lock_guard guard(shared_->lock);
        auto entry = shared_->mailboxes.find(window);
        if (entry != shared_->mailboxes.end()) mailbox = entry->second;
    }
    if (!mailbox) return;  // a window never added or already removed: the frame goes unseen
    if (first_glyphs_ && !first_glyphs_->ask(frame)) first_glyphs_.reset();
    if (auto entry = windows_.find(window); entry != windows_.end() && entry->second) {
        const PixelSize size = client_size(*entry->second);
        resize_target(window, size.width, size.height);
    }
    std::optional<std::uint64_t> done_before;
    // Counted before the frame is handed over: read later, the count might already include this
    // frame, and the wait below would look for one more. With 4 done before, it ends at 5.
    if (wait_for_draw_) {
        std::lock_guard guard(shared_->lock);
        done_before = shared_->frames_done[window];
    }
    std::optional<PublishedFrame> displaced;
    {
        std::lock_guard guard(mailbox->lock);
        if (mailbox->pending) {
            mailbox->superseded.fetch_add(1, std::memory_order_relaxed);
            // The displaced stage frame will never be drawn, so its carry_over flag passes to the
            // frame that takes its place.
            if (mailbox->pending->kind == FrameKind::kStage && frame.kind == FrameKind::kStage)
                frame.carry_over = frame.carry_over || mailbox->pending->carry_over;
            displaced = std::move(mailbox->pending);
            mailbox->pending = std::move(frame);
        } else {
            mailbox->pending = std::move(frame);
        }
    }
    // An empty slot means the loop has to be told of a frame; a displaced one was already
    // announced by its own publish.
    if (!displaced) {
        {
            std::lock_guard guard(shared_->lock);
            ++shared_->frames_posted;
        }
        shared_->wakeup.notify_one();
        if (done_before) {
            std::unique_lock guard(shared_->lock);
            shared_->settled.wait(guard, [&] { return shared_->ended || shared_->frames_done[window] > *done_before; });
        }
        return;
    }
    // The replacing frame may still share records with the one it displaced; read it under the
    // mailbox lock only long enough to sort the leftovers.
    Leftovers leftovers;
    {
        std::lock_guard guard(mailbox->lock);
        // The loop may have taken the new frame between the two mailbox locks, in which case there
        // is nothing to compare with and null is passed.
        leftovers = release_frame_records(std::move(*displaced), mailbox->pending ? &*mailbox->pending : nullptr);
    }
    const RecycleCounts counts = recycle(std::move(leftovers), *pool_);
    counts_.returned += counts.returned;
    counts_.dropped += counts.dropped;
}

void ThreadedExecutor::post_stage_update(StageUpdate update) {
    {
        std::lock_guard guard(shared_->lock);
        shared_->updates.push_back(update);
    }
    {
        std::lock_guard guard(shared_->lock);
        ++shared_->updates_posted;
    }
    shared_->wakeup.notify_one();
}

std::vector<RenderEvent> ThreadedExecutor::take_pending_events() {
    std::lock_guard guard(shared_->lock);
    // Cleared under the same lock that empties the ledger, so no event can slip in between the two
    // steps.
    shared_->wake_pending = false;
    return take_events(shared_->ledger);
}

// Does nothing once the thread is joined, so an explicit call followed by the destructor is fine.
// The join runs without the shared lock, which the ending thread takes to set `ended`; called on
// the render thread itself, it could not finish.
void ThreadedExecutor::shutdown() {
    if (!thread_.joinable()) return;
    post({RenderCommand::Kind::kShutdown});
    thread_.join();
}

bool ThreadedExecutor::work_pending(TargetId window) {
    std::lock_guard guard(shared_->lock);
    auto entry = shared_->pending_work.find(window);
    return entry != shared_->pending_work.end() && entry->second;
}

RenderFigures ThreadedExecutor::take_figures() {
    std::lock_guard guard(shared_->lock);
    return std::exchange(shared_->figures, RenderFigures{});
}

std::optional<GpuReading> ThreadedExecutor::take_gpu_reading() {
    std::lock_guard guard(shared_->lock);
    return std::exchange(shared_->gpu_reading, std::nullopt);
}

std::uint64_t ThreadedExecutor::superseded_frames() {
    std::lock_guard guard(shared_->lock);
    std::uint64_t sum = 0;
    // Removing a window takes its mailbox and count along, so this sum can fall between calls.
    for (auto& [window, mailbox] : shared_->mailboxes) sum += mailbox->superseded.load(std::memory_order_relaxed);
    return sum;
}

}  // namespace velmar::dashboard_gfx
