#pragma once
// Small helpers of the slots' surroundings: the text of one frame-timing cell of the performance
// overlay, the slots' line writer, and how a
// reader names the slot it reads.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velmar::velmar_client {

// One frame time split into the dashboard's and the overlays' shares, in milliseconds.
struct FrameTiming {
    std::optional<float> total, cylinder, overlay;
};
// "16.67 (cyl 12.50 ovl -)"; "-" without a total.
std::string format_opt_pair(const FrameTiming& timing);

// Where a slot writes its whole lines; tests pass a collector.
using SayFn = std::function<void(std::string_view line)>;
// `say` itself, or a writer of one line to standard error when it is empty.
SayFn say_or_stderr(SayFn say);

// The slot a reader of the App's slots reaches, resolved at each use: start-up may swap a slot to
// its live arm after the reader was made.
template <class Slot>
using SlotSource = std::function<Slot*()>;

}  // namespace velmar::velmar_client
