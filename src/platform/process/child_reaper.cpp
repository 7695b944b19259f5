/*
 * Collects ended child processes on one background thread, so that their exit records do not pile
 * up. adopt adds a child to the list under the lock and signals the eventfd; the thread then takes
 * a fresh copy of the list and polls it. The destructor sets the stop flag, wakes the thread the
 * same way and joins it before closing any descriptor.
 */
#include "platform/process/child_reaper.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <mutex>
#include <vector>

#include "base/thread_name.hpp"

namespace velmar::platform {

namespace {

struct Child {
    pid_t pid;
    int pidfd;
};

}  // namespace

struct ChildReaper::State {
    std::mutex lock;
    std::vector<Child> children;
    bool stopping = false;
    int wake_fd = -1;  // an eventfd: a new child or the stop

    // The eventfd sums its writes, so several wakes before one read merge into a single pass,
    // which still sees every change to the list.
    void wake() const {
        const std::uint64_t one = 1;
        [[maybe_unused]] auto written = ::write(wake_fd, &one, sizeof one);
    }

    // A process descriptor turns readable when its process ends, so poll waits on every child
    // and on the wake at once.
    void run() {
        std::vector<pollfd> watched;
        std::vector<Child> snapshot;
        while (true) {
            {
                std::lock_guard guard(lock);
                if (stopping) return;
                // Polling a copy leaves the lock free, so adopt never waits for a child to end.
                snapshot = children;
            }
            // The wake descriptor takes slot 0, which shifts children by one: with two children,
            // watched[2] belongs to snapshot[1].
            watched.assign(1, pollfd{wake_fd, POLLIN, 0});
            for (const Child& child : snapshot) watched.push_back(pollfd{child.pidfd, POLLIN, 0});
            if (::poll(watched.data(), watched.size(), -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            if (watched[0].revents & POLLIN) {
                std::uint64_t count = 0;
                // Resets the counter to zero; left unread, it would make each later poll return at
                // once.
                [[maybe_unused]] auto got = ::read(wake_fd, &count, sizeof count);
            }
            for (std::size_t index = 1; index < watched.size(); ++index) {
                if (watched[index].revents == 0) continue;
                const Child ended = snapshot[index - 1];
                int status = 0;
                // Zero means the child has not ended yet, so it stays on the list; a collected
                // child or an error drops it.
                if (::waitpid(ended.pid, &status, WNOHANG) == 0) continue;
                ::close(ended.pidfd);
                std::lock_guard guard(lock);
                // Matched by pid, since adopt may have changed the list after the snapshot was
                // taken.
                std::erase_if(children, [&](const Child& child) { return child.pid == ended.pid; });
            }
        }
    }
};

ChildReaper::ChildReaper() : state_(std::make_unique<State>()) {
    // Must exist before the thread starts, because run polls it at once.
    state_->wake_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    thread_ = std::thread([state = state_.get()] {
        set_current_thread_name("child-reaper");
        state->run();
    });
}

ChildReaper::~ChildReaper() {
    {
        std::lock_guard guard(state_->lock);
        state_->stopping = true;
    }
    state_->wake();
    thread_.join();
    // No lock is needed after the join. Children still running are not waited for.
    for (const Child& child : state_->children) ::close(child.pidfd);
    if (state_->wake_fd >= 0) ::close(state_->wake_fd);
}

void ChildReaper::adopt(pid_t child) {
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
    if (pidfd < 0) {
        // Without process descriptors (kernels before 5.3) a child that already ended is still
        // collected; one still running stays until the process ends.
        int status = 0;
        ::waitpid(child, &status, WNOHANG);
        return;
    }
    {
        std::lock_guard guard(state_->lock);
        state_->children.push_back(Child{child, pidfd});
    }
    // Without this the thread would keep polling its older copy, which lacks the new child.
    state_->wake();
}

ChildReaper& ChildReaper::shared() {
    static ChildReaper reaper;
    return reaper;
}

}  // namespace velmar::platform
