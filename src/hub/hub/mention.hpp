#pragma once
// The "@" mention the user is typing and the members it offers. Display-free: the pane's popup
// builds its labels over `MentionPopup` and feeds it the composer's text up to the cursor.
//
//   list.update(text_before_cursor, model.members);
//   if (list.open()) { ... list.rows()[list.selected()].handle ... }
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hub/hub/model.hpp"

namespace velmar::hub {

// The mention being typed: its query, or none.
struct Mention {
    std::optional<std::string> query;
    // The query after the text's last "@" when that "@" starts a word and only name characters
    // follow it (possibly none); else none.
    static std::optional<std::string> detect(std::string_view text);
};
// `query` is lower-cased already; handle, a word of the display name or the id must start with it.
bool member_matches(std::string_view query, const MemberRow& member);

class MentionPopup {
public:
    static constexpr std::size_t kMaxRows = 6;

    void update(std::string_view text, const std::vector<MemberRow>& members);
    // The clicked row's handle (selecting it); `row` none for a click outside, which closes the
    // list for the current query until the query changes.
    std::optional<std::string> pick(std::optional<std::size_t> row);
    void select(std::size_t row) { selected_ = rows_.empty() ? 0 : std::min(row, rows_.size() - 1); }

    bool open() const noexcept { return query_.has_value() && !rows_.empty(); }
    const std::vector<MemberRow>& rows() const noexcept { return rows_; }
    const std::optional<std::string>& query() const noexcept { return query_; }
    std::size_t selected() const noexcept { return selected_; }
    // Bumped whenever the rows are replaced, so a popup knows to rebuild its labels.
    std::uint64_t rows_generation() const noexcept { return generation_; }

private:
    std::vector<MemberRow> rows_;
    std::optional<std::string> query_;
    std::optional<std::string> dismissed_;
    std::size_t selected_ = 0;
    std::uint64_t generation_ = 0;
};

}  // namespace velmar::hub
