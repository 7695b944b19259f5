#pragma once
// One-block text layout over the client's font database: a `TextBuffer` holds a text set with
// attributes, shaped with HarfBuzz into lines (one per line feed; no wrapping), and exposes the
// lines' glyphs. A line holding right-to-left text is reordered (FriBidi, the direction taken
// from its first strong character); characters the face lacks come from a system fallback face.
// The lines' glyphs for measuring, eliding and glyph emission. The free measuring operations serve
// layout code. Every call takes the font system and keeps no reference to it.
//   TextBuffer buffer(13.0f, 18.0f);
//   buffer.set_text("Run query", TextAttrs{});
//   buffer.shape(fonts);  float w = buffer.first_line_width();
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmar::platform {
class FontSystem;
}

namespace velmar::ui_paint {

using FontSystem = platform::FontSystem;

inline constexpr std::string_view kSansSerif = "sans-serif";
inline constexpr std::string_view kMonospace = "monospace";

struct TextAttrs {
    std::string family{kSansSerif};  // a family name, or "sans-serif" / "monospace"
    std::uint16_t weight = 400;
    bool italic = false;
    bool tabular = false;  // OpenType "tnum"
    std::optional<std::uint32_t> colour;  // colour word of the span, when it carries one
};

struct LayoutGlyph {
    std::uint32_t start = 0, end = 0;  // byte range of the glyph's cluster in the text
    float x = 0.0f;                     // pen x in the buffer, offsets applied
    float y = 0.0f;                     // vertical offset from the baseline (down positive)
    float advance = 0.0f;
    float font_size = 0.0f;
    std::uint32_t font[2] = {0, 0};  // index of the face in the font system, face in its file
    std::uint16_t weight = 400;
    std::uint16_t glyph = 0;
    std::uint16_t flags = 0;
    std::uint8_t level = 0;  // bidi embedding level: odd is right to left
    std::optional<std::uint32_t> colour;
    float right() const noexcept { return x + advance; }
};

struct LayoutLine {
    float top = 0.0f;       // from the buffer top
    float height = 0.0f;    // the buffer's line height
    float baseline = 0.0f;  // from the buffer top
    float width = 0.0f;
    // Laid out run by run: right-to-left text or characters from a fallback face. Glyphs stand
    // in visual order; plain lines keep the single-face path.
    bool mixed = false;
    std::vector<LayoutGlyph> glyphs;
};

class TextBuffer {
public:
    TextBuffer(float font_size, float line_height) : font_size_(font_size), line_height_(line_height) {}
    void set_metrics(float font_size, float line_height);
    void set_text(std::string_view text, const TextAttrs& attrs);
    // Lays the text out again when the text, attributes or metrics changed since the last call.
    void shape(FontSystem& fonts);

    const std::string& text() const noexcept { return text_; }
    const TextAttrs& attrs() const noexcept { return attrs_; }
    float font_size() const noexcept { return font_size_; }
    float line_height() const noexcept { return line_height_; }
    const std::vector<LayoutLine>& lines() const noexcept { return lines_; }
    const LayoutLine* first_line() const noexcept { return lines_.empty() ? nullptr : &lines_.front(); }
    float first_line_width() const noexcept { return lines_.empty() ? 0.0f : lines_.front().width; }
    // Height of the laid-out lines: line count x line height.
    float text_height() const noexcept { return static_cast<float>(lines_.size()) * line_height_; }

private:
    std::string text_;
    TextAttrs attrs_;
    float font_size_, line_height_;
    bool dirty_ = true;
    std::vector<LayoutLine> lines_;
};

// Width of the first visual line (up to a line feed) of the text; 0 when there is none.
float measure_text(FontSystem& fonts, float font_size, float line_height, std::string_view family,
                   std::uint16_t weight, std::string_view text);
float text_width(std::string_view text, float font_size, float line_height, FontSystem& fonts);
float text_width_weighted(std::string_view text, float font_size, float line_height, std::uint16_t weight,
                          FontSystem& fonts);
float text_width_medium(std::string_view text, float font_size, float line_height, FontSystem& fonts);
float text_width_semibold(std::string_view text, float font_size, float line_height, FontSystem& fonts);
// Lines of at most max_width, broken between words; a wider word stands alone, unbroken.
std::vector<std::string> wrap_text(std::string_view text, float font_size, float line_height, float max_width,
                                   FontSystem& fonts);

// Capital height of a face in pixels at a size, when the font gives one.
std::optional<float> cap_height_of(FontSystem& fonts, const std::uint32_t font[2], float font_size);

}  // namespace velmar::ui_paint
