/*
 * Parses typed filter text into terms and tests column values against them without regard to case.
 * A bar separates alternatives, an ampersand joins terms that must all hold, and a term may carry
 * a leading ! or ^ and a trailing $. A query goes from parse_filter_query through prepare to
 * matches; skipping prepare leaves capitals in the terms, which lowered values cannot match.
 * compile_filter runs the first two steps for a whole spec.
 */
#include "ui/table/header/column_filter.hpp"

#include <utf8proc.h>

#include <algorithm>

#include "base/unicode.hpp"

namespace velmar::table {
namespace {

bool is_ascii(std::string_view text) {
    // The cast matters where char is signed: bytes from 0x80 up would be negative and pass as
    // ASCII.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string ascii_folded(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// Simple (one-to-one) Unicode lower-casing; bytes that are not UTF-8 are copied as they are.
std::string unicode_lowered(std::string_view text) {
    if (is_ascii(text)) return ascii_folded(text);
    std::string out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    std::size_t at = 0;
    while (at < text.size()) {
        utf8proc_int32_t code_point = 0;
        const utf8proc_ssize_t length =
            utf8proc_iterate(bytes + at, static_cast<utf8proc_ssize_t>(text.size() - at), &code_point);
        // A byte that cannot be decoded is copied alone, and decoding resumes at the next one, so
        // the loop moves on for broken input too.
        if (length <= 0) {
            out.push_back(text[at++]);
            continue;
        }
        utf8proc_uint8_t encoded[4];
        // The lowered form may differ in length: the Kelvin sign takes three bytes and becomes a
        // one-byte k. Four bytes hold any UTF-8 code point.
        const utf8proc_ssize_t written = utf8proc_encode_char(utf8proc_tolower(code_point), encoded);
        out.append(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(written));
        at += static_cast<std::size_t>(length);
    }
    return out;
}

bool term_hits(const FilterTerm& term, std::string_view value) {
    if (term.anchor_start && term.anchor_end) return value == term.text;
    if (term.anchor_start) return value.starts_with(term.text);
    if (term.anchor_end) return value.ends_with(term.text);
    return value.find(term.text) != std::string_view::npos;
}

// The value's two lowered forms, each made at most once for all the terms.
class LoweredValue {
public:
    explicit LoweredValue(std::string_view value) : value_(value) {}
    // The returned view points into this object and stays valid as long as it does, since a form
    // once made is not replaced.
    std::string_view for_term(const FilterTerm& term) {
        if (term.ascii) {
            if (!ascii_) ascii_ = ascii_folded(value_);
            return *ascii_;
        }
        if (!unicode_) unicode_ = unicode_lowered(value_);
        return *unicode_;
    }

private:
    std::string_view value_;
    std::optional<std::string> ascii_;
    std::optional<std::string> unicode_;
};

}  // namespace

// Marks are read in the fixed order !, ^, $: "!^tot$" negates an exact match of "tot", while "^!a"
// looks for "!a" at the start. A piece with nothing left besides marks and spaces gives no term.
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
    piece = unicode::trim(piece);
    if (piece.empty()) return std::nullopt;
    term.text = std::string{piece};
    return term;
}

FilterQuery parse_filter_query(std::string_view text) {
    FilterQuery query;
    std::size_t start = 0;
    // The <= lets the empty piece after a final bar be read; start then becomes size + 1 and ends
    // the loop. "a&b|c" gives {a, b} and {c}.
    while (start <= text.size()) {
        const std::size_t bar = std::min(text.find('|', start), text.size());
        const std::string_view alternative = text.substr(start, bar - start);
        std::vector<FilterTerm> terms;
        std::size_t from = 0;
        while (from <= alternative.size()) {
            const std::size_t amp = std::min(alternative.find('&', from), alternative.size());
            if (auto term = parse_filter_term(alternative.substr(from, amp - from))) terms.push_back(std::move(*term));
            from = amp + 1;
        }
        // Empty alternatives are dropped, as all_of over no terms would accept every value: "a||b"
        // means "a|b".
        if (!terms.empty()) query.alternatives.push_back(std::move(terms));
        start = bar + 1;
    }
    return query;
}

FilterQuery FilterQuery::prepare() const {
    FilterQuery prepared = *this;
    for (auto& alternative : prepared.alternatives) {
        for (FilterTerm& term : alternative) {
            term.text = unicode_lowered(term.text);
            // Set from the lowered text, because it selects which lowered form of the value the
            // term is compared with.
            term.ascii = is_ascii(term.text);
        }
    }
    return prepared;
}

bool FilterQuery::matches(std::string_view value) const {
    // A query without terms filters nothing out.
    if (alternatives.empty()) return true;
    LoweredValue lowered(value);
    return std::any_of(alternatives.begin(), alternatives.end(), [&](const std::vector<FilterTerm>& terms) {
        return std::all_of(terms.begin(), terms.end(), [&](const FilterTerm& term) {
            // The inequality flips the result for negated terms: for "^a&!b", "acd" passes and
            // "abc" fails.
            return term_hits(term, lowered.for_term(term)) != term.negate;
        });
    });
}

bool FilterSpec::is_empty() const {
    // Judged by parsing, so text such as "|" or "!" counts as empty too.
    if (!parse_filter_query(text).empty()) return false;
    return std::all_of(columns.begin(), columns.end(),
                       [](const auto& entry) { return parse_filter_query(entry.second).empty(); });
}

CompiledFilter compile_filter(const FilterSpec& spec, const HeaderTree& tree) {
    CompiledFilter compiled;
    if (FilterQuery global = parse_filter_query(spec.text); !global.empty()) compiled.global = global.prepare();
    // Going by the tree's leaves ignores texts stored for columns no longer there and puts the
    // result in leaf order.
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
