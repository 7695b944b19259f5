#pragma once
// The separator steps the tree builders share (see Reader's private section).
#include "base/json/reader.hpp"
#include "base/json/text_helpers.hpp"

namespace velmar::json {

inline char Reader::skip_to_next() noexcept {
    pos_ = skip_space(text_, pos_);
    return pos_ < text_.size() ? text_[pos_] : '\0';
}

// A separator read in place leaves the record of a container's first member alone, so one
// handed back restores that record first.
inline void Reader::rewind_separator(std::size_t at, bool first) noexcept {
    pos_ = at;
    std::uint64_t& word = first_[depth_ >> 6];
    const std::uint64_t bit = std::uint64_t{1} << (depth_ & 63);
    word = first ? word | bit : word & ~bit;
}

inline bool Reader::plain_key(std::string_view& key) noexcept {
    PlainKey plain;
    if (!plain_key_at(text_, pos_, plain)) return false;
    key = plain.key;
    pos_ = plain.value_at;
    key_end_ = plain.quote_end;
    return true;
}

inline Result<bool> Reader::array_next(bool first) {
    const std::size_t separator = pos_;
    char c = skip_to_next();
    if (c == ']') {
        ++pos_;
        --depth_;
        return false;
    }
    bool fast = c != '\0';
    if (fast && !first) {
        fast = c == ',';
        ++pos_;
        c = skip_to_next();
        fast = fast && c != ']' && c != '\0';
    }
    if (fast) return true;
    rewind_separator(separator, first);
    return next_element();
}

inline Result<bool> Reader::object_next(bool first, std::string_view& key, bool& in_source) {
    const std::size_t separator = pos_;
    char c = skip_to_next();
    if (c == '}') {
        ++pos_;
        --depth_;
        return false;
    }
    if (!first && c == ',') {
        ++pos_;
        c = skip_to_next();
    } else if (!first) {
        c = '\0';
    }
    in_source = true;
    if (c == '"' && plain_key(key)) return true;
    rewind_separator(separator, first);
    in_source = false;
    return next_key(key);
}

}  // namespace velmar::json
