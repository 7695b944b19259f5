#pragma once
// One direct layer of a panel on the cylinder: the GPU side of its retained record (rect
// vertices as they are, ops and glyphs encoded as quad instances) and the keys it was made
// under. Prepared once a frame before the panel is drawn; steady frames compare a few keys and
// upload nothing. The direct pass draws it.
//
//   switch (layer.prepare(record, atlas, params, rebuild_allowed, images, misses)) { ... }
//   pass.draw_opaque_lanes(layer, pages); pass.draw_main(layer, pages, {});
#include <cstdint>
#include <optional>
#include <vector>

#include "dashboard/dashboard_gfx/direct/direct_encode.hpp"
#include "dashboard/dashboard_gfx/direct/gl_objects.hpp"

namespace velmar::dashboard {
struct Retained;
}  // namespace velmar::dashboard

namespace velmar::dashboard_gfx {

using dashboard::Retained;

enum class PrepareOutcome : std::uint8_t { kUnchanged = 0, kEncoded = 1, kDeferred = 2 };

class PanelDirect {
public:
    // Needs the GL context current. `rebuild_allowed` is the caller's per-frame rebuild budget:
    // without it a rung change is deferred, the last encoding drawn meanwhile
    // (its rungs kept warm); a new record never waits. An encode that missed
    // images is made again once `image_generation` (the stage's image table's) has moved on.
    PrepareOutcome prepare(const Retained& record, DirectAtlas& atlas, const EncodeParams& params,
                           bool rebuild_allowed, const ImageMap& images, std::vector<ImageMiss>& misses,
                           std::uint64_t image_generation = 0);

    // The panel's uniform buffer, owned by whoever poses the panel.
    void set_uniform(std::uint32_t buffer) { uniform_ = buffer; }
    std::uint32_t uniform() const noexcept { return uniform_; }

    const GlBuffer& rect_buffer() const noexcept { return rects_; }
    const GlBuffer& quad_buffer() const noexcept { return quad_buffer_; }
    const std::vector<std::uint32_t>& lane_ends() const noexcept { return lane_ends_; }
    const std::vector<QuadInstance>& quads() const noexcept { return quads_; }
    std::uint32_t over_count() const noexcept { return over_count_; }
    std::uint32_t opaque_count() const noexcept { return opaque_count_; }
    std::uint32_t quad_count() const noexcept { return quad_count_; }
    bool direct() const noexcept { return direct_; }
    // The generation of the record the layer draws now.
    std::uint64_t generation() const noexcept { return encoded_generation_; }
    bool pending() const noexcept { return pending_; }
    std::uint64_t upload_count() const noexcept { return uploads_; }

private:
    PrepareOutcome encode(const Retained& record, DirectAtlas& atlas, const EncodeParams& params,
                          std::vector<std::uint32_t> rungs, std::uint32_t scale_key, const ImageMap& images,
                          std::vector<ImageMiss>& misses, std::uint64_t image_generation);

    std::optional<std::uint64_t> rect_generation_;
    struct WarmKey {
        float scale = 0.0f;
        std::uint64_t generation = 0;
    };
    std::optional<WarmKey> warm_;
    std::vector<std::uint32_t> lane_ends_;
    std::vector<QuadInstance> quads_;
    std::optional<std::vector<std::uint32_t>> rungs_;  // none before the first encode
    std::uint64_t encoded_generation_ = 0;
    std::uint64_t encoded_atlas_ = 0;
    std::uint32_t scale_key_ = 0;
    std::uint64_t landed_ = 0;
    std::uint64_t image_generation_ = 0;  // of the image table the last encode looked into
    bool misses_grew_ = false;            // the last encode missed an image
    std::uint32_t uniform_ = 0;
    GlBuffer rects_, quad_buffer_;
    std::vector<std::uint8_t> scratch_;
    std::uint32_t over_count_ = 0, opaque_count_ = 0, quad_count_ = 0;
    bool direct_ = false;
    bool pending_ = false;
    std::uint64_t uploads_ = 0;
};

}  // namespace velmar::dashboard_gfx
