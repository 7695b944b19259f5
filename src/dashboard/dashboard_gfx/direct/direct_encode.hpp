#pragma once
// Turns a retained record's ops and glyphs into quad instances for the direct pass: clipped,
// split at the panel's stations (so no instance straddles a chord of the cylinder) and looked up
// in the glyph atlases. The atlas side is an interface, the glyph ladder in the renderer and a
// fake in tests; nothing here touches the GPU.
//
//   std::vector<QuadInstance> quads;  // cleared, not freed, between encodes
//   encode_direct_ops({rec.ops, rec.glyphs, rec.late_ops}, params, atlas, images, misses,
//                     waits, quads, station_width);
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "dashboard/dashboard/records/direct_records.hpp"
#include "paint/render_core/image_cache.hpp"

namespace velmar::dashboard_gfx {

using dashboard::Box;
using dashboard::DirectOp;
using dashboard::GlyphOp;
using dashboard::OpTag;
using dashboard::RectVertex;

// Base kinds in bits 0-1; bit 2 samples the atlas at level 0 (glyphs drawn at their exact size).
inline constexpr std::uint32_t kQuadSolid = 0;
inline constexpr std::uint32_t kQuadMask = 1;
inline constexpr std::uint32_t kQuadColour = 2;
inline constexpr std::uint32_t kQuadExact = 4;

struct QuadInstance {
    Box bx;   // the whole box, content px
    Box vis;  // the part left after clipping and station splitting
    std::uint16_t uv[4] = {0, 0, 0, 0};  // atlas texel rect
    std::uint32_t colour = 0;             // ARGB, sRGB channels
    std::uint32_t kind = kQuadSolid;
    float radii[4] = {0, 0, 0, 0};
    bool operator==(const QuadInstance&) const = default;
};
static_assert(sizeof(QuadInstance) == 64, "the direct quad shader reads 64-byte instances");

struct EncodeParams {
    bool exact = true;  // glyphs at their device size and pixel position; false: at ladder rungs
    float origin_x = 0.0f, origin_y = 0.0f;
    float scale = 1.0f;  // device px per content px
    bool warm = false;
    float warm_offset_x = 0.0f, warm_offset_y = 0.0f, warm_scale = 1.0f;
    float image_scale = 1.0f;
};

struct AtlasRect {
    std::uint16_t x = 0, y = 0, w = 0, h = 0;
};

struct AtlasHit {
    enum class Kind : std::uint8_t { kFound, kMissing, kFailed };
    Kind kind = Kind::kMissing;
    std::uint32_t page = 0;  // 0 mask, 1 colour
    AtlasRect rect;
    std::int16_t bearing_x = 0, bearing_y = 0;  // left and top of the raster from the pen
    float raster_size = 0.0f;                   // of the rung found
};

// A glyph at its exact device size and position: the integer pen and quarter-pixel bins.
struct ExactKey {
    const GlyphOp* glyph = nullptr;
    float raster_size = 0.0f;
    std::int32_t x = 0, y = 0;
    std::uint8_t x_bin = 0, y_bin = 0;
};
// Rounds x and y to the nearest quarter pixel and splits them into integer and bin.
ExactKey exact_key(const GlyphOp& glyph, float raster_size, float x, float y);

struct ImageBlob {
    std::vector<std::uint8_t> pixels;  // side x side RGBA
    std::uint32_t side = 0;
};
// An image at one pixel size: the key of the stage's decoded images and of a miss.
using ImageKey = render_core::ImageRequest;
using ImageMap = std::unordered_map<ImageKey, ImageBlob, render_core::ImageRequestHash>;

class DirectAtlas {
public:
    virtual ~DirectAtlas() = default;
    // Asks for the raster itself when it is missing.
    virtual AtlasHit lookup_exact(const ExactKey& key) = 0;
    // Warms a raster that is not drawn yet.
    virtual void submit(const ExactKey& key) = 0;
    // Also warms the rung above; a missing rung is requested and a larger one stands in.
    virtual AtlasHit lookup_rung(const GlyphOp& glyph, int rung) = 0;
    // The image's place in the colour page, uploading `decoded` first when it is not there.
    virtual std::optional<AtlasRect> lookup_image(std::uint64_t id, std::uint32_t size, const ImageBlob* decoded) = 0;
    virtual void note_rung(float size) = 0;
    // Moves when earlier atlas places become invalid.
    virtual std::uint64_t atlas_generation() const = 0;
    // Moves when new rasters have landed.
    virtual std::uint64_t landed() const = 0;
    // Waits, within the frame's patience, for the rasters asked for and not drawn yet; true when
    // any landed meanwhile (an encode made again then finds them). One without patience: false.
    virtual bool await_glyphs() { return false; }
};

using ImageMiss = ImageKey;

// What an encode's glyphs still wait for: `pending` when one is being rastered or was drawn from
// another rung (the encode is made again once they land); `left_out` when such a glyph had no
// raster to stand in for it and is not drawn at all.
struct GlyphWaits {
    bool pending = false;
    bool left_out = false;
};

struct OpLists {
    std::span<const DirectOp> ops;
    std::span<const GlyphOp> glyphs;
    std::span<const DirectOp> late_ops;
};

// Appends instances in the order ops, glyphs, late ops (rounded rects only). Notes in `waits`
// the glyphs still being rastered or drawn from another rung; appends image misses.
void encode_direct_ops(const OpLists& lists, const EncodeParams& params, DirectAtlas& atlas, const ImageMap& images,
                       std::vector<ImageMiss>& misses, GlyphWaits& waits, std::vector<QuadInstance>& out,
                       float station_width);

// Appends the instance cut at every multiple of the station width its visible part crosses;
// a width of 0 or less appends it whole.
void push_split(std::vector<QuadInstance>& out, const QuadInstance& instance, float station_width);

// The visible part of a box inside a clip; a NaN clip edge keeps the box's.
Box clip_box(const Box& box, const Box& clip);

// Packs sRGB channels and an alpha (clamped to 0..1) as ARGB.
std::uint32_t pack_argb(std::uint8_t r, std::uint8_t g, std::uint8_t b, float alpha);

// The buffer size for data of `bytes`: 1024 below that, else the next power of two.
std::size_t grown_buffer_bytes(std::size_t bytes) noexcept;

// False when DASH_NO_BIN_WARM is present (any value): a missed exact glyph then warms no
// sibling bins. Read once; the notice goes to standard error then.
bool bin_warm_enabled();

}  // namespace velmar::dashboard_gfx
