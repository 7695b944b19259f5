#pragma once
// The shared read-only look of markdown bodies: five font faces, heading sizes, colours and the
// spacing metrics of block layout. Built once by a host and shared by many bodies through a
// std::shared_ptr<const MarkdownStyle>; a body never writes it.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "paint/ui_paint/colour.hpp"
#include "paint/ui_paint/theme.hpp"

namespace velmar::markdown {

using Rgba = ui_paint::Rgba;
using Rect = ui_paint::Rect;

struct FontFace {
    std::string family;
    std::uint16_t weight = 400;
    bool italic = false;
    bool operator==(const FontFace&) const = default;
};

struct MarkdownStyle {
    std::array<FontFace, 5> faces;  // indexed by RunFace
    std::array<float, 6> heading_sizes{22, 20, 18, 16, 15, 14};
    Rgba text;
    Rgba muted;
    Rgba code_background;
    Rgba inline_code_background;
    Rgba link;
    Rgba link_alt;
    Rgba rule;
    Rgba table_border;
    Rgba selection;
    Rgba hover;
    Rgba canvas;
    float body_size = 14;
    float code_scale = 13.0f / 14.0f;
    float line_gap = 4;
    float hover_radius = 6;
    float margin = 10;
    float block_gap = 6;
    float paragraph_after = 8;
    float heading_before_major = 10;
    float heading_before_minor = 6;
    float heading_after = 4;
    float code_padding = 8;
    float quote_bar_width = 3;
    float quote_gap = 12;
    float list_indent = 22;
    float rule_margin = 8;
    float column_gap = 12;
    float item_gap = 2;
    float table_padding = 4;

    static MarkdownStyle light();
    static MarkdownStyle dark();
    // Inks, link, rule, code and canvas colours from the widget theme; hover corners take its
    // corner radius.
    static MarkdownStyle from_theme(const ui_paint::Theme& theme, bool dark);
    void set_families(const std::string& body_family, const std::string& code_family);
    // round(size * 1.25), halves away from zero, plus line_gap: every line height of a body.
    float line_height(float size) const;
};

using StyleHandle = std::shared_ptr<const MarkdownStyle>;

}  // namespace velmar::markdown
