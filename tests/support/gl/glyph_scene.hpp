#pragma once
// The golden tests' drawing path: what a painter and its records collected, drawn by the rect
// renderer and the glyph ladder on an offscreen GPU, each glyph at its own rung (what the
// dashboard renderer does with glyph records, reduced to the tests' needs), and the read-back
// compared with a PNG under tests/golden.
//
//   auto scene = gl_test::GlyphScene::create("ui-paint", 560, 460, fonts());
//   ASSERT_TRUE(scene) << scene.error();
//   ... paint through a PainterSink(painter, records, ...) ...
//   (*scene)->expect_matches_golden(painter, records, theme.clear, "ui_paint_scene.png");
#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmar::platform {
class FontSystem;
}
namespace velmar::render_core {
class GlyphLadder;
class Quads;
}  // namespace velmar::render_core
namespace velmar::ui_paint {
class Painter;
struct Records;
struct GlyphRecord;
}  // namespace velmar::ui_paint

namespace velmar::gl_test {

class OffscreenGpu;

class GlyphScene {
    struct Key {
        explicit Key() = default;
    };

public:
    // The error names the step that failed. `fonts` rasterises the glyphs and must outlive the scene.
    static std::expected<std::unique_ptr<GlyphScene>, std::string> create(const std::string& title, int width,
                                                                         int height, platform::FontSystem& fonts);
    GlyphScene(Key, platform::FontSystem& fonts, int width, int height);  // for create() only
    ~GlyphScene();
    GlyphScene(const GlyphScene&) = delete;
    GlyphScene& operator=(const GlyphScene&) = delete;

    // Clears to `clear` (linear red, green, blue; alpha ignored), draws the painter's rects under
    // the records' glyphs once every glyph is resident at its rung, and expects the read-back to
    // match tests/golden/<png>.
    void expect_matches_golden(const ui_paint::Painter& painter, const ui_paint::Records& records,
                               const std::array<double, 4>& clear, std::string_view png);
    // Layers drawn in order, each its rects under its glyphs, so that an overlay's fills cover
    // the texts of what lies below it.
    struct Layer {
        const ui_paint::Painter* painter;
        const ui_paint::Records* records;
    };
    void expect_matches_golden(std::span<const Layer> layers, const std::array<double, 4>& clear, std::string_view png);
    // The same drawing, read back as rows of RGBA bytes from the top, for tests that look at pixels.
    void draw(std::span<const Layer> layers, const std::array<double, 4>& clear, std::vector<std::uint8_t>& rgba);

private:
    bool push_glyphs(const std::vector<ui_paint::GlyphRecord>& records);

    platform::FontSystem& fonts_;
    int width_;
    int height_;
    // The destructor drops the glyph quads, then the ladder, then the window.
    std::unique_ptr<OffscreenGpu> screen_;
    std::unique_ptr<render_core::GlyphLadder> ladder_;
    std::unique_ptr<render_core::Quads> glyphs_;
    std::uint32_t mask_id_ = 0;
};

}  // namespace velmar::gl_test
