#pragma once
// Small helpers of the slots' surroundings: the text of one frame-timing cell of the performance
// overlay, a path resolution for folders that may not exist yet, the slots' line writer, and how a
// reader names the slot it reads.
#include <filesystem>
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

// The canonical absolute form of the longest existing ancestor, with the names below it that do
// not exist yet appended in their order; none when no ancestor resolves. Lets a folder about to
// be created be compared with folders that exist.
std::optional<std::filesystem::path> resolve_path_leniently(const std::filesystem::path& path);

// Where a slot writes its whole lines; tests pass a collector.
using SayFn = std::function<void(std::string_view line)>;
// `say` itself, or a writer of one line to standard error when it is empty.
SayFn say_or_stderr(SayFn say);

// The slot a reader of the App's slots reaches, resolved at each use: start-up may swap a slot to
// its live arm after the reader was made.
template <class Slot>
using SlotSource = std::function<Slot*()>;

}  // namespace velmar::velmar_client
