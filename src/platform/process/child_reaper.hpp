#pragma once
// Collects the exit status of child processes we start and never wait for (the browser opener),
// so that none lingers as a zombie. One thread watches every adopted child; dropping the reaper
// stops that thread at once, leaving children still running to the system.
//
//   ChildReaper reaper;
//   reaper.adopt(pid);  // after posix_spawn
#include <sys/types.h>

#include <memory>
#include <thread>

namespace velmar::platform {

class ChildReaper {
public:
    ChildReaper();
    ~ChildReaper();
    ChildReaper(const ChildReaper&) = delete;
    ChildReaper& operator=(const ChildReaper&) = delete;

    void adopt(pid_t child);
    // The reaper the browser opener hands its children to; lives until the process ends.
    static ChildReaper& shared();

private:
    struct State;
    std::unique_ptr<State> state_;
    std::thread thread_;  // last: it runs on state_
};

}  // namespace velmar::platform
