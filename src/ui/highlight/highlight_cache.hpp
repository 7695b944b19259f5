#pragma once
// Keeps the highlighter state at the start of every line of one editor and re-lexes only what an
// edit may have changed: lexing stops once the carried state meets the stored one again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "ui/highlight/highlighter.hpp"

namespace velmar::highlight {

using LineSpans = std::pair<std::size_t, std::vector<HighlightSpan>>;

class HighlightCache {
public:
    HighlightCache(std::unique_ptr<Highlighter> highlighter, std::size_t line_count);

    // The editor's whole text was replaced.
    void reset(std::size_t line_count);
    // `removed` lines from `first` on were replaced by `inserted` lines.
    void on_edit(std::size_t first, std::size_t removed, std::size_t inserted);
    // Lexes pending lines (at most `budget` state advances), appending (line, spans) for each
    // line lexed; true while lines are still pending.
    bool run(const LineSource& source, std::optional<std::size_t> budget,
             std::vector<LineSpans>& output);

    bool pending() const { return pending_; }
    const std::vector<std::uint32_t>& states() const { return states_; }
    const Highlighter& highlighter() const { return *highlighter_; }

private:
    bool pending_ = true;
    std::size_t resume_ = 0;
    std::vector<std::uint32_t> states_;  // state at the start of each line; never empty
    std::unique_ptr<Highlighter> highlighter_;
    std::size_t bound_ = 0;  // while pending: lexing goes on at least up to this line
};

}  // namespace velmar::highlight
