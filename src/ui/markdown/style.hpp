#pragma once
// The shared read-only look of markdown bodies: five font faces, heading sizes, colours and the
// spacing metrics of block layout. Built once by a host and shared by many bodies through a
// std::shared_ptr<const MarkdownStyle>; a body never writes it.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace velmar::markdown {

// A colour as the widget kit keeps it: alpha 0..1 and three 8-bit channels.
struct Rgba {
    float a = 1.0f;
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    static constexpr Rgba rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue, float alpha = 1.0f) {
        return Rgba{alpha, red, green, blue};
    }
    // Packed 0xRRGGBBAA with the alpha scaled to 0..255.
    std::uint32_t to_u32() const;
    bool operator==(const Rgba&) const = default;
};

struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    bool operator==(const Rect&) const = default;
};

struct FontFace {
    std::string family;
    std::uint16_t weight = 400;
    bool italic = false;
    bool operator==(const FontFace&) const = default;
};

// The palette roles of the widget theme that a markdown style copies.
struct ThemeColours {
    Rgba ink;
    Rgba ink_muted;
    Rgba accent;
    Rgba accent_strong;
    Rgba border;
    Rgba surface;
    Rgba paper;
    float selection_alpha = 0.25f;
    float metric = 6.0f;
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
    static MarkdownStyle from_theme(const ThemeColours& palette, bool dark);
    void set_families(const std::string& body_family, const std::string& code_family);
    // round(size * 1.25), halves away from zero, plus line_gap: every line height of a body.
    float line_height(float size) const;
};

using StyleHandle = std::shared_ptr<const MarkdownStyle>;

}  // namespace velmar::markdown
