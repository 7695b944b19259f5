#pragma once
// Per parent, the rows hidden inside its children's subtrees, accumulated by child position:
// an entry's total counts the hidden rows of every child at its position or before it. Only
// positions with hidden rows have entries, so the list stays as short as the collapses.
#include <cstdint>
#include <vector>

namespace velmar::table {

class PrefixCounts {
public:
    struct Entry {
        std::uint32_t position;
        std::int64_t total;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    void add(std::uint32_t position, std::int64_t delta);
    // Hidden rows inside the children at positions 0 .. position - 1.
    std::int64_t sum_below(std::uint32_t position) const;
    const std::vector<Entry>& entries() const { return entries_; }

    // For building from sorted (position, count) pairs: the running sum, one entry a position.
    void append_sorted(std::uint32_t position, std::int64_t count);

private:
    std::vector<Entry> entries_;
};

}  // namespace velmar::table
