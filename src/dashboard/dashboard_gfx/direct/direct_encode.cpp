/*
 * Walks a record's ops and glyphs in paint order and appends clipped, station-split quads. Each
 * quad takes the same last steps: its visible part comes from clip_box, emit drops it if nothing
 * is left, and push_split cuts the rest. Images and glyphs first ask the atlas for a raster; what
 * is not there yet goes into misses or waits, which tell the caller that a later encode can do
 * better. Glyphs follow one of two paths, exact device size and position or a scaled ladder rung,
 * and the exact path falls back to a rung while its raster is being made.
 */
#include "dashboard/dashboard_gfx/direct/direct_encode.hpp"
#include "dashboard/dashboard_gfx/diag/terminal_line.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>

#include "base/env.hpp"
#include "paint/render_core/glyph_ladder.hpp"

namespace velmar::dashboard_gfx {
namespace {

QuadInstance solid(const Box& box, const Box& clip, std::uint32_t colour, const float radii[4]) {
    QuadInstance quad;
    quad.bx = box;
    quad.vis = clip_box(box, clip);
    quad.colour = colour;
    quad.kind = kQuadSolid;
    std::copy(radii, radii + 4, quad.radii);
    return quad;
}

bool visible(const QuadInstance& quad) { return quad.vis.w > 0.0f && quad.vis.h > 0.0f; }

// The test is needed because push_split appends an instance with an empty visible part as it
// stands.
void emit(std::vector<QuadInstance>& out, const QuadInstance& quad, float station_width) {
    if (visible(quad)) push_split(out, quad, station_width);
}

// The rect snapped to device pixels, inset by its snapped border on every side.
struct Inset {
    Box inner;
    float border = 0.0f;
};
// Edges are snapped rather than the width, and the border is at least one device pixel. At scale
// 2, x 10.3 and width 20 give edges 10.5 and 30.5; a border of 0.2 rounds to 0 device px, is
// raised to 1 and becomes 0.5, so the inner box runs from 11 to 30. The border is returned because
// the inner radii need the snapped value.
Inset border_inner_rect(const Box& rect, float border, float scale) {
    Box snapped = rect;
    if (scale > 0.0f) {
        const float left = std::round(rect.x * scale) / scale, top = std::round(rect.y * scale) / scale;
        const float right = std::round((rect.x + rect.w) * scale) / scale;
        const float bottom = std::round((rect.y + rect.h) * scale) / scale;
        snapped = {left, top, right - left, bottom - top};
        border = std::max(std::round(border * scale), 1.0f) / scale;
    }
    // A border thicker than half the rect leaves an empty inner box, and emit then drops the fill.
    return {{snapped.x + border, snapped.y + border, std::max(snapped.w - 2 * border, 0.0f),
             std::max(snapped.h - 2 * border, 0.0f)},
            border};
}

void encode_rect_op(const DirectOp& op, float image_scale, std::vector<QuadInstance>& out, float station_width) {
    if (op.tag == OpTag::kRoundedRect) {
        emit(out, solid(op.rect, op.clip, pack_argb(op.r, op.g, op.b, op.alpha), op.radii), station_width);
        return;
    }
    if (op.tag != OpTag::kBorderedRect) return;
    const Inset inset = border_inner_rect(op.rect, op.border_width, image_scale);
    // The border quad covers the whole rect, not a ring; the fill has to be appended after it to
    // lie on top.
    emit(out, solid(op.rect, op.clip, pack_argb(op.border_r, op.border_g, op.border_b, op.border_alpha), op.radii),
         station_width);
    float inner_radii[4];
    // Taking the border off the radius keeps both curves concentric: radius 8 with a border of 1
    // gives 7.
    for (int corner = 0; corner < 4; ++corner) inner_radii[corner] = std::max(op.radii[corner] - inset.border, 0.0f);
    emit(out, solid(inset.inner, op.clip, pack_argb(op.r, op.g, op.b, op.alpha), inner_radii), station_width);
}

void encode_image_op(const DirectOp& op, float image_scale, DirectAtlas& atlas, const ImageMap& images,
                     std::vector<ImageMiss>& misses, std::vector<QuadInstance>& out, float station_width) {
    // The size comes from the width alone and is rounded to a ladder size, so small changes of
    // scale can share one decoded image. The same size goes into the miss, so an image decoded for
    // that miss is found by this lookup next time.
    const auto size = static_cast<std::uint32_t>(std::round(render_core::glyph_rung_size_for(image_scale * op.rect.w)));
    const auto decoded = images.find(ImageKey{op.image_id, size});
    // The atlas is asked even without decoded pixels, since it may hold the image from an earlier
    // encode.
    const auto place = atlas.lookup_image(op.image_id, size, decoded == images.end() ? nullptr : &decoded->second);
    if (!place || place->w == 0) {
        // Nothing is drawn in the image's place, and an image used twice is reported twice.
        misses.push_back({op.image_id, size});
        return;
    }
    const float radii[4] = {op.corner_radius, op.corner_radius, op.corner_radius, op.corner_radius};
    QuadInstance quad = solid(op.rect, op.clip, pack_argb(255, 255, 255, op.opacity), radii);
    quad.uv[0] = place->x, quad.uv[1] = place->y, quad.uv[2] = place->w, quad.uv[3] = place->h;
    quad.kind = kQuadColour;
    emit(out, quad, station_width);
}

// A rung's raster scaled to the glyph's size, placed from its pen in content px.
std::optional<QuadInstance> rung_quad(const GlyphOp& glyph, const AtlasHit& hit) {
    // An empty raster, such as a space has, needs no quad.
    if (hit.rect.w == 0 || hit.rect.h == 0) return std::nullopt;
    // Factor from raster texels to content px: a size 12 glyph drawn from a raster of size 16 has
    // k = 0.75, so 8 texels become 6 px.
    const float k = glyph.size * glyph.size_factor / std::max(hit.raster_size, 0.001f);
    const float pen_x = glyph.pen_x + glyph.x_offset * glyph.size;
    const float pen_y = glyph.pen_y + (glyph.y_offset + glyph.baseline_shift) * glyph.size;
    QuadInstance quad;
    // bearing_y counts upwards from the pen while y grows downwards, hence the subtraction.
    quad.bx = {pen_x + hit.bearing_x * k, pen_y - hit.bearing_y * k, hit.rect.w * k, hit.rect.h * k};
    // Page 0 becomes kQuadMask and page 1 kQuadColour.
    quad.kind = hit.page + 1;
    quad.uv[0] = hit.rect.x, quad.uv[1] = hit.rect.y, quad.uv[2] = hit.rect.w, quad.uv[3] = hit.rect.h;
    return quad;
}

// Positions are worked out in device px with the origin included, because the quarter-pixel bin
// depends on where the glyph falls on the screen; the origin is taken off again once the raster is
// found.
std::optional<QuadInstance> exact_glyph(const GlyphOp& glyph, const EncodeParams& params, DirectAtlas& atlas,
                                        GlyphWaits& waits) {
    const float s = params.scale;
    const float ssz = s * glyph.size;
    const float x = std::fma(glyph.x_offset, ssz, (params.origin_x + glyph.pen_x) * s);
    // Truncation makes y whole, so y_bin comes out as 0 and glyphs differ only in their horizontal
    // bin.
    const float y = std::trunc(std::fma(glyph.y_offset, ssz, (params.origin_y + glyph.pen_y) * s));
    ExactKey key = exact_key(glyph, ssz * glyph.size_factor, x, y);
    const AtlasHit hit = atlas.lookup_exact(key);
    // waits stays untouched: a failed raster does not ask for another encode.
    if (hit.kind == AtlasHit::Kind::kFailed) return std::nullopt;
    if (hit.kind == AtlasHit::Kind::kFound) {
        if (hit.rect.w == 0 || hit.rect.h == 0) return std::nullopt;
        // The origin is removed in whole device px, which keeps the quad on the pixel grid. With
        // scale 2, origin 100.3 and pen 10, x is 220.6: key.x is 220 with bin 2, ox is 201, and
        // the box starts at (220 - 201 + bearing_x) / 2.
        const auto ox = static_cast<std::int32_t>(std::round(s * params.origin_x));
        const auto oy = static_cast<std::int32_t>(std::round(s * params.origin_y));
        // The baseline shift is not part of the key; it moves the finished quad by whole device
        // px.
        const auto shift = static_cast<std::int32_t>(std::round(ssz * glyph.baseline_shift));
        QuadInstance quad;
        quad.bx = {static_cast<float>(key.x - ox + hit.bearing_x) / s,
                   static_cast<float>(key.y - hit.bearing_y - oy + shift) / s, hit.rect.w / s, hit.rect.h / s};
        // Adding kQuadExact sets bit 2 on top of the page's kind, giving 5 or 6.
        quad.kind = hit.page + 1 + kQuadExact;
        quad.uv[0] = hit.rect.x, quad.uv[1] = hit.rect.y, quad.uv[2] = hit.rect.w, quad.uv[3] = hit.rect.h;
        return quad;
    }
    // Being rastered: warm the other horizontal bins (text that scrolls by a fraction needs
    // them next) and draw a rung's raster meanwhile.
    if (bin_warm_enabled()) {
        // Saved first because the loop overwrites key.x_bin; lookup_exact has already asked for
        // this bin.
        const std::uint8_t own = key.x_bin;
        for (std::uint8_t bin = 0; bin < 4; ++bin) {
            if (bin == own) continue;
            key.x_bin = bin;
            atlas.submit(key);
        }
    }
    // Set even when a rung stands in below, as the exact raster is still to come.
    waits.pending = true;
    const AtlasHit fallback = atlas.lookup_rung(glyph, render_core::glyph_ladder_rung(ssz * glyph.size_factor));
    if (fallback.kind == AtlasHit::Kind::kMissing) waits.left_out = true;
    if (fallback.kind != AtlasHit::Kind::kFound) return std::nullopt;
    return rung_quad(glyph, fallback);
}

// Widens the clip to whole device pixels, so an exact glyph is not cut in the middle of one. At
// scale 2, edges 3.3 and 10.2 become 3 and 10.5.
Box snapped_outward(const Box& clip, float s) {
    const float left = std::floor(s * clip.x) / s, top = std::floor(s * clip.y) / s;
    const float right = std::ceil(s * (clip.x + clip.w)) / s, bottom = std::ceil(s * (clip.y + clip.h)) / s;
    return {left, top, right - left, bottom - top};
}

}  // namespace

ExactKey exact_key(const GlyphOp& glyph, float raster_size, float x, float y) {
    auto split = [](float value, std::int32_t& whole, std::uint8_t& bin) {
        // Widened to double so that adding the half does not round away at large coordinates.
        const auto quarters = static_cast<std::int64_t>(std::floor(static_cast<double>(value) * 4.0 + 0.5));
        // Integer division truncates towards zero, so negative values need their own floor to keep
        // the bin within 0..3. For -0.3, quarters is -1, the whole part -1 and the bin 3, which is
        // -0.25; 10.4 gives 42 quarters, so 10 and bin 2.
        const std::int64_t floor_whole = quarters >= 0 ? quarters / 4 : -((-quarters + 3) / 4);
        whole = static_cast<std::int32_t>(floor_whole);
        bin = static_cast<std::uint8_t>(quarters - floor_whole * 4);
    };
    ExactKey key;
    // Only the address is stored, so the glyph must outlive the key.
    key.glyph = &glyph;
    key.raster_size = raster_size;
    split(x, key.x, key.x_bin);
    split(y, key.y, key.y_bin);
    return key;
}

Box clip_box(const Box& box, const Box& clip) {
    // fmax and fmin return the other operand when one is NaN, which is what lets a NaN clip edge
    // drop out.
    const float left = std::fmax(box.x, clip.x), top = std::fmax(box.y, clip.y);
    const float right = std::fmin(box.x + box.w, clip.x + clip.w);
    const float bottom = std::fmin(box.y + box.h, clip.y + clip.h);
    return {left, top, std::max(right - left, 0.0f), std::max(bottom - top, 0.0f)};
}

std::uint32_t pack_argb(std::uint8_t r, std::uint8_t g, std::uint8_t b, float alpha) {
    const auto a = static_cast<std::uint32_t>(std::round(std::clamp(alpha, 0.0f, 1.0f) * 255.0f));
    return a << 24 | std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b;
}

// Pieces differ only in vis; bx, uv and radii stay those of the whole. With width 100, a visible
// part from 50 to 250 becomes 50-100, 100-200 and 200-250.
void push_split(std::vector<QuadInstance>& out, const QuadInstance& instance, float station_width) {
    const float width = station_width;
    if (width <= 0.0f || instance.vis.w <= 0.0f) {
        out.push_back(instance);
        return;
    }
    // The first boundary strictly right of the left edge: a part that starts at 100 gets 200, so
    // no empty piece is cut off.
    float station = std::floor(instance.vis.x / width) + 1.0f;
    float boundary = width * station;
    // A boundary within a hundredth of the right edge is not cut: a part ending at 200.005 stays
    // whole at 200.
    const float end = instance.vis.x + instance.vis.w - 0.01f;
    if (boundary >= end) {
        out.push_back(instance);
        return;
    }
    float start = instance.vis.x;
    while (end > boundary) {
        // Slivers under a hundredth of a pixel join the next piece.
        if (boundary - start > 0.01f) {
            QuadInstance piece = instance;
            piece.vis.x = start;
            piece.vis.w = boundary - start;
            out.push_back(piece);
            start = boundary;
        }
        station += 1.0f;
        // Multiplied out anew each time, so rounding errors do not add up along a wide instance.
        boundary = width * station;
    }
    QuadInstance last = instance;
    last.vis.x = start;
    // Measured to the true right edge, not to the shortened end, so the pieces cover the whole
    // visible part.
    last.vis.w = instance.vis.x + instance.vis.w - start;
    out.push_back(last);
}

std::size_t grown_buffer_bytes(std::size_t bytes) noexcept {
    if (bytes < 2) return 1024;
    // 1500 gives 2048 and 5000 gives 8192, while an exact power such as 4096 stays. The next power
    // of two must fit in size_t.
    return std::max<std::size_t>(std::bit_ceil(bytes), 1024);
}

bool bin_warm_enabled() {
    static const bool enabled = [] {
        if (!env::get("DASH_NO_BIN_WARM")) return true;
        terminal_line("[render] DASH_NO_BIN_WARM: an identity miss pre-warms no sibling bins (diagnostic build)");
        return false;
    }();
    return enabled;
}

void encode_direct_ops(const OpLists& lists, const EncodeParams& params, DirectAtlas& atlas, const ImageMap& images,
                       std::vector<ImageMiss>& misses, GlyphWaits& waits, std::vector<QuadInstance>& out,
                       float station_width) {
    // Keeps the scale above zero for the divisions in border_inner_rect.
    const float image_scale = std::max(params.image_scale, 0.001f);
    for (const DirectOp& op : lists.ops) {
        if (op.tag == OpTag::kImage)
            encode_image_op(op, image_scale, atlas, images, misses, out, station_width);
        else
            encode_rect_op(op, image_scale, out, station_width);
    }
    for (const GlyphOp& glyph : lists.glyphs) {
        std::optional<QuadInstance> quad;
        Box clip = glyph.clip;
        if (params.exact) {
            quad = exact_glyph(glyph, params, atlas, waits);
            // The exact path places quads on device pixels, so its clip is widened to match; the
            // rung path keeps the clip as given.
            clip = snapped_outward(glyph.clip, params.scale);
        } else {
            const int rung = render_core::glyph_ladder_rung(image_scale * glyph.size * glyph.size_factor);
            const AtlasHit hit = atlas.lookup_rung(glyph, rung);
            // A failed rung sets neither flag and is skipped by the next line.
            if (hit.kind == AtlasHit::Kind::kMissing) waits.pending = waits.left_out = true;
            if (hit.kind != AtlasHit::Kind::kFound) continue;
            // Another rung standing in: draw it, and encode again once the right one lands.
            if (hit.raster_size != render_core::glyph_rung_size(rung)) waits.pending = true;
            quad = rung_quad(glyph, hit);
        }
        if (!quad) continue;
        quad->vis = clip_box(quad->bx, clip);
        quad->colour = glyph.colour;
        emit(out, *quad, station_width);
    }
    // Appended after the glyphs so that they lie over the text.
    for (const DirectOp& op : lists.late_ops)
        if (op.tag == OpTag::kRoundedRect) encode_rect_op(op, image_scale, out, station_width);
}

}  // namespace velmar::dashboard_gfx
