#pragma once
// Line highlighting shared by the editor's highlighters: a highlighter lexes one line at a time
// from a small state carried over from the line before and appends coloured spans.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace velmar::highlight {

// The kind of a span; also the index of its colour in the editor's palette.
enum class SpanKind : std::uint8_t {
    kKeyword = 0,
    kString = 1,
    kNumber = 2,
    kLiteral = 3,
    kComment = 4,
    kPunctuation = 5,
    kSpecial = 6,
    kInvalid = 7,
};
inline constexpr std::size_t kSpanKindCount = 8;

// One colour per SpanKind, in the enum's order.
using SyntaxPalette = std::array<std::uint32_t, kSpanKindCount>;

// Byte range [start, end) of one line. A line's spans are increasing and never overlap.
struct HighlightSpan {
    std::size_t start = 0;
    std::size_t end = 0;
    SpanKind kind = SpanKind::kKeyword;
    friend bool operator==(const HighlightSpan&, const HighlightSpan&) = default;
};

class Highlighter {
public:
    virtual ~Highlighter() = default;
    // The state at the start of a document.
    virtual std::uint32_t initial_state() const { return 0; }
    // Lexes `line` (no line break) from `state`, appends its spans and returns the state for the
    // next line. Accepts any text.
    virtual std::uint32_t highlight_line(std::string_view line, std::uint32_t state,
                                         std::vector<HighlightSpan>& spans) const = 0;
};

// What a highlight cache reads of the editor's buffer.
class LineSource {
public:
    virtual ~LineSource() = default;
    virtual std::size_t line_count() const = 0;
    bool empty() const { return line_count() == 0; }
    virtual std::string_view line(std::size_t index) const = 0;
};

}  // namespace velmar::highlight
