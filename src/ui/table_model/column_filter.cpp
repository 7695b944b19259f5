/*
 * Parses filter text into alternatives of terms, binds column queries to header leaves and tests
 * cell texts against them. Parsing keeps the case as typed; prepare lower-cases the terms, and
 * matching relies on that because it folds only the value. compile_filter does both steps, so its
 * queries are ready for the match functions.
 */
#include "ui/table_model/column_filter.hpp"

#include <algorithm>

#include "base/unicode.hpp"

namespace velmar::table {
namespace {

bool is_ascii(std::string_view text) {
    // The cast matters where char is signed: a byte of 0x80 or more would be negative there and
    // pass as ASCII.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool term_hits(const FilterTerm& term, std::string_view value) {
    // Two anchors mean equality, not both one-sided tests: "^aa$" must reject "aaa", which starts
    // and ends with "aa".
    if (term.anchor_start && term.anchor_end) return value == term.text;
    if (term.anchor_start) return value.starts_with(term.text);
    if (term.anchor_end) return value.ends_with(term.text);
    return value.find(term.text) != std::string_view::npos;
}

// `value` at `at` against an already lower-cased ASCII term, folding only A to Z of the value.
bool folded_equal_at(std::string_view value, std::size_t at, std::string_view term) {
    // The caller guarantees that at + term.size() stays within the value; nothing is checked here.
    for (std::size_t k = 0; k < term.size(); ++k) {
        if (unicode::ascii_lower(value[at + k]) != term[k]) return false;
    }
    return true;
}

// The same test as term_hits on the value's folded form, in place: rows are filtered on every
// rebuild, so an ASCII term allocates nothing.
bool ascii_term_hits(const FilterTerm& term, std::string_view value) {
    const std::string_view text = term.text;
    // Keeps the unsigned subtraction for the end anchor from wrapping and every folded comparison
    // below within the value.
    if (text.size() > value.size()) return false;
    if (term.anchor_start && term.anchor_end) return text.size() == value.size() && folded_equal_at(value, 0, text);
    if (term.anchor_start) return folded_equal_at(value, 0, text);
    if (term.anchor_end) return folded_equal_at(value, value.size() - text.size(), text);
    for (std::size_t at = 0; at + text.size() <= value.size(); ++at) {
        if (folded_equal_at(value, at, text)) return true;
    }
    return false;
}

// The value lower-cased for non-ASCII terms, made at most once for all of them.
class LoweredValue {
public:
    explicit LoweredValue(std::string_view value) : value_(value) {}
    bool hits(const FilterTerm& term) {
        if (term.ascii) return ascii_term_hits(term, value_);
        // The optional records that the work was done, so a value whose folded form is empty is
        // not folded again.
        if (!unicode_) unicode_ = unicode::to_lower_simple(value_);
        return term_hits(term, *unicode_);
    }

private:
    // Only a view, so the text must outlive this object.
    std::string_view value_;
    std::optional<std::string> unicode_;
};

}  // namespace

// The order of the marks is fixed: "!^us$" gives a negated, fully anchored "us", while "^!us"
// searches for "!us" at the start.
std::optional<FilterTerm> parse_filter_term(std::string_view piece) {
    FilterTerm term;
    piece = unicode::trim(piece);
    if (piece.starts_with('!')) {
        term.negate = true;
        piece.remove_prefix(1);
    }
    if (piece.starts_with('^')) {
        term.anchor_start = true;
        piece.remove_prefix(1);
    }
    if (piece.ends_with('$')) {
        term.anchor_end = true;
        piece.remove_suffix(1);
    }
    // Spaces are trimmed again only after the marks are taken, so in "! ^us" the "^" is not
    // leading when tested and stays in the text.
    piece = unicode::trim(piece);
    if (piece.empty()) return std::nullopt;
    term.text = std::string{piece};
    return term;
}

FilterQuery parse_filter_query(std::string_view text) {
    FilterQuery query;
    std::size_t start = 0;
    // Running while start equals the size gives a last, empty piece after a trailing "|", which is
    // then dropped. For "eur | !^us" the bars are taken at 4 and at 10, the size, and start = 11
    // ends the loop.
    while (start <= text.size()) {
        const std::size_t bar = std::min(text.find('|', start), text.size());
        const std::string_view alternative = text.substr(start, bar - start);
        FilterAlternative terms;
        std::size_t from = 0;
        while (from <= alternative.size()) {
            const std::size_t amp = std::min(alternative.find('&', from), alternative.size());
            if (auto term = parse_filter_term(alternative.substr(from, amp - from))) terms.push_back(std::move(*term));
            from = amp + 1;
        }
        if (!terms.empty()) query.alternatives.push_back(std::move(terms));
        start = bar + 1;
    }
    return query;
}

FilterQuery FilterQuery::prepare() const {
    FilterQuery prepared = *this;
    for (auto& alternative : prepared.alternatives) {
        for (FilterTerm& term : alternative) {
            term.text = unicode::to_lower_simple(term.text);
            // Tested on the lower-cased text, since that is what gets compared.
            term.ascii = is_ascii(term.text);
        }
    }
    return prepared;
}

bool match_filter_text(std::span<const FilterAlternative> alternatives, std::string_view text) {
    if (alternatives.empty()) return true;
    LoweredValue lowered(text);
    return std::any_of(alternatives.begin(), alternatives.end(), [&](const FilterAlternative& terms) {
        return std::all_of(terms.begin(), terms.end(), [&](const FilterTerm& term) {
            // A negated term holds when it does not hit. With "eur | !^us", "USD" fails both
            // alternatives, while "GBP" passes through the second.
            return lowered.hits(term) != term.negate;
        });
    });
}

bool match_filter_value(std::span<const FilterAlternative> alternatives, const TableValue& value) {
    if (value.kind() == TableValue::Kind::kText) return match_filter_text(alternatives, value.as_text());
    return match_filter_text(alternatives, table_value_text(value));
}

bool FilterSpec::is_empty() const {
    // Emptiness is judged after parsing, so a text such as "|" or "!" counts as empty. A level
    // alone does not make the filter non-empty.
    if (!parse_filter_query(text).empty()) return false;
    return std::all_of(columns.begin(), columns.end(),
                       [](const auto& entry) { return parse_filter_query(entry.second).empty(); });
}

CompiledFilter compile_filter(const FilterSpec& spec, const HeaderTree& tree) {
    CompiledFilter compiled;
    if (FilterQuery global = parse_filter_query(spec.text); !global.empty()) compiled.global = global.prepare();
    // Walking the leaves instead of the stored queries yields leaf order and skips keys that no
    // longer name a leaf.
    for (const HeaderNodeId leaf : tree.leaves()) {
        const ColumnRef column = tree.node(leaf).column;
        if (column.kind == ColumnRef::Kind::kGroup) continue;
        const auto stored = spec.columns.find(tree.path_key(leaf));
        if (stored == spec.columns.end()) continue;
        if (FilterQuery query = parse_filter_query(stored->second); !query.empty()) {
            compiled.columns.emplace_back(column, query.prepare());
        }
    }
    compiled.level = spec.level;
    return compiled;
}

}  // namespace velmar::table
