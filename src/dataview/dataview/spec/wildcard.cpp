/*
 * Splits a filter's wildcard text into terms and joins them back into the same text.
 * WildcardExpr::parse strips the marks in a fixed order, "!" then "^" and last a closing "$", and
 * to_text writes them in the matching places, so the two must change together. Text that does not
 * fit is never refused: parse returns it whole as the plain form.
 */
#include "dataview/dataview/spec/wildcard.hpp"

namespace velmar::dataview {

namespace {
constexpr std::string_view kWildcardMarks = "!$&^|";
}  // namespace

// `negated` replaces whatever the passed term held, while its anchors are kept. A text such as
// "a|b" is turned down because parse would read it back as two terms.
std::optional<WildcardTerm> WildcardTerm::accept(WildcardTerm term, bool negated) {
    if (term.text.find_first_of(kWildcardMarks) != std::string::npos) return std::nullopt;
    term.negated = negated;
    return term;
}

WildcardExpr WildcardExpr::parse(std::string_view text) {
    WildcardExpr plain;
    plain.form_ = std::string(text);
    const bool has_any = text.find('|') != std::string_view::npos;
    const bool has_all = text.find('&') != std::string_view::npos;
    // There is no precedence between the connectives, so "a|b&c" stays plain.
    if (has_any && has_all) return plain;
    // With neither mark in the text, the search for '|' finds nothing and the loop runs once:
    // "abc" becomes a single kAny term, not a plain pattern.
    const char joiner = has_all ? '&' : '|';

    WildcardTerms parsed;
    parsed.joiner = has_all ? WildcardJoiner::kAll : WildcardJoiner::kAny;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(joiner, start);
        std::string_view piece = text.substr(start, end == std::string_view::npos ? text.size() - start
                                                                                  : end - start);
        WildcardTerm term;
        // The order matters: "!^ab$" gives "ab" negated with both anchors, while "^!ab" leaves a
        // "!" inside the term and ends up plain.
        if (piece.starts_with('!')) {
            term.negated = true;
            piece.remove_prefix(1);
        }
        if (piece.starts_with('^')) {
            term.anchored_start = true;
            piece.remove_prefix(1);
        }
        if (piece.ends_with('$')) {
            term.anchored_end = true;
            piece.remove_suffix(1);
        }
        // A mark left inside a term would not survive writing back, so such text stays plain.
        if (piece.empty() || piece.find_first_of(kWildcardMarks) != std::string_view::npos) return plain;
        term.text = std::string(piece);
        parsed.terms.push_back(std::move(term));
        if (end == std::string_view::npos) break;
        // After a closing joiner, as in "a|", this equals the text's length; the next piece is
        // then empty and the whole text stays plain.
        start = end + 1;
    }
    WildcardExpr out;
    out.form_ = std::move(parsed);
    return out;
}

std::string WildcardExpr::to_text() const {
    if (const std::string* text = plain()) return *text;
    const WildcardTerms& parsed = std::get<WildcardTerms>(form_);
    std::string out;
    for (std::size_t index = 0; index < parsed.terms.size(); ++index) {
        if (index > 0) out.push_back(parsed.joiner == WildcardJoiner::kAll ? '&' : '|');
        const WildcardTerm& term = parsed.terms[index];
        if (term.negated) out.push_back('!');
        if (term.anchored_start) out.push_back('^');
        out += term.text;
        if (term.anchored_end) out.push_back('$');
    }
    return out;
}

bool wildcard_terms_equal(std::span<const WildcardTerm> a, std::span<const WildcardTerm> b) {
    if (a.size() != b.size()) return false;
    for (std::size_t index = 0; index < a.size(); ++index) {
        if (!(a[index] == b[index])) return false;
    }
    return true;
}

}  // namespace velmar::dataview
