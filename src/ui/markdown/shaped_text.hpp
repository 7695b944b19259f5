#pragma once
// A laid-out text buffer: UTF-8 text with per-span attributes, broken into lines at a wrap width
// and positioned cluster by cluster. Measuring goes through FontSystem, the one thing the host's
// font stack provides; everything else (line breaking, alignment, hit testing, highlight ranges)
// is computed here so that layout runs headless and the painter only draws what it is given.
//
//   ShapedText text(14, 22);           // font size and line height
//   text.set_text(joined, spans, regular_face, colour);
//   text.set_wrap_width(300);
//   text.shape(fonts);                 // fills lines()
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "paint/ui_paint/text.hpp"
#include "ui/markdown/style.hpp"

namespace velmar::ui_paint {
class PaintSink;
}

namespace velmar::markdown {

// The host's font stack: the advance of one grapheme cluster in a face at a size, and the shaping
// font system paint pieces are shaped with (none for measuring-only stand-ins: pieces then keep
// their text but no glyphs).
class FontSystem {
public:
    virtual ~FontSystem() = default;
    virtual float advance(std::string_view cluster, const FontFace& face, float size) const = 0;
    virtual ui_paint::FontSystem* shaping() const { return nullptr; }
};

enum class TextAlign : std::uint8_t { kLeft, kCenter, kRight };

struct SpanMetrics {
    float font_size = 0.0f;
    float line_height = 0.0f;
    bool operator==(const SpanMetrics&) const = default;
};

// Attributes of a byte range [begin, end) of the buffer's text.
struct TextSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
    FontFace face;
    std::uint32_t colour = 0;            // colour word 0xAARRGGBB
    std::optional<SpanMetrics> metrics;  // absent: the buffer's own size and line height
    std::uint32_t run = 0;               // index of the inline run the bytes came from
    bool strike = false;                 // struck through (the shaper has no such attribute)
};

struct ShapedGlyph {
    float x = 0.0f;      // from the line's left edge
    float width = 0.0f;
    std::uint32_t begin = 0;  // byte range inside the buffer line
    std::uint32_t end = 0;
    std::uint32_t run = 0;
    std::uint32_t span = 0;  // index into spans(), or kNoSpan for default attributes
    float font_size = 0.0f;
};

struct ShapedLine {
    std::uint32_t buffer_line = 0;  // hard line (text split at "\n") this visual line belongs to
    float top = 0.0f;
    float height = 0.0f;
    float width = 0.0f;       // extent of the glyphs, trailing blanks excluded
    std::uint32_t begin = 0;  // byte range inside the buffer line
    std::uint32_t end = 0;
    std::vector<ShapedGlyph> glyphs;
};

// The glyphs of one visual line that share a span, as one text for the paint sink: drawn with
// its top-left at (line top, first glyph's x) in the span's face, size and colour.
struct PaintPiece {
    float x = 0.0f;
    float top = 0.0f;
    std::optional<std::uint32_t> colour;  // the span's colour word; the painter's colour when absent
    ui_paint::TextBuffer buffer{0.0f, 0.0f};
    // A struck span's line, drawn by paint_text: a bar `strike_width` wide and `strike_height`
    // high whose top is `strike_y` below the piece's top; no bar when the width is 0.
    float strike_y = 0.0f;
    float strike_width = 0.0f;
    float strike_height = 0.0f;
};

struct TextCursor {
    std::uint32_t line = 0;   // buffer line
    std::uint32_t index = 0;  // byte inside it
    bool operator==(const TextCursor&) const = default;
};

struct HighlightSegment {
    float x = 0.0f;
    float width = 0.0f;
};

class ShapedText {
public:
    static constexpr std::uint32_t kNoSpan = 0xFFFFFFFFu;

    ShapedText(float font_size, float line_height) : font_size_(font_size), line_height_(line_height) {}

    void set_text(std::string text, std::vector<TextSpan> spans, FontFace face, std::uint32_t colour);
    void set_wrap_width(std::optional<float> width) { wrap_width_ = width; }
    void set_align(TextAlign align) { align_ = align; }
    // Lays out every line; call again after changing the wrap width or alignment.
    void shape(const FontSystem& fonts);

    const std::string& text() const { return text_; }
    const std::vector<TextSpan>& spans() const { return spans_; }
    const FontFace& face() const { return face_; }
    std::uint32_t colour() const { return colour_; }
    float font_size() const { return font_size_; }
    float line_height() const { return line_height_; }
    std::optional<float> wrap_width() const { return wrap_width_; }
    const std::vector<ShapedLine>& lines() const { return lines_; }
    const std::vector<PaintPiece>& pieces() const { return pieces_; }
    std::size_t buffer_line_count() const { return buffer_lines_.size(); }
    std::string_view buffer_line_text(std::size_t line) const;

    // Bottom of the last line; one line height when there are lines but they are zero high.
    float height() const;
    float widest_line() const;
    // Nearest cursor to a point relative to the buffer's top-left; none without lines.
    std::optional<TextCursor> hit(float x, float y) const;
    // Horizontal extent of the glyphs of visual line `visual` between two bytes of its buffer line.
    std::optional<HighlightSegment> highlight(std::size_t visual, std::uint32_t from, std::uint32_t to) const;

private:
    struct BufferLine {
        std::uint32_t begin = 0;
        std::uint32_t length = 0;
    };
    void shape_buffer_line(const FontSystem& fonts, std::uint32_t index, float& top);
    void build_pieces(const FontSystem& fonts);

    float font_size_;
    float line_height_;
    std::optional<float> wrap_width_;
    TextAlign align_ = TextAlign::kLeft;
    std::string text_;
    std::vector<TextSpan> spans_;
    FontFace face_;
    std::uint32_t colour_ = 0;
    std::vector<BufferLine> buffer_lines_;
    std::vector<ShapedLine> lines_;
    std::vector<PaintPiece> pieces_;
};

// Paints every piece of the text with its top-left at (x, y), clipped.
void paint_text(ui_paint::PaintSink& sink, const ShapedText& text, float x, float y, const Rect& clip, Rgba colour);

// Bytes before buffer line n: each earlier line's length plus its line break.
std::size_t line_byte_offset(const ShapedText& text, std::size_t line);

}  // namespace velmar::markdown
