/*
 * Keeps one layer's GPU buffers in step with its record while doing as little work as the keys
 * allow. prepare uploads rects when the record generation changes, marks the live rungs, submits
 * glyphs for the warm scale, and then decides between keeping, deferring and remaking the quads.
 * encode stores the new keys, runs the op encoder into quads_ and uploads the result. The keys it
 * leaves behind are what the next prepare compares against.
 */
#include "dashboard/dashboard_gfx/direct/panel_direct.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "dashboard/dashboard_gfx/exec/published_frame.hpp"
#include "paint/render_core/glyph_ladder.hpp"

namespace velmar::dashboard_gfx {

PrepareOutcome PanelDirect::prepare(const Retained& record, DirectAtlas& atlas, const EncodeParams& params,
                                    bool rebuild_allowed, const ImageMap& images, std::vector<ImageMiss>& misses,
                                    std::uint64_t image_generation) {
    direct_ = true;
    if (rect_generation_ != record.generation) {
        rect_generation_ = record.generation;
        opaque_count_ = static_cast<std::uint32_t>(record.opaque_rects.size());
        over_count_ = static_cast<std::uint32_t>(record.over_rects.size());
        lane_ends_ = record.lane_ends;
        // With no rects at all the upload is skipped and the buffer keeps its old bytes; the two
        // counts, already set to zero, show that none of them belong to this record.
        if (opaque_count_ != 0 || over_count_ != 0) {
            // Opaque interiors first, the over rects after them, in one buffer.
            const auto opaque = as_bytes(std::span<const RectVertex>(record.opaque_rects));
            const auto over = as_bytes(std::span<const RectVertex>(record.over_rects));
            scratch_.assign(opaque.begin(), opaque.end());
            scratch_.insert(scratch_.end(), over.begin(), over.end());
            rects_.upload_growing(scratch_, "direct rects vb");
            ++uploads_;
        }
    }
    const std::uint64_t atlas_generation = atlas.atlas_generation();
    std::vector<std::uint32_t> rungs;
    std::uint32_t scale_key = 0;
    // Exact mode is keyed by the bits of its scale and has no rungs: a scale of 1.0 gives
    // 0x3f800000. Rung mode leaves the key at 0, which is how the checks below tell the two apart.
    if (params.exact) {
        scale_key = std::bit_cast<std::uint32_t>(params.scale);
    } else {
        rungs.reserve(record.rung_sizes.size());
        for (float size : record.rung_sizes)
            rungs.push_back(static_cast<std::uint32_t>(render_core::glyph_ladder_rung(size * params.image_scale)));
    }
    // Done on every prepare, ahead of the early returns, so a layer that uploads nothing still
    // marks its rungs as live.
    for (std::uint32_t rung : rungs) atlas.note_rung(render_core::glyph_rung_size(static_cast<int>(rung)));

    // Runs once per pair of warm scale and record generation; while both stay the same, later
    // frames submit nothing more. A change of the warm offsets alone does not start it again.
    if (params.warm && (!warm_ || warm_->scale != params.warm_scale || warm_->generation != record.generation)) {
        warm_ = WarmKey{params.warm_scale, record.generation};
        const float s = params.warm_scale;
        for (const GlyphOp& glyph : record.glyphs) {
            const float ssz = glyph.size * s;
            const float x = std::fma(glyph.x_offset, ssz, (glyph.pen_x + params.warm_offset_x) * s);
            const float y = std::trunc(std::fma(glyph.y_offset, ssz, (glyph.pen_y + params.warm_offset_y) * s));
            atlas.submit(exact_key(glyph, ssz * glyph.size_factor, x, y));
        }
    }

    // The finer checks apply only to the same record and atlas generation. A change in either
    // skips this block and encodes at once, whatever the budget.
    if (rungs_ && encoded_generation_ == record.generation && encoded_atlas_ == atlas_generation) {
        // Keeps the rungs drawn now warm while their change waits for a frame with budget.
        auto defer = [&] {
            for (std::uint32_t rung : *rungs_) atlas.note_rung(render_core::glyph_rung_size(static_cast<int>(rung)));
            return PrepareOutcome::kDeferred;
        };
        if (scale_key_ == scale_key && rungs_->size() == rungs.size()) {
            // Glyphs landed while the encode waited for them, or images it missed came since.
            const bool retry = (atlas.landed() != landed_ && pending_) ||
                               (misses_grew_ && image_generation_ != image_generation);
            const bool same = *rungs_ == rungs;
            if (same && !retry) return PrepareOutcome::kUnchanged;
            // Only a rung encoding is ever deferred, retries included. Exact mode, or a switch
            // between the two modes, goes on to encode even without budget.
            if (!rebuild_allowed && scale_key == 0) return defer();
        } else if (!rebuild_allowed && scale_key_ == 0 && scale_key == 0) {
            return defer();
        }
    }
    return encode(record, atlas, params, std::move(rungs), scale_key, images, misses, image_generation);
}

PrepareOutcome PanelDirect::encode(const Retained& record, DirectAtlas& atlas, const EncodeParams& params,
                                   std::vector<std::uint32_t> rungs, std::uint32_t scale_key, const ImageMap& images,
                                   std::vector<ImageMiss>& misses, std::uint64_t image_generation) {
    rungs_ = std::move(rungs);
    encoded_generation_ = record.generation;
    scale_key_ = scale_key;
    const float station_width = std::max(record.content_width / 48.0f, 1.0f);
    const std::size_t misses_before = misses.size();
    GlyphWaits waits;
    // Starts from scratch because it can run twice: misses is cut back to what the caller passed
    // in, so 3 earlier entries stay and the first run's own are not reported double. The landed
    // count is read before encoding, so a glyph that lands midway still differs from landed_ at
    // the next prepare and, if the encode was left pending, triggers a retry.
    const auto run = [&] {
        encoded_atlas_ = atlas.atlas_generation();
        landed_ = atlas.landed();
        quads_.clear();
        misses.resize(misses_before);
        waits = {};
        encode_direct_ops({record.ops, record.glyphs, record.late_ops}, params, atlas, images, misses, waits, quads_,
                          station_width);
    };
    run();
    // Text left out while its glyphs are rastered is worth a short wait: drawn without it, the
    // whole frame would be drawn again once they land.
    if (waits.left_out && atlas.await_glyphs()) run();
    misses_grew_ = misses.size() > misses_before;
    image_generation_ = image_generation;
    pending_ = waits.pending;
    quad_count_ = static_cast<std::uint32_t>(quads_.size());
    if (quad_count_ > 0) {
        quad_buffer_.upload_growing(as_bytes(std::span<const QuadInstance>(quads_)), "direct quads vb");
        ++uploads_;
    }
    return PrepareOutcome::kEncoded;
}

}  // namespace velmar::dashboard_gfx
