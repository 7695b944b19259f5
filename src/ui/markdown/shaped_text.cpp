/*
 * Splits text at newlines, measures it by grapheme cluster, wraps and aligns it into visual lines,
 * and groups their glyphs into pieces that paint_text draws. set_text must come first and shape
 * after it, because set_text drops the earlier layout; hit, highlight and the height and width
 * queries read the lines that shape left. Byte positions in lines and glyphs count from the start
 * of their buffer line, while spans count from the start of the whole text, so code that crosses
 * between them has to add or remove the buffer line's begin.
 */
#include "ui/markdown/shaped_text.hpp"

#include <linebreak.h>
#include <utf8proc.h>

#include <algorithm>
#include <cmath>

#include "paint/ui_paint/paint_sink.hpp"

namespace velmar::markdown {
namespace {

// A measured grapheme cluster before wrapping. Its byte range is relative to the buffer line, and
// break_after says whether a visual line may end behind it.
struct Cluster {
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
    float width = 0.0f;
    float line_height = 0.0f;
    float font_size = 0.0f;
    std::uint32_t run = 0;
    std::uint32_t span = ShapedText::kNoSpan;
    bool blank = false;
    bool break_after = false;
};

// set_linebreaks_utf8 needs init_linebreak to have run; the static local makes that happen once,
// even when several threads arrive together.
void ensure_linebreak_tables() {
    static const bool ready = [] {
        init_linebreak();
        return true;
    }();
    (void)ready;
}

// Spaces and tabs count as blank, and so does an empty string; a no-break space does not.
bool is_blank_cluster(std::string_view cluster) {
    return cluster.find_first_not_of(" \t") == std::string_view::npos;
}

}  // namespace

void ShapedText::set_text(std::string text, std::vector<TextSpan> spans, FontFace face, std::uint32_t colour) {
    text_ = std::move(text);
    spans_ = std::move(spans);
    face_ = std::move(face);
    colour_ = colour;
    buffer_lines_.clear();
    std::uint32_t begin = 0;
    // Leaves at least one buffer line, even for empty text. "a\n" gives two: one of length 1 at
    // byte 0 and an empty one at byte 2.
    for (;;) {
        const std::size_t feed = text_.find('\n', begin);
        const std::size_t end = feed == std::string::npos ? text_.size() : feed;
        buffer_lines_.push_back(BufferLine{begin, static_cast<std::uint32_t>(end - begin)});
        if (feed == std::string::npos) break;
        begin = static_cast<std::uint32_t>(feed + 1);
    }
    lines_.clear();
    pieces_.clear();
}

std::string_view ShapedText::buffer_line_text(std::size_t line) const {
    const BufferLine& buffer_line = buffer_lines_.at(line);
    return std::string_view(text_).substr(buffer_line.begin, buffer_line.length);
}

// `top` is carried through the buffer lines so that they stack downwards. Pieces come last because
// they are cut from the finished lines.
void ShapedText::shape(const FontSystem& fonts) {
    lines_.clear();
    float top = 0.0f;
    for (std::uint32_t index = 0; index < buffer_lines_.size(); ++index) shape_buffer_line(fonts, index, top);
    build_pieces(fonts);
}

void ShapedText::build_pieces(const FontSystem& fonts) {
    pieces_.clear();
    ui_paint::FontSystem* shaping = fonts.shaping();
    for (const ShapedLine& line : lines_) {
        const std::string_view text = buffer_line_text(line.buffer_line);
        for (std::size_t first = 0; first < line.glyphs.size();) {
            std::size_t last = first + 1;
            while (last < line.glyphs.size() && line.glyphs[last].span == line.glyphs[first].span) ++last;
            const ShapedGlyph& start = line.glyphs[first];
            const std::string_view piece = text.substr(start.begin, line.glyphs[last - 1].end - start.begin);
            const std::size_t first_index = first;
            first = last;
            // A piece of blanks alone has nothing to draw, so it is dropped, and with it any
            // strike bar.
            if (is_blank_cluster(piece)) continue;
            const TextSpan* span = start.span == kNoSpan ? nullptr : &spans_[start.span];
            const FontFace& face = span ? span->face : face_;
            const float piece_line_height = span && span->metrics ? span->metrics->line_height : line_height_;
            ui_paint::TextAttrs attrs;
            attrs.family = face.family;
            attrs.weight = face.weight;
            attrs.italic = face.italic;
            if (span) attrs.colour = span->colour;
            PaintPiece painted{start.x, line.top, attrs.colour,
                               ui_paint::TextBuffer(start.font_size, piece_line_height)};
            painted.buffer.set_text(piece, attrs);
            if (span && span->strike) {
                // Across the inked glyphs (blanks that end a wrapped line stay clear), through the
                // middle of the lower-case letters: the text sits centred in its line with its
                // baseline about 0.8 em below the top of the em box.
                float right = start.x;
                for (std::size_t at = first_index; at < last; ++at) {
                    const ShapedGlyph& glyph = line.glyphs[at];
                    if (!is_blank_cluster(text.substr(glyph.begin, glyph.end - glyph.begin)))
                        right = glyph.x + glyph.width;
                }
                const float size = start.font_size;
                // At size 14 with line height 22 the baseline is 4 + 11.2 = 15.2, the bar is 1
                // high and its top is round(15.2 - 3.78 - 0.5) = 11. Rounding keeps the offset and
                // thickness whole.
                const float baseline = (piece_line_height - size) / 2.0f + size * 0.8f;
                painted.strike_height = std::max(1.0f, std::round(size / 14.0f));
                painted.strike_y = std::round(baseline - size * 0.27f - painted.strike_height / 2.0f);
                painted.strike_width = right - start.x;
            }
            if (shaping) painted.buffer.shape(*shaping);
            pieces_.push_back(std::move(painted));
        }
    }
}

void paint_text(ui_paint::PaintSink& sink, const ShapedText& text, float x, float y, const Rect& clip, Rgba colour) {
    for (const PaintPiece& piece : text.pieces()) {
        const Rgba ink = piece.colour ? ui_paint::from_word(*piece.colour) : colour;
        sink.text(piece.buffer, x + piece.x, y + piece.top, clip, ink);
        if (piece.strike_width <= 0.0f) continue;
        // fill_rect is given no clip, so the bar is cut to it here. It is drawn after the text, in
        // the same ink, and so lies over the glyphs.
        const Rect bar = ui_paint::intersect(
            clip, Rect{x + piece.x, y + piece.top + piece.strike_y, piece.strike_width, piece.strike_height});
        if (bar.width > 0.0f && bar.height > 0.0f) sink.fill_rect(bar, ink);
    }
}

// Lays out one buffer line in three steps: find break opportunities, build measured clusters, then
// emit visual lines. Each emitted line moves `top` down by its height.
void ShapedText::shape_buffer_line(const FontSystem& fonts, std::uint32_t index, float& top) {
    const BufferLine buffer_line = buffer_lines_[index];
    const std::string_view line = buffer_line_text(index);
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(line.data());

    // One entry per byte. For a multi-byte character the library puts the break result on the last
    // byte, which is why add_cluster reads breaks[end - 1].
    std::vector<char> breaks(line.size());
    if (!line.empty()) {
        ensure_linebreak_tables();
        set_linebreaks_utf8(reinterpret_cast<const utf8_t*>(line.data()), line.size(), "", breaks.data());
    }

    // Grapheme clusters with their attributes; spans are sorted, so one cursor walks them.
    std::vector<Cluster> clusters;
    std::size_t span_at = 0;
    const auto add_cluster = [&](std::uint32_t begin, std::uint32_t end) {
        // Span lookup uses the cluster's first byte, so a cluster that straddles two spans takes
        // the attributes of the first. Bytes in a gap between spans get the buffer's defaults.
        const std::size_t absolute = buffer_line.begin + begin;
        while (span_at < spans_.size() && spans_[span_at].end <= absolute) ++span_at;
        Cluster cluster{begin, end};
        const TextSpan* span =
            span_at < spans_.size() && spans_[span_at].begin <= absolute ? &spans_[span_at] : nullptr;
        cluster.font_size = span && span->metrics ? span->metrics->font_size : font_size_;
        cluster.line_height = span && span->metrics ? span->metrics->line_height : line_height_;
        // 0 is also a valid run index; kNoSpan in `span` is what marks a cluster without
        // attributes.
        cluster.run = span ? span->run : 0;
        cluster.span = span ? static_cast<std::uint32_t>(span_at) : kNoSpan;
        const std::string_view text = line.substr(begin, end - begin);
        cluster.width = fonts.advance(text, span ? span->face : face_, cluster.font_size);
        cluster.blank = is_blank_cluster(text);
        const char rule = breaks[end - 1];
        cluster.break_after = rule == LINEBREAK_ALLOWBREAK || rule == LINEBREAK_MUSTBREAK;
        clusters.push_back(cluster);
    };
    std::uint32_t cluster_start = 0;
    std::int32_t previous = -1;
    utf8proc_int32_t state = 0;
    for (std::size_t at = 0; at < line.size();) {
        utf8proc_int32_t code_point = 0;
        auto length = utf8proc_iterate(bytes + at, static_cast<utf8proc_ssize_t>(line.size() - at), &code_point);
        // Invalid UTF-8 is treated as one replacement character per byte, so the loop still
        // advances and the byte offsets stay those of the original text.
        if (length <= 0) {
            code_point = 0xFFFD;
            length = 1;
        }
        // `state` has to persist from pair to pair: rules such as the pairing of regional
        // indicators in flags depend on more than two neighbouring code points.
        if (previous >= 0 && utf8proc_grapheme_break_stateful(previous, code_point, &state)) {
            add_cluster(cluster_start, static_cast<std::uint32_t>(at));
            cluster_start = static_cast<std::uint32_t>(at);
        }
        previous = code_point;
        at += static_cast<std::size_t>(length);
    }
    // The loop closes a cluster when the next one begins, so the last one is added here.
    if (cluster_start < line.size()) add_cluster(cluster_start, static_cast<std::uint32_t>(line.size()));

    // Appends the visual line for clusters [first, last). An empty range gives a line without
    // glyphs that still has the buffer's line height, which keeps blank lines visible.
    const auto emit = [&](std::size_t first, std::size_t last) {
        ShapedLine shaped;
        shaped.buffer_line = index;
        shaped.top = top;
        shaped.height = first == last ? line_height_ : 0.0f;
        shaped.begin = first == last ? (first < clusters.size() ? clusters[first].begin : static_cast<std::uint32_t>(line.size()))
                                     : clusters[first].begin;
        shaped.end = first == last ? shaped.begin : clusters[last - 1].end;
        float x = 0.0f;
        for (std::size_t at = first; at < last; ++at) {
            const Cluster& cluster = clusters[at];
            shaped.glyphs.push_back(ShapedGlyph{x, cluster.width, cluster.begin, cluster.end, cluster.run,
                                                cluster.span, cluster.font_size});
            x += cluster.width;
            // Width moves on at inked clusters, so blanks between words count and trailing ones do
            // not.
            if (!cluster.blank) shaped.width = x;
            shaped.height = std::max(shaped.height, cluster.line_height);
        }
        if (wrap_width_ && align_ != TextAlign::kLeft) {
            const float room = std::max(*wrap_width_, 1.0f) - shaped.width;
            const float shift = std::max(0.0f, align_ == TextAlign::kCenter ? room / 2.0f : room);
            for (ShapedGlyph& glyph : shaped.glyphs) glyph.x += shift;
        }
        top += shaped.height;
        lines_.push_back(std::move(shaped));
    };

    if (clusters.empty()) {
        emit(0, 0);
        return;
    }
    if (!wrap_width_) {
        emit(0, clusters.size());
        return;
    }
    const float wrap = std::max(*wrap_width_, 1.0f);
    std::size_t start = 0;
    while (start < clusters.size()) {
        float x = 0.0f;
        std::size_t at = start;
        // clusters.size() stands for "no break found yet".
        std::size_t last_break = clusters.size();
        for (; at < clusters.size(); ++at) {
            const Cluster& cluster = clusters[at];
            // Blanks hang past the edge; anything else that overflows starts a new line.
            if (!cluster.blank && at > start && x + cluster.width > wrap) break;
            x += cluster.width;
            if (cluster.break_after && at + 1 < clusters.size()) last_break = at;
        }
        std::size_t end = at;
        // Falls back to the last allowed break. With clusters 10 wide and wrap width 45, "ab cd"
        // overflows at "d"; the break after the space makes the lines "ab " and "cd". Without a
        // break the word is split at the overflowing cluster.
        if (at < clusters.size() && last_break < clusters.size() && last_break >= start) end = last_break + 1;
        emit(start, end);
        start = end;
    }
}

float ShapedText::height() const {
    if (lines_.empty()) return 0.0f;
    const float bottom = lines_.back().top + lines_.back().height;
    return bottom == 0.0f ? line_height_ : bottom;
}

float ShapedText::widest_line() const {
    float widest = 0.0f;
    for (const ShapedLine& line : lines_) widest = std::max(widest, line.width);
    return widest;
}

std::optional<TextCursor> ShapedText::hit(float x, float y) const {
    if (lines_.empty()) return std::nullopt;
    const ShapedLine* target = &lines_.back();
    // The first line whose bottom lies below y wins, so a point above the text picks the first
    // line and one below it the last.
    for (const ShapedLine& line : lines_) {
        if (y < line.top + line.height) {
            target = &line;
            break;
        }
    }
    // The cursor changes sides at a glyph's middle: for one at x 10 and 8 wide, 13 gives its begin
    // and 14 moves on to the next glyph. Past the last middle the result is the line's end.
    for (const ShapedGlyph& glyph : target->glyphs)
        if (x < glyph.x + glyph.width / 2.0f) return TextCursor{target->buffer_line, glyph.begin};
    return TextCursor{target->buffer_line, target->end};
}

// Takes bytes of the buffer line, not of the whole text. A cluster that the range covers in part
// is highlighted whole, and an out-of-range `visual` throws from at().
std::optional<HighlightSegment> ShapedText::highlight(std::size_t visual, std::uint32_t from, std::uint32_t to) const {
    const ShapedLine& line = lines_.at(visual);
    float left = 0.0f, right = 0.0f;
    bool any = false;
    for (const ShapedGlyph& glyph : line.glyphs) {
        if (glyph.end <= from || glyph.begin >= to) continue;
        left = any ? std::min(left, glyph.x) : glyph.x;
        right = any ? std::max(right, glyph.x + glyph.width) : glyph.x + glyph.width;
        any = true;
    }
    if (!any) return std::nullopt;
    return HighlightSegment{left, right - left};
}

std::size_t line_byte_offset(const ShapedText& text, std::size_t line) {
    std::size_t offset = 0;
    for (std::size_t earlier = 0; earlier < line && earlier < text.buffer_line_count(); ++earlier)
        offset += text.buffer_line_text(earlier).size() + 1;
    return offset;
}

}  // namespace velmar::markdown
