/*
 * Shapes one line of text, shortens it with an ellipsis when it is too wide, and wraps longer text
 * into lines. Setters only bump generation_; shape() and fit() compare it with the generation they
 * last handled, so repeated calls with nothing changed do no layout. shape() lays out the full
 * text and notes where glyphs end, and fit() picks a cut from those boundaries and puts the
 * shortened text into the same buffer_. After a change, fit() must therefore run before the buffer
 * is painted. wrap_text() works apart from Label.
 */
#include "paint/ui_paint/label.hpp"

#include <algorithm>
#include <cmath>

#include "base/panic.hpp"
#include "base/utf8.hpp"
#include "paint/ui_paint/wrap_words.hpp"

namespace velmar::ui_paint {

namespace {

// One counter for each thread, so counting needs no lock and a reading covers the calling thread
// only.
thread_local std::uint64_t shaping_counter = 0;

// Decodes one UTF-8 code point at `at`; malformed bytes count as one byte each.
char32_t decode(std::string_view text, std::size_t at, std::size_t& length) {
    // A length of 0 marks malformed input. Turning it into 1 keeps the scanning loops moving
    // forward, since they advance by this length. `at` must be below text.size().
    const utf8::Decoded decoded = utf8::decode(text, at);
    if (decoded.length == 0) {
        length = 1;
        return static_cast<unsigned char>(text[at]);
    }
    length = decoded.length;
    return decoded.code_point;
}

// The Unicode White_Space set. It includes the no-break spaces 0xA0 and 0x202F, but not the
// zero-width space 0x200B.
bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The prefix with its trailing white space removed.
std::string_view trim_end(std::string_view text) {
    // Scans forwards because UTF-8 is decoded from the first byte of a character. `keep` is the
    // end of the last character that is not white space: "ab  " gives 2, and text of white space
    // alone gives 0.
    std::size_t keep = 0, at = 0;
    while (at < text.size()) {
        std::size_t length = 1;
        const char32_t c = decode(text, at, length);
        at += length;
        if (!is_white_space(c)) keep = at;
    }
    return text.substr(0, keep);
}

// Runs of white space count as one separator, so no empty words come out. The views point into
// `segment`, whose storage must outlive them.
std::vector<std::string_view> words_of(std::string_view segment) {
    std::vector<std::string_view> words;
    std::size_t at = 0, start = std::string_view::npos;
    while (at < segment.size()) {
        std::size_t length = 1;
        const char32_t c = decode(segment, at, length);
        if (is_white_space(c)) {
            if (start != std::string_view::npos) words.push_back(segment.substr(start, at - start));
            start = std::string_view::npos;
        } else if (start == std::string_view::npos) {
            start = at;
        }
        at += length;
    }
    if (start != std::string_view::npos) words.push_back(segment.substr(start));
    return words;
}

}  // namespace

std::uint64_t label_shaping_count() noexcept { return shaping_counter; }

std::vector<std::string_view> wrap_words(std::string_view line) { return words_of(line); }

Label::Label(std::string_view text, float font_size, float line_height, FontSystem& fonts)
    : text_(text), font_size_(font_size), line_height_(line_height), buffer_(font_size, line_height),
      shown_text_(text) {
    height = line_height;
    // Measured with the same family and weight that the members start with; later changes of
    // either need a new measurement.
    ellipsis_width_ = measure_text(fonts, font_size_, line_height_, kSansSerif, 400, kEllipsis);
}

void Label::set_text(std::string_view text) {
    if (text == text_) return;
    text_.assign(text);
    ++generation_;
}

void Label::set_weight(std::uint16_t weight, FontSystem& fonts) {
    if (weight == weight_) return;
    weight_ = weight;
    ellipsis_width_ = measure_text(fonts, font_size_, line_height_, family, weight_, kEllipsis);
    ++generation_;
}

void Label::set_metrics(float font_size, float line_height, FontSystem& fonts) {
    VELMAR_ASSERT(font_size != 0.0f, "font size cannot be 0");
    VELMAR_ASSERT(line_height != 0.0f, "line height cannot be 0");
    if (font_size == font_size_ && line_height == line_height_) return;
    font_size_ = font_size;
    line_height_ = line_height;
    buffer_.set_metrics(font_size, line_height);
    ellipsis_width_ = measure_text(fonts, font_size_, line_height_, family, weight_, kEllipsis);
    ++generation_;
}

// For use after `family` is assigned directly, which does not update the stored ellipsis width by
// itself.
void Label::remeasure_ellipsis(FontSystem& fonts) {
    ellipsis_width_ = measure_text(fonts, font_size_, line_height_, family, weight_, kEllipsis);
    ++generation_;
}

TextAttrs Label::attrs() const {
    TextAttrs attrs;
    attrs.family = family;
    attrs.weight = weight_;
    attrs.tabular = tabular;
    return attrs;
}

void Label::shape_buffer(std::string_view text, FontSystem& fonts) {
    buffer_.set_text(text, attrs());
    buffer_.shape(fonts);
}

void Label::shape(FontSystem& fonts) {
    if (shaped_generation_ == generation_) return;
    ++shaping_counter;
    shape_buffer(text_, fonts);
    boundaries_.clear();
    natural_width_ = 0.0f;
    if (const LayoutLine* line = buffer_.first_line()) {
        natural_width_ = line->width;
        if (!line->mixed) {
            // Here the screen order is used as it is, so each glyph's right edge is the width of
            // the text up to its end.
            for (const LayoutGlyph& glyph : line->glyphs) boundaries_.emplace_back(glyph.end, glyph.right());
        } else {
            // Eliding keeps a logical prefix: measure prefixes in logical order, not on screen.
            std::vector<LayoutGlyph> logical(line->glyphs);
            std::stable_sort(logical.begin(), logical.end(),
                             [](const LayoutGlyph& a, const LayoutGlyph& b) { return a.start < b.start; });
            float pen = 0.0f;
            for (const LayoutGlyph& glyph : logical) {
                pen += glyph.advance;
                // Several glyphs can share one end offset, as a letter and its combining mark may.
                // They become one boundary with the summed advance, so a cut cannot count only
                // part of the cluster's width.
                if (!boundaries_.empty() && boundaries_.back().first == glyph.end) boundaries_.back().second = pen;
                else boundaries_.emplace_back(glyph.end, pen);
            }
        }
    }
    // buffer_ holds the full text again, so an earlier cut no longer describes it; clearing the
    // flag makes fit() shape its candidate anew.
    cut_ = false;
    shown_width_ = natural_width_;
    shaped_generation_ = generation_;
}

void Label::fit(FontSystem& fonts) {
    const float limit_width = max_width;
    // max_width and elide are public and do not bump the generation, so they are compared here
    // separately.
    if (fitted_generation_ == generation_ && fit_elide_ == elide && fit_width_ == limit_width) return;
    shape(fonts);
    if (elide && limit_width < natural_width_) {
        // Room left for text beside the ellipsis. With a max_width of 100 and an ellipsis of 9,
        // boundaries up to 91 qualify. The clamp to 0 covers a width smaller than the ellipsis
        // itself.
        const float limit = std::max(limit_width - ellipsis_width_, 0.0f);
        std::uint64_t cut = 0;
        for (const auto& [end, right] : boundaries_) {
            if (right > limit) break;
            cut = end;
        }
        // A small change of width often picks the same boundary, and the buffer then already holds
        // that text.
        if (!(cut_ && cut_at_ == cut)) {
            for (;;) {
                std::string candidate(trim_end(std::string_view(text_).substr(0, cut)));
                candidate += kEllipsis;
                shape_buffer(candidate, fonts);
                shown_width_ = buffer_.first_line_width();
                shown_text_ = std::move(candidate);
                // Shaping the prefix together with the ellipsis can give a different width from
                // the sum of the two, so the result is measured and the cut moved back until it
                // fits. At cut 0 only the ellipsis is left, and it is accepted even when too wide,
                // which ends the loop.
                if (cut == 0 || shown_width_ <= limit_width) break;
                std::uint64_t smaller = 0;
                // Takes the largest end below the current cut by value, without relying on the
                // order of boundaries_. It is strictly smaller, or 0, so the outer loop
                // terminates.
                for (const auto& [end, right] : boundaries_)
                    if (end < cut) smaller = std::max(smaller, end);
                cut = smaller;
            }
            cut_ = true;
            cut_at_ = cut;
        }
    } else {
        // The buffer still holds the shortened text, so the full text has to be shaped back in.
        if (cut_) {
            shape_buffer(text_, fonts);
            cut_ = false;
            shown_text_ = text_;
        }
        shown_width_ = natural_width_;
    }
    fitted_generation_ = generation_;
    fit_width_ = limit_width;
    fit_elide_ = elide;
}

float Label::fitted_width(FontSystem& fonts) {
    fit(fonts);
    return shown_width_;
}

float Label::natural_width(FontSystem& fonts) {
    shape(fonts);
    return natural_width_;
}

// Reads the first glyph of what was last shaped, so it gives nullopt before shaping or for an
// empty line.
std::optional<float> Label::cap_height(FontSystem& fonts) const {
    const LayoutLine* line = buffer_.first_line();
    if (!line || line->glyphs.empty()) return std::nullopt;
    const LayoutGlyph& glyph = line->glyphs.front();
    return cap_height_of(fonts, glyph.font, glyph.font_size);
}

float Label::top_for_baseline(float y, float scale) const {
    const LayoutLine* line = buffer_.first_line();
    const float baseline = line ? line->baseline : 0.0f;
    if (scale <= 0.0f) return y - baseline;
    // Rounds both positions to device pixels before subtracting. With y 20.3, baseline 14.2 and
    // scale 1.5, this is 30 - 21 = 9. The quarter pixel added below returns 9.25 / 1.5, so scaling
    // it back still rounds or truncates to 9 despite float error.
    const float d = std::round(y * scale) - std::round(baseline * scale);
    return d >= 0.0f ? (d + 0.25f) / scale : (d - 0.25f) / scale;
}

std::vector<std::string> wrap_text(std::string_view text, float font_size, float line_height, float max_width,
                                   FontSystem& fonts) {
    std::vector<std::string> lines;
    // Blank text gives no lines at all, while an empty line inside other text is kept: "a\n\nb"
    // gives three lines.
    if (trim_end(text).empty()) return lines;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t feed = text.find('\n', begin);
        const std::string_view segment =
            text.substr(begin, feed == std::string_view::npos ? std::string_view::npos : feed - begin);
        std::string current;
        for (std::string_view word : words_of(segment)) {
            if (current.empty()) {
                current.assign(word);
                continue;
            }
            std::string candidate = current + " ";
            candidate += word;
            // The whole candidate line is measured rather than adding up word widths, since
            // spacing across the join counts too. A word wider than max_width is not split and
            // takes a line of its own.
            if (max_width < text_width(candidate, font_size, line_height, fonts)) {
                lines.push_back(std::move(current));
                current.assign(word);
            } else {
                current = std::move(candidate);
            }
        }
        lines.push_back(std::move(current));
        if (feed == std::string_view::npos) break;
        begin = feed + 1;
    }
    return lines;
}

}  // namespace velmar::ui_paint
