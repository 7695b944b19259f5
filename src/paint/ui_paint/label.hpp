#pragma once
// The one-line text widget: owns its text and a shaping buffer, shapes lazily and fits itself to
// `max_width` by cutting at a glyph boundary and appending "…". Painting records a reference to
// the label (Records::labels) or draws its buffer through a sink.
//   Label title("Quarterly revenue", 13.0f, 18.0f, fonts);
//   title.max_width = 120.0f;  title.fit(fonts);   // title.buffer() now holds what shows
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "paint/ui_paint/text.hpp"

namespace velmar::ui_paint {

inline constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

class Label {
public:
    Label(std::string_view text, float font_size, float line_height, FontSystem& fonts);

    void set_text(std::string_view text);
    void set_weight(std::uint16_t weight, FontSystem& fonts);
    void set_metrics(float font_size, float line_height, FontSystem& fonts);
    void remeasure_ellipsis(FontSystem& fonts);
    TextAttrs attrs() const;

    void shape(FontSystem& fonts);
    void fit(FontSystem& fonts);
    float fitted_width(FontSystem& fonts);
    float natural_width(FontSystem& fonts);
    std::optional<float> cap_height(FontSystem& fonts) const;
    float top_for_baseline(float y, float scale) const;

    const std::string& text() const noexcept { return text_; }
    float font_size() const noexcept { return font_size_; }
    float line_height() const noexcept { return line_height_; }
    std::uint16_t weight() const noexcept { return weight_; }
    const TextBuffer& buffer() const noexcept { return buffer_; }
    const std::string& shown_text() const noexcept { return shown_text_; }
    float shown_width() const noexcept { return shown_width_; }
    float ellipsis_width() const noexcept { return ellipsis_width_; }
    bool is_cut() const noexcept { return cut_; }
    std::size_t cut_at() const noexcept { return cut_at_; }
    std::uint64_t generation() const noexcept { return generation_; }
    // A caller that changes `family` or `tabular` bumps the generation so the next fit reshapes.
    void touch() noexcept { ++generation_; }

    // Placement and fitting inputs the owner sets directly.
    std::string family{kSansSerif};
    bool tabular = false;
    bool elide = true;
    std::uint32_t colour = 0xFFD8DCE2;
    float x = 0.0f, y = 0.0f;
    float max_width = std::numeric_limits<float>::infinity();
    float height = 0.0f;  // the box the line is centred in; the line height by default

private:
    void shape_buffer(std::string_view text, FontSystem& fonts);

    std::string text_;
    float font_size_, line_height_;
    std::uint16_t weight_ = 400;
    TextBuffer buffer_;
    std::uint64_t generation_ = 1, shaped_generation_ = 0, fitted_generation_ = 0;
    std::vector<std::pair<std::uint64_t, float>> boundaries_;  // glyph end offset, right edge
    float natural_width_ = 0.0f, shown_width_ = 0.0f, ellipsis_width_ = 0.0f;
    bool cut_ = false;
    std::size_t cut_at_ = 0;
    std::string shown_text_;
    float fit_width_ = 0.0f;
    bool fit_elide_ = true;
};

// Shapings done by labels on this thread (a diagnostic count).
std::uint64_t label_shaping_count() noexcept;

}  // namespace velmar::ui_paint
