#pragma once
// A filter's wildcard text in parsed form: terms joined by one connective ("|" any term matches,
// "&" all must), each term optionally negated ("!"), anchored at the start ("^") or at the end
// ("$"). Text that cannot be split that way is kept whole as one plain pattern, so that
// to_text(parse(t)) == t for every text t.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velmar::dataview {

struct WildcardTerm {
    std::string text;
    bool negated = false;
    bool anchored_start = false;
    bool anchored_end = false;

    // The term typed in the filter pop-over with the negation set, or nothing when its text holds
    // one of the marks "!$&^|", which could not be written back.
    static std::optional<WildcardTerm> accept(WildcardTerm term, bool negated);
    friend bool operator==(const WildcardTerm&, const WildcardTerm&) = default;
};

enum class WildcardJoiner : std::uint8_t { kAny, kAll };  // "|" and "&"

// Position by position: negation, anchors and text equal. Callers compare lengths and joiners.
bool wildcard_terms_equal(std::span<const WildcardTerm> a, std::span<const WildcardTerm> b);

struct WildcardTerms {
    std::vector<WildcardTerm> terms;
    WildcardJoiner joiner = WildcardJoiner::kAny;
    friend bool operator==(const WildcardTerms& a, const WildcardTerms& b) {
        return a.joiner == b.joiner && a.terms.size() == b.terms.size() && wildcard_terms_equal(a.terms, b.terms);
    }
};

class WildcardExpr {
public:
    WildcardExpr() = default;  // the empty plain pattern
    static WildcardExpr parse(std::string_view text);  // never fails
    std::string to_text() const;

    bool is_plain() const { return std::holds_alternative<std::string>(form_); }
    const std::string* plain() const { return std::get_if<std::string>(&form_); }
    const WildcardTerms* terms() const { return std::get_if<WildcardTerms>(&form_); }

    friend bool operator==(const WildcardExpr&, const WildcardExpr&) = default;

private:
    std::variant<std::string, WildcardTerms> form_;
};


}  // namespace velmar::dataview
