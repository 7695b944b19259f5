#pragma once
// The frame's immediate-mode painters and the records a painting pass hands to the renderers.
// `Painter` collects rectangle vertices (six per rect) and coloured triangles for the rect
// renderer; `TextPainter` keeps shaped texts per call position from frame to frame; `Records`
// holds label references, text runs and shape records, turned into `GlyphRecord`s after painting.
//   painter.vertices.clear(); text.begin_frame(); painter.set_opacity(1); ...paint...
//   text.flush(fonts, glyphs);  Records::emit_glyphs(records, fonts, glyphs);
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "paint/ui_paint/colour.hpp"
#include "paint/ui_paint/text.hpp"

namespace velmar::ui_paint {

class Label;

// A built-in icon as unit-space triangles; the icon set behind it is the owner's.
struct IconMeshView {
    std::span<const Point> vertices;  // every three points one triangle
    Point size{1.0f, 1.0f};
};
class IconSource {
public:
    virtual ~IconSource() = default;
    // Never fails: an unknown name gives the fallback icon.
    virtual IconMeshView icon_mesh(std::string_view name) const = 0;
};
// The mesh scaled by `side` and centred in the rectangle.
std::vector<Point> place_mesh(const IconMeshView& mesh, const Rect& rect, float side);
// Each triangle cut to the rectangle (left, top, right, bottom) and re-fanned; a trailing one or
// two points are ignored.
std::vector<Point> clip_triangles_to_rect(std::span<const Point> triangles, float left, float top, float right,
                                          float bottom);

class Painter {
public:
    std::vector<RectVertex> vertices;
    float opacity = 1.0f;

    void set_opacity(float value) noexcept;
    void rounded_rect(const Rect& rect, const Radii& radii, const Linear& colour);
    void rect(const Rect& rect, const Linear& colour) { rounded_rect(rect, Radii{0, 0, 0, 0}, colour); }
    void rounded_rect_clipped(const Rect& rect, const Radii& radii, const Linear& colour, const Rect& clip);
    void mesh(std::span<const Point> points, float x, float y, const Linear& colour);
    void extend_vertices(std::span<const RectVertex> more) { vertices.insert(vertices.end(), more.begin(), more.end()); }
    // Takes the spare list's storage (emptied); the old storage is released.
    void adopt_buffer(std::vector<RectVertex>& spare);
    void icon(const IconSource& icons, std::string_view name, const Rect& rect, const Rect& clip, const Linear& colour);
};

struct GlyphRecord {
    std::uint32_t font[2] = {0, 0};  // index of the face in FontSystem::faces(), face in its file
    std::uint32_t weight = 400;
    std::uint16_t glyph = 0;
    std::uint16_t flags = 0;
    float origin_x = 0.0f, origin_y = 0.0f;
    float scale = 1.0f;
    float font_size = 0.0f;
    float glyph_x = 0.0f, glyph_y = 0.0f;
    float line_y = 0.0f;
    std::uint32_t colour = 0;
    Rect clip{};
};

// A shaped text kept from frame to frame; slot n serves the n-th text call of a frame.
struct TextSlot {
    std::unique_ptr<TextBuffer> buffer;  // absent until shaped and after a style change
    std::string text;
    std::string shaped;
    float font_size = 0.0f, line_height = 0.0f;
    std::uint16_t weight = 400;
    bool monospace = false;
};
// One text drawn this frame: where, in which colour (opacity applied), through which slot.
struct TextItem {
    Rect clip{};
    std::uint32_t slot = 0;
    float x = 0.0f, y = 0.0f;
    std::uint32_t colour = 0;
};

class TextPainter {
public:
    std::vector<TextSlot> slots;
    std::vector<TextItem> items;
    std::uint32_t used = 0;
    float opacity = 1.0f;

    void begin_frame() noexcept {
        items.clear();
        used = 0;
    }
    void set_opacity(float value) noexcept;
    void text_styled(std::string_view text, float font_size, float line_height, bool monospace, std::uint16_t weight,
                     float x, float y, std::uint32_t colour, const Rect& clip);
    void text(std::string_view text, float font_size, float line_height, bool monospace, float x, float y,
              std::uint32_t colour, const Rect& clip) {
        text_styled(text, font_size, line_height, monospace, 400, x, y, colour, clip);
    }
    void text_weighted(std::string_view text, float font_size, float line_height, std::uint16_t weight, float x,
                       float y, std::uint32_t colour, const Rect& clip) {
        text_styled(text, font_size, line_height, false, weight, x, y, colour, clip);
    }
    void shape_texts(FontSystem& fonts);
    void flush(FontSystem& fonts, std::vector<GlyphRecord>& glyphs);
    void clear_cache() noexcept;
};

struct LabelRef {
    Label* label = nullptr;  // alive until the frame's glyphs are emitted; fitted at emission
    Rect clip{};
};
struct TextRun {
    const TextBuffer* buffer = nullptr;  // owned by the caller, alive until glyph emission
    float x = 0.0f, y = 0.0f;
    Rect clip{};
    std::uint32_t colour = 0;
    float scale = 1.0f;
};

enum class ShapeTag : std::uint32_t { Image = 0, RoundedRect = 1, FramedRect = 3 };
struct ShapeRecord {
    ShapeTag tag = ShapeTag::RoundedRect;
    // Image
    float radius = 0.0f;
    float alpha = 1.0f;
    std::uint64_t texture = 0;
    // Rounded and framed rectangles
    float border_width = 0.0f;
    Rgba colour{};         // the rounded rectangle's colour, the framed one's first colour
    Rgba second_colour{};  // framed only
    Radii radii{0, 0, 0, 0};
    Rect rect{};  // destination, screen units
    Rect clip{};  // already cut to the sink's clip
};

struct Records {
    std::vector<LabelRef> labels;
    std::vector<TextRun> text_runs;
    std::vector<ShapeRecord> shapes;
    void clear() noexcept {
        labels.clear();
        text_runs.clear();
        shapes.clear();
    }
    // Empties `glyphs`, then appends the glyphs of the labels (fitted, centred vertically in
    // their box) and of the text runs.
    static void emit_glyphs(const Records& records, FontSystem& fonts, std::vector<GlyphRecord>& glyphs);
};

void emit_buffer_glyphs(const TextBuffer& buffer, float x, float y, float scale, const Rect& clip,
                        std::uint32_t colour, std::vector<GlyphRecord>& glyphs);

}  // namespace velmar::ui_paint
