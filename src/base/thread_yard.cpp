#include "base/thread_yard.hpp"

#include <mutex>
#include <vector>

namespace velmar {
namespace {

class Yard {
public:
    void keep(std::thread thread) {
        std::lock_guard guard(lock_);
        threads_.push_back(std::move(thread));
    }
    ~Yard() {
        std::vector<std::thread> threads;
        {
            std::lock_guard guard(lock_);
            threads.swap(threads_);
        }
        for (std::thread& thread : threads)
            if (thread.joinable()) thread.join();
    }

private:
    std::mutex lock_;
    std::vector<std::thread> threads_;
};

// Built on first use, so it is destroyed before the statics (the log) that its threads may
// still touch on their way out.
Yard& yard() {
    static Yard instance;
    return instance;
}

}  // namespace

void join_at_exit(std::thread thread) {
    if (thread.joinable()) yard().keep(std::move(thread));
}

}  // namespace velmar
