#pragma once
// The owner of last resort for a thread whose owner goes away on that very thread: a thread
// cannot join itself, so it hands itself here and the yard joins it as the process exits. The
// thread must already be on its way out (its owner told it to stop); the yard never asks.
//
//   if (thread_.get_id() == std::this_thread::get_id()) join_at_exit(std::move(thread_));
//   else thread_.join();
#include <thread>

namespace velmar {

void join_at_exit(std::thread thread);

}  // namespace velmar
