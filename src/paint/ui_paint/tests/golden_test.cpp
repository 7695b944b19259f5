// The painting layer end to end on SDL's offscreen driver: labels, a caption, toggles, a menu
// and every built-in icon at two sizes go through a PainterSink into the painter and records,
// then through the rect renderer and the glyph ladder; the read-back is compared with
// tests/golden/ui_paint_scene.png (llvmpipe: with a tolerance).
#include <gtest/gtest.h>

#include <chrono>

#include "paint/render_core/glyph_ladder.hpp"
#include "paint/render_core/renderers.hpp"
#include "paint/ui_icons/icon_set.hpp"
#include "paint/ui_paint/label.hpp"
#include "paint/ui_paint/paint_sink.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "paint/ui_paint/widgets.hpp"
#include "tests/support/gl/offscreen_gpu.hpp"

using namespace velmar::ui_paint;
namespace rc = velmar::render_core;
namespace platform = velmar::platform;
using velmar::ui_paint::testing_fonts::fonts;
using namespace std::chrono_literals;

namespace {

constexpr int kWidth = 560, kHeight = 460;

TextBuffer shaped(std::string_view text, float size = 13.0f, float line = 18.0f, std::uint16_t weight = 400) {
    TextBuffer buffer(size, line);
    TextAttrs attrs;
    attrs.weight = weight;
    buffer.set_text(text, attrs);
    buffer.shape(fonts());
    return buffer;
}

class Scene : public testing::Test {
protected:
    void SetUp() override {
        auto screen = velmar::gl_test::OffscreenGpu::create("ui-paint", kWidth, kHeight);
        ASSERT_TRUE(screen) << screen.error();
        screen_ = std::move(*screen);
        std::vector<std::shared_ptr<const std::vector<std::uint8_t>>> sources;
        for (const platform::FontFace& face : fonts().faces()) sources.push_back(face.bytes);
        ladder_ = std::make_unique<rc::GlyphLadder>(4096, rc::make_gl_atlas_storage, [sources] {
            return rc::make_freetype_rasterizer(sources);
        });
        auto glyphs = rc::Quads::create_for_glyphs();
        ASSERT_TRUE(glyphs) << glyphs.error().message;
        glyphs_ = std::move(*glyphs);
        mask_id_ = glyphs_->adopt(rc::Texture::borrowed(ladder_->atlas(rc::AtlasKind::kMask).storage().texture()));
    }
    void TearDown() override {
        glyphs_.reset();
        ladder_.reset();
        screen_.reset();
    }

    // What the dashboard renderer does with glyph records, reduced to this test's needs: each
    // glyph drawn at its own rung; true once every glyph was resident there.
    bool push_glyphs(const std::vector<GlyphRecord>& records) {
        bool complete = true;
        for (const GlyphRecord& glyph : records) {
            const float size = glyph.font_size * glyph.scale;
            const float x = glyph.origin_x + glyph.glyph_x * glyph.scale;
            const float y = glyph.origin_y + (glyph.line_y + glyph.glyph_y) * glyph.scale;
            if (x >= glyph.clip.x + glyph.clip.width || x + size < glyph.clip.x) continue;
            const int rung = rc::glyph_ladder_rung(size);
            const rc::GlyphKey key = rc::GlyphLadder::key(glyph.font[0], glyph.font[1], glyph.glyph, size, x, y,
                                                          static_cast<std::uint16_t>(glyph.weight));
            ladder_->mark_live_rung(rc::glyph_rung_size(rung));
            const rc::LadderLookup hit = ladder_->lookup_rung(key, rung);
            if (hit.kind == rc::LadderLookup::Kind::kPending ||
                (hit.kind == rc::LadderLookup::Kind::kEntry && hit.size != rc::glyph_rung_size(rung)))
                complete = false;
            if (hit.kind != rc::LadderLookup::Kind::kEntry) continue;
            const Rgba colour = from_word(glyph.colour);
            rc::push_glyph(glyphs_->list(), hit.entry, hit.size, size, x, y, ladder_->atlas(rc::AtlasKind::kMask).side(),
                           mask_id_, to_linear(colour));
        }
        return complete;
    }

    std::unique_ptr<velmar::gl_test::OffscreenGpu> screen_;
    std::unique_ptr<rc::GlyphLadder> ladder_;
    std::unique_ptr<rc::Quads> glyphs_;
    std::uint32_t mask_id_ = 0;
};

}  // namespace

TEST_F(Scene, WidgetsAndIconsMatchTheGolden) {
    const auto icons = velmar::ui_icons::IconSet::build();
    const Theme theme = Theme::light();
    Painter painter;
    Records records;
    PainterSink sink(painter, records, icons, {0, 0}, {0, 0, kWidth, kHeight});

    // Labels: whole, elided, semibold.
    Label whole("Quarterly revenue by region", 13, 18, fonts());
    Label elided("Quarterly revenue by region", 13, 18, fonts());
    Label bold("Semibold heading", 15, 20, fonts());
    bold.set_weight(600, fonts());
    whole.x = elided.x = bold.x = 16;
    whole.y = 12;
    elided.y = 34;
    elided.max_width = 110;
    bold.y = 56;
    for (Label* label : {&whole, &elided, &bold}) {
        label->colour = theme.text_word;
        records.labels.push_back({label, {0, 0, 300, 200}});
    }

    // A caption strip of three icon buttons, the middle one hovered.
    CaptionColours caption_colours;
    caption_colours.fill = {Rgba{0, 0, 0, 0}, Rgba{0, 0, 40, 0.08f}, Rgba{0, 0, 40, 0.16f}};
    caption_colours.icon = {Rgba{90, 96, 104, 1}, Rgba{28, 32, 36, 1}, Rgba{0, 95, 204, 1}};
    const CaptionButtonView caption[] = {{{.rect = {440, 8, 36, 28}}, "minus", 6},
                                         {{.rect = {476, 8, 36, 28}, .hovered = true}, "corners-out", 6},
                                         {{.rect = {512, 8, 36, 28}}, "x", 6}};
    paint_caption(painter, icons, caption, 14, caption_colours);

    // Toggles as segment buttons, a primary button and an icon button.
    const TextBuffer on = shaped("On"), off = shaped("Off"), run = shaped("Run query", 13, 18, 500);
    paint_button_for_state(sink, {.rect = {16, 86, 48, 26}, .active = true}, ButtonStyle::Segment, &on, 18, theme);
    paint_button_for_state(sink, {.rect = {68, 86, 48, 26}}, ButtonStyle::Segment, &off, 18, theme);
    paint_button_for_state(sink, {.rect = {124, 86, 96, 26}}, ButtonStyle::Primary, &run, 18, theme);
    paint_icon_button(sink, {.rect = {228, 86, 26, 26}, .hovered = true}, "gear", {228, 86, 26, 26}, 16,
                      {255, 255, 255, 1}, {60, 60, 60, 1}, theme, 1.0f);

    // An open menu with a separator, a hovered row and a disabled row.
    const TextBuffer rename = shaped("Rename"), copy = shaped("Duplicate"), remove = shaped("Delete"),
                     lock = shaped("Lock");
    const TextBuffer* menu_labels[] = {&rename, &copy, &remove, &lock};
    MenuView menu;
    menu.open = true;
    menu.vertical_inset = 6;
    menu.popup = {300, 50, 180, 24 * 4 + 12 + 13};
    const char* menu_icons[] = {"pencil-simple", "copy-simple", "trash", "lock"};
    for (int row = 0; row < 4; ++row)
        menu.items.push_back({{306, 56 + row * 24.0f + (row >= 2 ? 13.0f : 0.0f), 168, 24}, menu_icons[row], row != 3});
    menu.separator_bands.push_back({306, 56 + 48, 168, 13});
    menu.hovered = 1;
    paint_menu_plain(sink, theme, menu, menu_labels, 16, 8, 1.0f);

    // Every icon at 16 and at 24 pixels.
    const auto names = velmar::ui_icons::IconSet::names();
    const Rgba ink = from_word(theme.text_word);
    for (std::size_t index = 0; index < names.size(); ++index) {
        const float column = static_cast<float>(index % 21), row = static_cast<float>(index / 21);
        sink.icon(names[index], {16 + column * 25, 190 + row * 24, 16, 16}, {0, 0, kWidth, kHeight}, ink);
        const float big_column = static_cast<float>(index % 17), big_row = static_cast<float>(index / 17);
        sink.icon(names[index], {16 + big_column * 31, 300 + big_row * 31, 24, 24}, {0, 0, kWidth, kHeight}, ink);
    }

    std::vector<GlyphRecord> glyphs;
    Records::emit_glyphs(records, fonts(), glyphs);
    ASSERT_FALSE(glyphs.empty());
    for (std::uint64_t frame = 1;; ++frame) {
        ASSERT_LT(frame, 200u) << "glyphs never became resident";
        ladder_->begin_frame(frame);
        ladder_->drain_results();
        glyphs_->clear();
        if (push_glyphs(glyphs)) break;
        ladder_->wait_idle(2s);
    }

    auto rects = rc::Rects::create();
    ASSERT_TRUE(rects) << rects.error().message;
    (*rects)->vertices() = painter.vertices;
    ASSERT_TRUE(screen_->begin_frame(theme.clear[0], theme.clear[1], theme.clear[2]));
    (*rects)->upload(kWidth, kHeight, 1.0f);
    (*rects)->draw();
    glyphs_->upload(kWidth, kHeight, 1.0f);
    glyphs_->draw();
    const auto image = screen_->read_pixels();

    velmar::gl_test::expect_matches_golden(image, kWidth, kHeight, "ui_paint_scene.png");
}
