#include "dashboard/dashboard_gfx/cards/deck_cards.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/panic.hpp"
#include "dashboard/dashboard/records/record_raster.hpp"
#include "dashboard/dashboard/scene/scene.hpp"
#include "dashboard/dashboard_gfx/cards/deck_snapshot.hpp"
#include "dashboard/dashboard_gfx/direct/ladder_atlas.hpp"
#include "dashboard/dashboard_gfx/lib/panel_bodies.hpp"
#include "dashboard/dashboard_gfx/lib/stage_renderer.hpp"
#include "paint/render_core/renderers.hpp"

namespace velmar::dashboard_gfx {
namespace {

std::uint32_t whole_pixels(float logical, float scale) {
    const float pixels = std::round(logical * scale);
    if (!(pixels >= 1.0f)) return 1;  // NaN and anything below one
    if (pixels >= static_cast<float>(std::numeric_limits<std::uint32_t>::max())) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(pixels);
}

// The bound framebuffers and viewport, put back when a card was drawn elsewhere.
struct BoundTarget {
    GLint draw = 0, read = 0;
    GLint viewport[4]{};
    BoundTarget() {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
        glGetIntegerv(GL_VIEWPORT, viewport);
    }
    ~BoundTarget() {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    }
};

}  // namespace

std::array<std::uint32_t, 2> card_pixels(float width, float height, float scale) noexcept {
    return {whole_pixels(width, scale), whole_pixels(height, scale)};
}

struct DeckCards::DeckCardEntry {
    std::uint64_t key = 0;
    std::shared_ptr<render_core::Texture> texture;  // "deck card"
    std::optional<std::uint32_t> binding;           // its place in the quad batch
    GLuint framebuffer = 0;                         // onto the texture
    std::array<std::uint32_t, 2> size{0, 0};
    // What the texture holds: none until the first drawing.
    const void* drawn_record = nullptr;
    std::optional<std::uint64_t> drawn_generation;
    float drawn_scale = 0.0f;
    // The glyph atlas and the image table the drawing was made against: a new atlas or newly
    // landed images draw the card again.
    std::uint64_t drawn_atlas = 0;
    std::uint64_t drawn_images = 0;
    // The page's overlay and pop-up layers as records of their own, made again when the page
    // changes.
    struct Layer {
        std::shared_ptr<const dashboard::Retained> record;
        const void* source = nullptr;
    };
    Layer above, popups;

    ~DeckCardEntry() {
        if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
    }

    // A texture of exactly `pixels`, with the framebuffer a drawing is resolved into.
    void make_texture(std::array<std::uint32_t, 2> pixels, render_core::Quads& quads) {
        GLuint id = 0;
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, static_cast<GLsizei>(pixels[0]), static_cast<GLsizei>(pixels[1]),
                     0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        if (epoxy_has_gl_extension("GL_KHR_debug")) glObjectLabel(GL_TEXTURE, id, -1, "deck card");
        auto made = std::make_shared<render_core::Texture>(id, pixels[0], pixels[1]);
        if (!framebuffer) glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, id, 0);
        // The batch lets go of the old texture when the new one takes its place.
        binding = binding ? quads.adopt_background(made, true, *binding) : quads.adopt_background(made);
        texture = std::move(made);
        size = pixels;
        drawn_record = nullptr;
        drawn_generation.reset();
    }
};

// Where cards are drawn before they are resolved into their textures: one colour and one depth
// target (multisampled on a multisampled stage) shared by every card, as large as the largest.
// Each drawing clears it first, so nothing in it is worth keeping per card; one for each card
// would hold 32 bytes a pixel for every page ever shown.
struct DeckCards::Scratch {
    GLuint framebuffer = 0, colour = 0, depth = 0;
    std::array<std::uint32_t, 2> size{0, 0};

    ~Scratch() { drop(); }
    void drop() {
        if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
        if (colour) glDeleteRenderbuffers(1, &colour);
        if (depth) glDeleteRenderbuffers(1, &depth);
        framebuffer = colour = depth = 0;
    }
    void ensure(std::array<std::uint32_t, 2> pixels, int samples) {
        if (framebuffer && size[0] >= pixels[0] && size[1] >= pixels[1]) return;
        const std::array<std::uint32_t, 2> grown{std::max(size[0], pixels[0]), std::max(size[1], pixels[1])};
        drop();
        const auto w = static_cast<GLsizei>(grown[0]), h = static_cast<GLsizei>(grown[1]);
        const GLsizei count = std::max(samples, 1);
        glGenRenderbuffers(1, &colour);
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, count > 1 ? count : 0, GL_SRGB8_ALPHA8, w, h);
        // The direct pass tests depth.
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, count > 1 ? count : 0, GL_DEPTH_COMPONENT32F, w, h);
        if (epoxy_has_gl_extension("GL_KHR_debug")) glObjectLabel(GL_RENDERBUFFER, colour, -1, "deck card msaa");
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        size = grown;
    }
};

DeckCards::DeckCards(int samples) : samples_(samples) {
    auto quads = render_core::Quads::create(samples);
    if (!quads) panic("deck cards: " + quads.error().message);
    quads_ = std::move(*quads);
    bodies_ = std::make_unique<PanelBodies>();
    scratch_ = std::make_unique<Scratch>();
}

DeckCards::~DeckCards() = default;

DeckCards::DeckCardEntry* DeckCards::entry(std::uint64_t key) {
    const auto found = std::find_if(entries_.begin(), entries_.end(), [key](const auto& e) { return e->key == key; });
    if (found != entries_.end()) return found->get();
    entries_.push_back(std::make_unique<DeckCardEntry>());
    entries_.back()->key = key;
    return entries_.back().get();
}

bool DeckCards::record(const dashboard::Deck& deck, StageRenderer& stage, float scale) {
    bool pending = false;
    std::optional<BoundTarget> bound;  // taken before the first card is drawn
    for (const dashboard::DeckCard& card : deck.cards) {
        const std::shared_ptr<const dashboard::Retained> content = dashboard::record_of(card.raster);
        if (!content) continue;
        const auto [x, y, w, h] = card.values;
        const std::array<std::uint32_t, 2> pixels = card_pixels(w, h, scale);
        DeckCardEntry& e = *entry(card.card_id);
        if (!e.texture || e.size != pixels) {
            if (!bound) bound.emplace();
            e.make_texture(pixels, *quads_);
        }
        const DirectSlot* slot = stage.direct_slot();
        const std::uint64_t atlas_generation = slot && slot->atlas ? slot->atlas->atlas_generation() : 0;
        if (e.drawn_record == content.get() && e.drawn_generation == content->generation && e.drawn_scale == scale &&
            e.drawn_atlas == atlas_generation && e.drawn_images == stage.image_generation())
            continue;
        if (!bound) bound.emplace();
        const auto pw = static_cast<GLsizei>(pixels[0]), ph = static_cast<GLsizei>(pixels[1]);
        scratch_->ensure(pixels, samples_);
        glBindFramebuffer(GL_FRAMEBUFFER, scratch_->framebuffer);
        glViewport(0, 0, pw, ph);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(content->background[0], content->background[1], content->background[2], 1.0f);
        glClearDepth(1.0);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The page stays opaque: its blended content must not thin the texture's alpha.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
        const float logical_w = static_cast<float>(pixels[0]) / scale, logical_h = static_cast<float>(pixels[1]) / scale;
        bool waiting = bodies_->draw_placed_record(card.card_id, *content, {0.0f, 0.0f, logical_w, logical_h}, stage,
                                                   logical_w, logical_h, scale);
        // What the page carries above its content (its dialogs and menus) goes over it, and the
        // open lists of its forms over those.
        const auto draw_layer = [&](DeckCardEntry::Layer& layer, std::unique_ptr<PanelBodies>& layer_bodies,
                                    const std::vector<dashboard::RectVertex>& rects,
                                    const std::vector<dashboard::GlyphOp>& glyphs,
                                    const std::vector<dashboard::DirectOp>& ops) {
            if (rects.empty() && glyphs.empty() && ops.empty()) {
                layer = {};
                return;
            }
            if (!layer.record || layer.source != content.get() || layer.record->generation != content->generation) {
                auto record = std::make_shared<dashboard::Retained>();
                record->over_rects = rects;
                record->glyphs = glyphs;
                record->ops = ops;
                record->content_width = content->content_width;
                record->content_height = content->content_height;
                record->rebuild();
                record->generation = content->generation;
                layer.record = std::move(record);
                layer.source = content.get();
            }
            if (!layer_bodies) layer_bodies = std::make_unique<PanelBodies>();
            glClear(GL_DEPTH_BUFFER_BIT);
            waiting = layer_bodies->draw_placed_record(card.card_id, *layer.record, {0.0f, 0.0f, logical_w, logical_h},
                                                       stage, logical_w, logical_h, scale) ||
                      waiting;
        };
        draw_layer(e.above, overlay_bodies_, content->overlay_rects, content->overlay_glyphs, content->overlay_ops);
        draw_layer(e.popups, popup_bodies_, content->popup_rects, content->popup_glyphs, content->popup_ops);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        {
            // Averaging the stored bytes, as the window's read-back resolves its samples: a page
            // from its texture reads back as the same pixels as the page drawn straight.
            const GLboolean srgb = glIsEnabled(GL_FRAMEBUFFER_SRGB);
            glDisable(GL_FRAMEBUFFER_SRGB);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, scratch_->framebuffer);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, e.framebuffer);
            glBlitFramebuffer(0, 0, pw, ph, 0, 0, pw, ph, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            if (srgb) glEnable(GL_FRAMEBUFFER_SRGB);
        }
        ++recordings_;
        // Glyphs still on their way: the card is drawn again once they land.
        if (waiting) {
            pending = true;
            e.drawn_record = nullptr;
            continue;
        }
        e.drawn_record = content.get();
        e.drawn_generation = content->generation;
        e.drawn_scale = scale;
        e.drawn_atlas = atlas_generation;
        e.drawn_images = stage.image_generation();
    }
    bodies_->forget_others();
    if (overlay_bodies_) overlay_bodies_->forget_others();
    if (popup_bodies_) popup_bodies_->forget_others();
    return pending;
}

void DeckCards::draw(const dashboard::Deck& deck, PixelSize target, float scale, double t_ms,
                     const std::array<float, 3>& stage_tone, const std::array<float, 4>& viewer,
                     DeckSnapshot* snapshot) {
    if (deck.cards.empty()) return;
    const float logical_w = static_cast<float>(target.width) / scale, logical_h = static_cast<float>(target.height) / scale;
    // The pages rest in one place beside the rail, which mid-switch shows the stage's tone where no
    // card covers it. The Dashboard's card spans the whole window (its snapshot), so the pages
    // alone set the place.
    std::optional<std::array<float, 4>> place;
    for (const bool pages_only : {true, false}) {
        for (const dashboard::DeckCard& card : deck.cards) {
            if (pages_only && !dashboard::record_of(card.raster)) continue;
            const auto [x, y, w, h] = card.values;
            place = place ? std::array<float, 4>{std::min((*place)[0], x), std::min((*place)[1], y),
                                                 std::max((*place)[2], x + w), std::max((*place)[3], y + h)}
                          : std::array<float, 4>{x, y, x + w, y + h};
        }
        if (place) break;
    }
    const render_core::RectF place_rect{(*place)[0], (*place)[1], (*place)[2] - (*place)[0], (*place)[3] - (*place)[1]};
    // Nothing of the deck shows outside the viewer: a sliding card is cut at its edge.
    const render_core::RectF clip{viewer[0], viewer[1], viewer[2], viewer[3]};

    struct Placed {
        const dashboard::DeckCard* card;
        float offset, opacity;
    };
    std::vector<Placed> shown;
    if (deck.flight) {
        // Mid-switch the flight says which cards show and where, in card order.
        for (const dashboard::FlightCard& at : dashboard::flight_visible(*deck.flight, t_ms)) {
            const auto card = std::find_if(deck.cards.begin(), deck.cards.end(),
                                           [&](const dashboard::DeckCard& c) { return c.card_id == at.card_id; });
            if (card == deck.cards.end()) continue;
            shown.push_back(Placed{&*card, std::round(at.offset * scale) / scale, at.opacity});
        }
    } else {
        // At rest the Dashboard's card is the live stage itself.
        for (const dashboard::DeckCard& card : deck.cards)
            if (dashboard::record_of(card.raster) != nullptr) shown.push_back(Placed{&card, 0.0f, 1.0f});
    }

    const auto px = [scale](float logical) { return static_cast<GLint>(std::lround(logical * scale)); };
    if (deck.flight) {
        // The pages' place shows the stage's tone wherever no card covers it mid-switch.
        const GLint x0 = std::clamp(px(place_rect.x), 0, static_cast<GLint>(target.width));
        const GLint x1 = std::clamp(px(place_rect.x + place_rect.width), x0, static_cast<GLint>(target.width));
        const GLint y0 = std::clamp(px(place_rect.y), 0, static_cast<GLint>(target.height));
        const GLint y1 = std::clamp(px(place_rect.y + place_rect.height), y0, static_cast<GLint>(target.height));
        glEnable(GL_SCISSOR_TEST);
        glScissor(x0, static_cast<GLint>(target.height) - y1, x1 - x0, y1 - y0);
        glClearColor(stage_tone[0], stage_tone[1], stage_tone[2], 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }

    quads_->clear();
    quads_->list().set_pixel_scale(scale);
    if (snapshot) snapshot->quads().clear();
    for (const Placed& placed : shown) {
        const auto [x, y, w, h] = placed.card->values;
        const render_core::RectF rect{x + placed.offset, y, w, h};
        if (dashboard::record_of(placed.card->raster)) {
            const DeckCardEntry* e = entry(placed.card->card_id);
            if (!e->binding || !e->drawn_generation) continue;  // not drawn yet: nothing to show
            // The card texture's first row is the page's bottom: read it upward. A clip keeps the
            // card's rounded corners where they are and cuts only what shows.
            quads_->push_image_uv(rect, deck.card_radius, *e->binding, placed.opacity, clip, 1.0f, -1.0f);
        } else if (snapshot && snapshot->binding()) {
            // The Dashboard's card is the snapshot itself, square.
            snapshot->quads().push_image_clipped(rect, 0.0f, *snapshot->binding(), placed.opacity, clip);
        }
    }
    if (snapshot) {
        snapshot->quads().upload(logical_w, logical_h, scale);
        snapshot->quads().draw();
    }
    quads_->upload(logical_w, logical_h, scale);
    quads_->draw();
}

}  // namespace velmar::dashboard_gfx
