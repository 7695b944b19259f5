/*
 * Lets an editor recolour its text piecemeal after edits. reset and on_edit only adjust the stored
 * states and mark work as pending; run then does the lexing through the highlighter, stores each
 * new start state and hands the spans to the caller. A budget lets the caller spread a long text
 * over several runs.
 */
#include "ui/highlight/highlight_cache.hpp"

#include <algorithm>
#include <cassert>

namespace velmar::highlight {

HighlightCache::HighlightCache(std::unique_ptr<Highlighter> highlighter, std::size_t line_count)
    : highlighter_(std::move(highlighter)) {
    assert(highlighter_ && "a highlight cache needs a highlighter");
    reset(line_count);
}

void HighlightCache::reset(std::size_t line_count) {
    states_.assign(std::max<std::size_t>(line_count, 1), highlighter_->initial_state());
    pending_ = true;
    resume_ = 0;
    bound_ = states_.size();
}

void HighlightCache::on_edit(std::size_t first, std::size_t removed, std::size_t inserted) {
    const std::uint32_t initial = highlighter_->initial_state();
    if (states_.empty()) states_.push_back(initial);
    const std::size_t f = std::min(first, states_.size() - 1);
    const std::size_t e = std::min(f + removed, states_.size());
    // The state at the start of line f depends only on the lines above it, so it outlives the edit
    // and is put back after the erase and insert.
    const std::uint32_t kept = states_[f];
    states_.erase(states_.begin() + static_cast<std::ptrdiff_t>(f),
                  states_.begin() + static_cast<std::ptrdiff_t>(e));
    states_.insert(states_.begin() + static_cast<std::ptrdiff_t>(f), inserted, initial);
    if (f < states_.size()) states_[f] = kept;
    if (states_.empty()) states_.push_back(initial);

    std::size_t bound = pending_ ? bound_ : 0;
    if (bound > e) bound = bound + inserted - (e - f);
    resume_ = pending_ ? std::min(resume_, f) : f;
    pending_ = true;
    bound_ = std::min(states_.size(), std::max({f + 1, f + inserted, bound}));
}

bool HighlightCache::run(const LineSource& source, std::optional<std::size_t> budget,
                         std::vector<LineSpans>& output) {
    if (!pending_) return false;
    const std::size_t count = source.line_count();
    std::size_t line = resume_;
    if (count != states_.size()) {
        reset(count);
        line = 0;
    }
    for (; line < count; ++line) {
        if (budget && *budget == 0) {
            pending_ = true;
            resume_ = line;
            return true;
        }
        const std::uint32_t start = line == 0 ? highlighter_->initial_state() : states_[line];
        std::vector<HighlightSpan> spans;
        const std::uint32_t next = highlighter_->highlight_line(source.line(line), start, spans);
        output.emplace_back(line, std::move(spans));
        // The last line has no successor to store a state for; states_[count] would be out of
        // range.
        if (line + 1 == count) break;
        // Below bound_ a stored state may be just the initial value filled in by an insert, so
        // equality there proves nothing.
        if (line + 1 >= bound_ && next == states_[line + 1]) break;  // converged
        states_[line + 1] = next;
        if (budget) --*budget;
    }
    pending_ = false;
    bound_ = 0;
    return false;
}

}  // namespace velmar::highlight
