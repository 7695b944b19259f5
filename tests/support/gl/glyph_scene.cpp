/*
 * Draws recorded UI layers offscreen and hands the pixels to the golden comparison. A draw turns
 * each layer's records into glyph records, then repeats the glyph lookups until the ladder holds
 * every needed glyph at its exact size, and only then starts the GPU frame. Each layer is uploaded
 * and drawn on its own, rects first and glyphs after. The quad list is shared between the
 * residency loop and the layers, so it is cleared before each refill.
 */
#include "tests/support/gl/glyph_scene.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "paint/render_core/glyph_ladder.hpp"
#include "paint/render_core/renderers.hpp"
#include "paint/ui_paint/colour.hpp"
#include "paint/ui_paint/painter.hpp"
#include "platform/fonts.hpp"
#include "tests/support/gl/offscreen_gpu.hpp"

namespace velmar::gl_test {

namespace rc = render_core;

std::expected<std::unique_ptr<GlyphScene>, std::string> GlyphScene::create(const std::string& title, int width,
                                                                          int height, platform::FontSystem& fonts) {
    auto scene = std::make_unique<GlyphScene>(Key{}, fonts, width, height);
    auto screen = OffscreenGpu::create(title, width, height);
    if (!screen) return std::unexpected(screen.error());
    // The window and its GPU come first because the atlas texture and the quad renderers below are
    // GL objects that need them.
    scene->screen_ = std::move(*screen);
    // The live list: fallback faces that shaping adds after this point are drawn too.
    scene->ladder_ = std::make_unique<rc::GlyphLadder>(4096, rc::make_gl_atlas_storage,
                                                       [sources = fonts.sources()] { return rc::make_font_system_rasterizer(sources); });
    auto glyphs = rc::Quads::create_for_glyphs();
    if (!glyphs) return std::unexpected("glyph quads: " + glyphs.error().message);
    scene->glyphs_ = std::move(*glyphs);
    // The quads only borrow the mask atlas texture, which the ladder goes on owning; the id
    // returned here is what each glyph quad names as its texture.
    scene->mask_id_ =
        scene->glyphs_->adopt_background(rc::Texture::borrowed(scene->ladder_->atlas(rc::AtlasKind::kMask).storage().texture()));
    return scene;
}

GlyphScene::GlyphScene(Key, platform::FontSystem& fonts, int width, int height)
    : fonts_(fonts), width_(width), height_(height) {}

GlyphScene::~GlyphScene() {
    // Users go before what they use: the quads borrow the ladder's texture, and the ladder's GL
    // storage needs the GPU held by the screen. The member order in the header gives the same
    // sequence, so keep both in step.
    glyphs_.reset();
    ladder_.reset();
    screen_.reset();
}

namespace {

// A glyph's atlas quad cut to the record's clip, its uvs cut with it, the way the client's
// renderer cuts each glyph to its visible part: a line halved by a clip shows its upper half.
void push_clipped_glyph(rc::QuadList& quads, const rc::LadderLookup& hit, float size, float x, float y,
                        std::uint32_t atlas_side, std::uint32_t texture, const rc::Colour& colour,
                        const decltype(ui_paint::GlyphRecord::clip)& clip) {
    const rc::GlyphEntry& entry = hit.entry;
    // The entry may have been rasterised at another size than asked. With size 18 and a hit of
    // size 20 the scale is 0.9, so an entry 10 wide is drawn 9 wide. A hit size of zero falls back
    // to 1 instead of dividing by it.
    const float scale = hit.size > 0.0f ? size / hit.size : 1.0f;
    const rc::RectF rect{x + entry.left * scale, y - entry.top * scale, entry.width * scale, entry.height * scale};
    const float x0 = std::max(rect.x, clip.x), y0 = std::max(rect.y, clip.y);
    const float x1 = std::min(rect.x + rect.width, clip.x + clip.width);
    const float y1 = std::min(rect.y + rect.height, clip.y + clip.height);
    // Negated comparisons also reject NaN. Passing them means the rect has a positive width and
    // height, which the divisions by rect.width and rect.height below rely on.
    if (!(x0 < x1) || !(y0 < y1)) return;
    const float side = static_cast<float>(std::max<std::uint32_t>(atlas_side, 1));
    const float u = entry.x / side, v = entry.y / side, du = entry.width / side, dv = entry.height / side;
    const rc::RectF cut{x0, y0, x1 - x0, y1 - y0};
    // The texture cut follows the same fractions as the screen cut. For a rect at x 10, 20 wide,
    // and a clip starting at 15, u moves on by 5/20 of du and the remaining width covers 15/20 of
    // it.
    const rc::RectF uv{u + (x0 - rect.x) / rect.width * du, v + (y0 - rect.y) / rect.height * dv,
                       cut.width / rect.width * du, cut.height / rect.height * dv};
    quads.push_uv(cut, uv, colour, texture);
}

}  // namespace

// Queues a quad for each drawable glyph and returns false while some glyph is still pending or
// present only at another rung's size. Quads are appended, so the caller clears the list first.
bool GlyphScene::push_glyphs(const std::vector<ui_paint::GlyphRecord>& records) {
    bool complete = true;
    for (const ui_paint::GlyphRecord& glyph : records) {
        const float size = glyph.font_size * glyph.scale;
        const float x = glyph.origin_x + glyph.glyph_x * glyph.scale;
        const float y = glyph.origin_y + (glyph.line_y + glyph.glyph_y) * glyph.scale;
        // A rough horizontal test from the glyph's origin, allowing one font size to its right. It
        // comes before the lookup, so glyphs outside the clip are never requested and cannot hold
        // up completeness.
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
        push_clipped_glyph(glyphs_->list(), hit, size, x, y, ladder_->atlas(rc::AtlasKind::kMask).side(), mask_id_,
                           ui_paint::to_linear(ui_paint::from_word(glyph.colour)), glyph.clip);
    }
    return complete;
}

void GlyphScene::expect_matches_golden(const ui_paint::Painter& painter, const ui_paint::Records& records,
                                       const std::array<double, 4>& clear, std::string_view png) {
    const Layer layer{&painter, &records};
    expect_matches_golden(std::span(&layer, 1), clear, png);
}

void GlyphScene::expect_matches_golden(std::span<const Layer> layers, const std::array<double, 4>& clear,
                                       std::string_view png) {
    std::vector<std::uint8_t> pixels;
    draw(layers, clear, pixels);
    // An ASSERT inside draw() returns from draw() alone, so the failure has to be checked here
    // before unfinished pixels are compared.
    if (testing::Test::HasFatalFailure()) return;
    gl_test::expect_matches_golden(pixels, width_, height_, png);
}

void GlyphScene::draw(std::span<const Layer> layers, const std::array<double, 4>& clear,
                      std::vector<std::uint8_t>& rgba) {
    using namespace std::chrono_literals;
    std::vector<std::vector<ui_paint::GlyphRecord>> glyphs(layers.size());
    std::vector<ui_paint::GlyphRecord> all;
    for (std::size_t layer = 0; layer < layers.size(); ++layer) {
        ui_paint::Records::emit_glyphs(*layers[layer].records, fonts_, glyphs[layer]);
        all.insert(all.end(), glyphs[layer].begin(), glyphs[layer].end());
    }
    // A scene without glyphs fails here, so a picture made of rects alone cannot go through this
    // path.
    ASSERT_FALSE(all.empty());
    // Each round collects finished rasterisations, looks every glyph up again and, if some are
    // missing, waits up to two seconds for the ladder. All layers are looked up together, so that
    // none is drawn before the whole scene is resident. The test fails after 199 incomplete
    // rounds.
    for (std::uint64_t frame = 1;; ++frame) {
        ASSERT_LT(frame, 200u) << "glyphs never became resident";
        ladder_->begin_frame(frame);
        ladder_->drain_results();
        glyphs_->clear();
        if (push_glyphs(all)) break;
        ladder_->wait_idle(2s);
    }
    ASSERT_TRUE(screen_->begin_frame(clear[0], clear[1], clear[2]));
    for (std::size_t layer = 0; layer < layers.size(); ++layer) {
        auto rects = rc::Rects::create();
        ASSERT_TRUE(rects) << rects.error().message;
        (*rects)->vertices() = layers[layer].painter->vertices;
        (*rects)->upload(width_, height_, 1.0f);
        (*rects)->draw();
        glyphs_->clear();
        // The result can be ignored: the loop above ended only once these same glyphs were all
        // complete. This pass just rebuilds the quads for one layer.
        push_glyphs(glyphs[layer]);
        glyphs_->upload(width_, height_, 1.0f);
        glyphs_->draw();
    }
    rgba = screen_->read_pixels();
}

}  // namespace velmar::gl_test
