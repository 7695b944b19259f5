/*
 * Draws retained records flat into a window through the stage's direct pass, either all panel
 * bodies of a published frame or single records under a caller's key. Each id or key has a cached
 * body holding its prepared layer and uniform buffer, so an unchanged record need not be encoded
 * again. A draw writes the uniform, prepares the layer against the stage's atlas and images, then
 * issues the opaque lanes and the main lists. Both ways of drawing share one cache, and each has
 * its own rule for dropping entries.
 */
#include "dashboard/dashboard_gfx/lib/panel_bodies.hpp"

#include <algorithm>
#include <chrono>
#include <vector>

#include <epoxy/gl.h>

#include "dashboard/dashboard_gfx/direct/direct_pass.hpp"
#include "dashboard/dashboard_gfx/direct/gl_objects.hpp"
#include "dashboard/dashboard_gfx/direct/ladder_atlas.hpp"
#include "dashboard/dashboard_gfx/direct/panel_direct.hpp"
#include "dashboard/dashboard_gfx/exec/published_frame.hpp"
#include "dashboard/dashboard_gfx/lib/no_glyphs.hpp"
#include "dashboard/dashboard_gfx/lib/stage_renderer.hpp"
#include "shell/ui_shell/perf.hpp"
#include "shell/ui_shell_gfx/gpu.hpp"

namespace velmar::dashboard_gfx {
namespace {

// Content px of the record onto the panel's rectangle in a window of width x height logical px.
Uni body_uni(const PanelEntry& panel, const Retained& record, float width, float height, float scale) {
    // Starts from the mapping of the whole window, scales it by panel size over content size and
    // moves the origin to the panel's corner. A record 800 px wide on a 400 px panel gets a factor
    // of 0.5.
    Uni uni = flat_uni(width, height, scale);
    const float content_width = std::max(record.content_width, 1.0f);
    const float sx = panel.width / content_width;
    // A record without a height takes the horizontal factor, which keeps its proportions and
    // avoids dividing by zero.
    const float sy = record.content_height > 0.0f ? panel.height / record.content_height : sx;
    uni.mvp[0] *= sx;
    uni.mvp[5] *= sy;
    // Window px to clip space, with y turned over because it grows downward in the window: x 300
    // of 1200 becomes -0.5, and y 150 of 600 becomes 0.5.
    uni.mvp[12] = -1.0f + 2.0f * panel.x / std::max(width, 1.0f);
    uni.mvp[13] = 1.0f - 2.0f * panel.y / std::max(height, 1.0f);
    uni.content[0] = content_width;
    uni.content[1] = std::max(record.content_height, 1.0f);
    return uni;
}

}  // namespace

// What is kept between draws for one panel id or key. The layer is given the id of this uniform
// buffer, so the two live and die together.
struct PanelBodies::Body {
    PanelDirect layer;
    UniBuffer uniform{"panel body uni"};
};

// Defaulted here, below `Body`, because destroying the cache's unique pointers needs the complete
// type.
PanelBodies::PanelBodies() = default;
PanelBodies::~PanelBodies() = default;

std::size_t PanelBodies::draw(const PublishedFrame& frame, StageRenderer& stage, float width, float height,
                              float scale) {
    pending_ = false;
    // Drops the bodies of panels that have left the frame or lost their record. It runs before the
    // early returns, so they go even when nothing is drawn. Entries made by the keyed draws go too
    // unless their key equals the id of a panel with a body.
    std::erase_if(bodies_, [&](const auto& entry) {
        return std::none_of(frame.panels.begin(), frame.panels.end(),
                            [&](const PanelEntry& panel) { return panel.id == entry.first && panel.body; });
    });
    if (!std::any_of(frame.panels.begin(), frame.panels.end(), [](const PanelEntry& panel) { return panel.body; }))
        return 0;
    StageAtlas glyphs(stage);
    // Records draw through the stage's one direct pass; a stage without its slot draws none.
    if (!glyphs.slot) return 0;
    const DirectPass& pass = *glyphs.slot->pass;
    DirectAtlas& atlas = glyphs.atlas;
    const AtlasPages& pages = glyphs.pages;
    EncodeParams params;
    params.scale = params.image_scale = scale;  // images at the device size, like the glyphs

    std::size_t drawn = 0;
    for (const PanelEntry& panel : frame.panels) {
        if (!panel.body) continue;
        std::unique_ptr<Body>& body = bodies_[panel.id];
        if (!body) body = std::make_unique<Body>();
        body->uniform.write(body_uni(panel, *panel.body, width, height, scale));
        body->layer.set_uniform(body->uniform.id());
        // Building a flat page's ops is timed and counted; a page that is unchanged costs nothing.
        const auto started = std::chrono::steady_clock::now();
        // Only a prepare that really encoded adds to the time and the build count; other outcomes
        // leave the statistics alone.
        if (body->layer.prepare(*panel.body, atlas, params, true, stage.images(), stage.image_misses(),
                                stage.image_generation()) == PrepareOutcome::kEncoded) {
            const std::chrono::nanoseconds took = std::chrono::steady_clock::now() - started;
            ui_shell::perf_span_accumulate("flat.ops.build (off-thread)", took);
            ++stage.flat_builds;
            stage.flat_build_ms += std::chrono::duration<float, std::milli>(took).count();
        }
        pass.draw_opaque_lanes(body->layer, pages);
        pass.draw_main(body->layer, pages, {});
        // One waiting layer is enough to leave the whole draw pending. Such a panel still counts
        // as drawn.
        pending_ = pending_ || body->layer.pending();
        ++drawn;
    }
    // The direct pass leaves depth testing and its biases on; the next draws of this target
    // expect neither.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    return drawn;
}

bool PanelBodies::draw_window_record(std::uint64_t key, const Retained& record, StageRenderer& stage, float width,
                                     float height, float scale) {
    // Every other key is dropped first, so a window showing one record at a time keeps just that
    // body, and a changed key starts with a fresh one.
    std::erase_if(bodies_, [key](const auto& entry) { return entry.first != key; });
    return draw_keyed_record(key, record, stage, width, height, scale);
}

// Ends a round of keyed draws: bodies not drawn since the last call are freed and a new round
// starts. Called with no keyed draw in between, it empties the cache, including bodies made by
// `draw`, which records no keys.
void PanelBodies::forget_others() {
    std::erase_if(bodies_, [this](const auto& entry) {
        return std::find(drawn_keys_.begin(), drawn_keys_.end(), entry.first) == drawn_keys_.end();
    });
    drawn_keys_.clear();
}

bool PanelBodies::draw_keyed_record(std::uint64_t key, const Retained& record, StageRenderer& stage, float width,
                                    float height, float scale, const std::function<void()>& between) {
    return draw_with(key, record, flat_uni(width, height, scale), stage, scale, between);
}

bool PanelBodies::draw_placed_record(std::uint64_t key, const Retained& record, const std::array<float, 4>& rect,
                                     StageRenderer& stage, float width, float height, float scale) {
    // Only a carrier for the rectangle (x, y, width, height in logical px); `body_uni` reads
    // nothing else of the entry.
    PanelEntry place;
    place.x = rect[0];
    place.y = rect[1];
    place.width = rect[2];
    place.height = rect[3];
    return draw_with(key, record, body_uni(place, record, width, height, scale), stage, scale);
}

// The common path of the keyed draws. It returns whether the layer still waits for something;
// false is also the answer when the stage has no direct slot, so it does not prove that the record
// was drawn.
bool PanelBodies::draw_with(std::uint64_t key, const Retained& record, const Uni& uni, StageRenderer& stage,
                            float scale, const std::function<void()>& between) {
    // Noted before the slot is tested, so a body already cached survives `forget_others` in a
    // round where the stage had no slot.
    drawn_keys_.push_back(key);
    StageAtlas glyphs(stage);
    if (!glyphs.slot) {
        // Without the direct pass the record's own lists cannot draw; what lies between them
        // (a layer's pictures, the chrome base's image) still does.
        if (between) between();
        return false;
    }
    const DirectPass& pass = *glyphs.slot->pass;
    DirectAtlas& atlas = glyphs.atlas;
    const AtlasPages& pages = glyphs.pages;
    EncodeParams params;
    params.scale = params.image_scale = scale;  // images at the device size, like the glyphs
    std::unique_ptr<Body>& body = bodies_[key];
    if (!body) body = std::make_unique<Body>();
    body->uniform.write(uni);
    body->layer.set_uniform(body->uniform.id());
    body->layer.prepare(record, atlas, params, true, stage.images(), stage.image_misses(), stage.image_generation());
    pass.draw_opaque_lanes(body->layer, pages);
    if (between) {
        // The main lists are split round the callback: the first pass leaves out the quads and the
        // second the rects, so what `between` draws lands over the rects and under the quads.
        pass.draw_main(body->layer, pages, {.skip_quads = true});
        between();
        pass.draw_main(body->layer, pages, {.skip_rects = true});
    } else {
        pass.draw_main(body->layer, pages, {});
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    return body->layer.pending();
}

}  // namespace velmar::dashboard_gfx
