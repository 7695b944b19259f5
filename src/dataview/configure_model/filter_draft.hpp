#pragma once
// The filter pop-over's private copy of one field's filter: text term rows (a kind, a text and a
// negation each), the chosen values and three match choices, or a verbatim wildcards text that
// cannot be read as terms. Nothing reaches the configure draft before `apply`.
//   FilterDraft draft;  draft.load(field.filter_spec.value_or(WireFilter{}));
//   draft.rows.push_back({TermKind::kStarts, "EU", false});  draft.sync_wildcards();
//   const WireFilter result = draft.apply();
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dataview/dataview/spec/field_spec.hpp"

namespace velmar::configure_model {

using dataview::WireFilter;

enum class TermKind : std::uint8_t { kContains = 0, kStarts = 1, kEnds = 2, kIs = 3 };

struct TermRow {
    TermKind kind = TermKind::kContains;
    std::string text;
    bool negated = false;
    friend bool operator==(const TermRow&, const TermRow&) = default;
};

struct DisplayedValue {
    std::string text;
    bool kept = false;     // chosen, though the shown values no longer hold it
    bool checked = false;  // among the draft's values
    friend bool operator==(const DisplayedValue&, const DisplayedValue&) = default;
};

// The characters a term cannot hold (the wire has no escape for them), and line breaks.
bool term_char_allowed(char32_t c);

struct FilterDraft {
    WireFilter initial;
    WireFilter draft;
    std::vector<TermRow> rows;
    std::optional<std::string> verbatim;
    bool all_terms = false;  // "Terms match": all rather than any
    bool either = false;     // "Tests match": either rather than both
    bool exclude = false;    // "Boundary": the values are dropped

    void load(const WireFilter& filter);
    // Rows and choices from the draft.
    void load_rows();
    // The draft's wildcards from the rows; rows with an empty or unwritable text are left out.
    void sync_wildcards();
    // The filter to store: the limit is the one opened with; boundary and connective only apply
    // where there are values (and, for the connective, wildcards).
    WireFilter apply();
    void reset();
    // The shown values in order, then chosen values they do not hold.
    std::vector<DisplayedValue> displayed(std::span<const std::string> source) const;
    // Removes the first equal chosen value, else chooses the text.
    void toggle_value(const std::string& text);
};

}  // namespace velmar::configure_model
