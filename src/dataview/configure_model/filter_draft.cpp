/*
 * Turns a stored field filter into editable term rows and match choices, then turns them back into
 * a filter. Loading derives the rows from the draft filter; applying rebuilds the wildcards from
 * the rows first and then assembles a fresh result. Row edits reach the draft only through that
 * rebuild, while value toggles change the draft at once. Wildcards that cannot be read as terms
 * bypass the rows and pass through unchanged.
 */
#include "dataview/configure_model/filter_draft.hpp"

#include <algorithm>

namespace velmar::configure_model {

namespace {

using dataview::WildcardJoiner;
using dataview::WildcardExpr;
using dataview::WildcardTerm;
using dataview::WildcardTerms;

TermKind kind_of(const WildcardTerm& term) {
    // Both anchors are tested first; otherwise an exact term would match the start-only case and
    // be shown as a prefix.
    if (term.anchored_start && term.anchored_end) return TermKind::kIs;
    if (term.anchored_start) return TermKind::kStarts;
    if (term.anchored_end) return TermKind::kEnds;
    return TermKind::kContains;
}

// Terms written through the pattern's own text form, so the wire rules live in one place.
WildcardExpr pattern_of(const std::vector<WildcardTerm>& terms, bool any) {
    // Builds one string in the order negation, start anchor, text, end anchor. For example, a
    // prefix "EU" and a negated containing "test", joined by any, become "^EU|!test".
    std::string text;
    for (const WildcardTerm& term : terms) {
        if (!text.empty()) text += any ? "|" : "&";
        if (term.negated) text += "!";
        if (term.anchored_start) text += "^";
        text += term.text;
        if (term.anchored_end) text += "$";
    }
    return WildcardExpr::parse(text);
}

}  // namespace

bool term_char_allowed(char32_t c) {
    switch (c) {
        case U'\n': case U'\r': case U'!': case U'$': case U'&': case U'^': case U'|': return false;
        default: return true;
    }
}

void FilterDraft::load(const WireFilter& filter) {
    initial = draft = filter;
    load_rows();
}

void FilterDraft::load_rows() {
    rows.clear();
    // The branches below set only some of these fields, so text or a joiner left from an earlier
    // load must be cleared first.
    verbatim.reset();
    all_terms = false;
    if (draft.wildcards) {
        if (const WildcardTerms* terms = draft.wildcards->terms()) {
            for (const WildcardTerm& term : terms->terms) rows.push_back({kind_of(term), term.text, term.negated});
            all_terms = terms->joiner == WildcardJoiner::kAll;
        } else {
            verbatim = *draft.wildcards->plain();
        }
    }
    either = draft.logical == dataview::FilterLogical::kOr;
    exclude = draft.values_boundary == dataview::ValuesBoundary::kExclusive;
}

void FilterDraft::sync_wildcards() {
    // Verbatim text leaves the rows empty, so going on would reach the empty case below and erase
    // the wildcards.
    if (verbatim) return;
    std::vector<WildcardTerm> kept;
    for (const TermRow& row : rows) {
        const bool starts = row.kind == TermKind::kStarts || row.kind == TermKind::kIs;
        const bool ends = row.kind == TermKind::kEnds || row.kind == TermKind::kIs;
        if (row.text.empty()) continue;
        if (auto term = WildcardTerm::accept({row.text, false, starts, ends}, row.negated)) kept.push_back(*term);
    }
    if (kept.empty()) {
        draft.wildcards.reset();
    } else {
        // The flag is inverted because pattern_of takes "any" where the draft stores "all".
        draft.wildcards = pattern_of(kept, !all_terms);
    }
}

WireFilter FilterDraft::apply() {
    sync_wildcards();
    // Starting from an empty filter leaves the boundary and connective at their defaults when no
    // values are chosen, whatever the two flags say.
    WireFilter out;
    out.wildcards = draft.wildcards;
    out.values = draft.values;
    out.limit = draft.limit;
    if (!out.values.empty()) {
        out.values_boundary = exclude ? dataview::ValuesBoundary::kExclusive : dataview::ValuesBoundary::kInclusive;
        if (out.wildcards) out.logical = either ? dataview::FilterLogical::kOr : dataview::FilterLogical::kAnd;
    }
    return out;
}

void FilterDraft::reset() {
    draft = initial;
    load_rows();
}

std::vector<DisplayedValue> FilterDraft::displayed(std::span<const std::string> source) const {
    std::vector<DisplayedValue> out;
    // With source A, B and chosen values B, C, the result is A unchecked, B checked, then C kept
    // and checked.
    const auto chosen = [&](const std::string& text) { return std::ranges::find(draft.values, text) != draft.values.end(); };
    for (const std::string& text : source) out.push_back({text, false, chosen(text)});
    for (const std::string& value : draft.values)
        if (std::ranges::find(source, value) == source.end()) out.push_back({value, true, true});
    return out;
}

void FilterDraft::toggle_value(const std::string& text) {
    if (const auto at = std::ranges::find(draft.values, text); at != draft.values.end()) {
        draft.values.erase(at);
    } else {
        draft.values.push_back(text);
    }
}

}  // namespace velmar::configure_model
