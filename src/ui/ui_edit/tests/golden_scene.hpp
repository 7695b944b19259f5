#pragma once
// Shared by the widget kit's golden tests: the glyph ladder and the rect and glyph renderers on
// the offscreen GPU of tests/support/gl; a test paints its widgets through `sink()` and calls
// `compare()` with its PNG under tests/golden (VELMAR_UPDATE_GOLDEN=1 rewrites it).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "paint/render_core/glyph_ladder.hpp"
#include "paint/render_core/renderers.hpp"
#include "paint/ui_paint/paint_sink.hpp"
#include "paint/ui_paint/theme.hpp"
#include "platform/fonts.hpp"
#include "tests/support/gl/offscreen_gpu.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::ui_edit {

inline platform::FontSystem& fonts() {
    static platform::FontSystem system;
    static const bool installed = (platform::install_embedded_fonts(system), true);
    (void)installed;
    return system;
}

class GoldenScene : public testing::Test {
protected:
    static constexpr int kWidth = 640, kHeight = 420;

    GoldenScene() = default;
    // Icons drawn from `icons` instead of flat squares.
    explicit GoldenScene(const ui_paint::IconSource& icons) : icon_source_(&icons) {}

    void SetUp() override {
        namespace rc = velmar::render_core;
        auto screen = gl_test::OffscreenGpu::create("ui-core golden", kWidth, kHeight);
        ASSERT_TRUE(screen) << screen.error();
        screen_ = std::move(*screen);
        std::vector<std::shared_ptr<const std::vector<std::uint8_t>>> sources;
        for (const platform::FontFace& face : fonts().faces()) sources.push_back(face.bytes);
        ladder_ = std::make_unique<rc::GlyphLadder>(4096, rc::make_gl_atlas_storage,
                                                    [sources] { return rc::make_freetype_rasterizer(sources); });
        auto glyphs = rc::Quads::create_for_glyphs();
        ASSERT_TRUE(glyphs) << glyphs.error().message;
        glyphs_ = std::move(*glyphs);
        mask_id_ = glyphs_->adopt(rc::Texture::borrowed(ladder_->atlas(rc::AtlasKind::kMask).storage().texture()));
        sink_ = std::make_unique<ui_paint::PainterSink>(painter_, records_, icon_source_ ? *icon_source_ : icons_,
                                                        ui_paint::Point{0, 0},
                                                        ui_paint::Rect{0, 0, kWidth, kHeight});
    }
    void TearDown() override {
        sink_.reset();
        glyphs_.reset();
        ladder_.reset();
        screen_.reset();
    }

    ui_paint::PaintSink& sink() { return *sink_; }

    void compare(const ui_paint::Theme& theme, const char* png) {
        using namespace std::chrono_literals;
        namespace rc = velmar::render_core;
        std::vector<ui_paint::GlyphRecord> glyphs;
        ui_paint::Records::emit_glyphs(records_, fonts(), glyphs);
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
        (*rects)->vertices() = painter_.vertices;
        ASSERT_TRUE(screen_->begin_frame(theme.clear[0], theme.clear[1], theme.clear[2]));
        (*rects)->upload(kWidth, kHeight, 1.0f);
        (*rects)->draw();
        glyphs_->upload(kWidth, kHeight, 1.0f);
        glyphs_->draw();
        gl_test::expect_matches_golden(screen_->read_pixels(), kWidth, kHeight, png);
    }

private:
    bool push_glyphs(const std::vector<ui_paint::GlyphRecord>& records) {
        namespace rc = velmar::render_core;
        bool complete = true;
        for (const ui_paint::GlyphRecord& glyph : records) {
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
            rc::push_glyph(glyphs_->list(), hit.entry, hit.size, size, x, y,
                           ladder_->atlas(rc::AtlasKind::kMask).side(), mask_id_,
                           ui_paint::to_linear(ui_paint::from_word(glyph.colour)));
        }
        return complete;
    }

    std::unique_ptr<gl_test::OffscreenGpu> screen_;
    std::unique_ptr<velmar::render_core::GlyphLadder> ladder_;
    std::unique_ptr<velmar::render_core::Quads> glyphs_;
    std::uint32_t mask_id_ = 0;
    ui_paint::Painter painter_;
    ui_paint::Records records_;
    test_support::SquareIcons icons_;
    const ui_paint::IconSource* icon_source_ = nullptr;
    std::unique_ptr<ui_paint::PainterSink> sink_;
};

}  // namespace velmar::ui_edit
