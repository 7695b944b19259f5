/*
 * Keeps each thread's full name in thread-local storage and hands pthreads a shortened copy.
 */
#include "base/thread_name.hpp"

#include <pthread.h>

namespace velmar {
namespace {
thread_local std::optional<std::string> t_name;
}

void set_current_thread_name(std::string name) {
    // Linux rejects a longer name outright instead of cutting it.
    std::string os_name = name.substr(0, 15);
    pthread_setname_np(pthread_self(), os_name.c_str());
    t_name = std::move(name);
}

std::optional<std::string_view> current_thread_name() noexcept {
    if (!t_name) return std::nullopt;
    // The view points into the thread's own string, so renaming the thread or ending it
    // invalidates the view.
    return std::string_view(*t_name);
}

}  // namespace velmar
