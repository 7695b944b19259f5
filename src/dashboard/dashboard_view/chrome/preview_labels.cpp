/*
 * Keeps an ordered list of shaped captions, each with two eased values. Edits to the order or the
 * text take a new serial, which lets a reader detect them without comparing strings, while animate
 * changes only the easing and leaves the serial alone.
 */
#include "dashboard/dashboard_view/chrome/preview_labels.hpp"

#include <atomic>
#include <cmath>
#include <utility>

#include "base/panic.hpp"

namespace velmar::dashboard_view {
namespace {

// Serials are unique across every list, so a list put in another's place never passes for it.
std::uint64_t fresh_serial() {
    static std::atomic<std::uint64_t> next{0};
    // The first value handed out is 1, so 0 stays with lists that have not been edited. The atomic
    // counter keeps values distinct even across threads.
    return ++next;
}

// Retargets a channel that aims elsewhere; snaps one that stopped short of its end.
bool step_channel(dashboard::Approach& channel, float target, double now_ms) {
    // Retargeting comes first, so the check below measures against the new target. After a snap
    // from equals to, so later calls with the same target report no change and redraws can stop.
    bool changed = false;
    if (target != channel.to) {
        dashboard::approach_retarget(channel, target, now_ms);
        changed = true;
    }
    if (!dashboard::approach_running(channel, now_ms) && std::fabs(channel.from - channel.to) > channel.epsilon) {
        channel.from = channel.to;
        changed = true;
    }
    return changed;
}

}  // namespace

void PreviewLabels::insert(std::size_t index, std::string_view text, float font_size, float line_height,
                           ui_paint::FontSystem& fonts) {
    VELMAR_ASSERT(index <= labels_.size(), "a preview label is inserted within the list");
    PreviewLabel entry{ui_paint::Label(text, font_size, line_height, fonts)};
    // set_text must add the same 2, or a label's width would change when its text is replaced.
    entry.width = entry.label.natural_width(fonts) + 2.0f;
    labels_.insert(labels_.begin() + static_cast<std::ptrdiff_t>(index), std::move(entry));
    texts_serial_ = fresh_serial();
}

// `to` is the label's final position: moving 0 to 2 in A, B, C erases A, then inserts it at 2,
// giving B, C, A. After the erase `to` is at most the new length, so the insert position stays
// valid.
void PreviewLabels::move_label(std::size_t from, std::size_t to) {
    if (from == to || from >= labels_.size() || to >= labels_.size()) return;
    PreviewLabel moving = std::move(labels_[from]);
    labels_.erase(labels_.begin() + static_cast<std::ptrdiff_t>(from));
    labels_.insert(labels_.begin() + static_cast<std::ptrdiff_t>(to), std::move(moving));
    texts_serial_ = fresh_serial();
}

void PreviewLabels::erase(std::size_t index) {
    if (index >= labels_.size()) return;
    labels_.erase(labels_.begin() + static_cast<std::ptrdiff_t>(index));
    texts_serial_ = fresh_serial();
}

bool PreviewLabels::animate(std::size_t index, bool hovered, bool selected, double now_ms) {
    if (index >= labels_.size()) return false;
    PreviewLabel& entry = labels_[index];
    // Both channels are stepped before the results are combined; joining the calls themselves with
    // || would skip the selection step whenever the emphasis changed.
    const bool emphasis = step_channel(entry.emphasis, hovered || selected ? 1.0f : 0.0f, now_ms);
    const bool selection = step_channel(entry.selection, selected ? 1.0f : 0.0f, now_ms);
    return emphasis || selection;
}

void PreviewLabels::set_text(std::size_t index, std::string_view text, float font_size, float line_height,
                             ui_paint::FontSystem& fonts) {
    if (index >= labels_.size()) return;
    PreviewLabel& entry = labels_[index];
    entry.label = ui_paint::Label(text, font_size, line_height, fonts);
    entry.width = entry.label.natural_width(fonts) + 2.0f;
    texts_serial_ = fresh_serial();
}

}  // namespace velmar::dashboard_view
