#pragma once
// CPU side of the batched 2D renderers: the vertex records, the quad list with its texture
// batches and clipping, and the buffer growth rule. Nothing here needs a GL context.
#include <array>
#include <cstdint>
#include <vector>

namespace velmar::render_core {

struct RectF {
    float x = 0, y = 0, width = 0, height = 0;
};
using Radii = std::array<float, 4>;   // top-left, top-right, bottom-right, bottom-left
using Colour = std::array<float, 4>;  // linear RGBA

struct QuadVertex {
    float position[2];
    float uv[2];
    float colour[4];
    float centre[2];
    float half_extents[2];
    float radii[4];
};
static_assert(sizeof(QuadVertex) == 64, "the quad shader reads 64-byte vertices");

struct RectVertex {
    float position[2];
    float local[2];
    float size[2];
    float radii[4];
    float colour[4];
};
static_assert(sizeof(RectVertex) == 56, "the rect shader reads 56-byte vertices");

struct QuadBatch {
    bool textured = false;
    std::uint32_t texture = 0;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
};

// Which way the quad shader grows a vertex along one axis, by a physical pixel: outward (-1, 1)
// on a side of the quad's own rect, 0 on a side a clip cut inside it (and on a rect of no extent).
float quad_bleed_side(float position, float centre, float half_extent) noexcept;

// The vertex capacity a buffer grows to for n vertices: 1 below 2, else the next power of two.
std::uint32_t grown_capacity(std::uint32_t capacity, std::uint32_t vertices) noexcept;

class QuadList {
public:
    void push(RectF rect, Radii radii, Colour colour, bool textured, std::uint32_t texture);
    // A white textured quad with alpha = opacity, cut to the clip; nothing when the cut is empty.
    void push_image_clipped(RectF rect, float radius, std::uint32_t texture, float opacity, RectF clip);
    // The same for a texture whose image fills only uv 0..u by 0..v; true when the clip left nothing.
    // A negative extent takes the image from the far edge inward (uv 1 down to 1 + v): a render
    // target's rows are stored bottom first and read upward.
    bool push_image_uv(RectF rect, float radius, std::uint32_t texture, float opacity, RectF clip, float used_u, float used_v);
    // The display scale the list is drawn at, for images whose uv does not run 0..1 over their
    // rect: the shader grows every quad by a physical pixel and moves its uv as if it did, so
    // such an image would slide by up to a pixel. With a scale their corner uvs move the other
    // way first; 0 (the default) leaves them as given.
    void set_pixel_scale(float scale) noexcept { pixel_scale_ = scale; }
    // A square-cornered textured quad over a part of its texture (glyphs from an atlas).
    void push_uv(RectF rect, RectF uv, Colour colour, std::uint32_t texture);
    void clear() {
        vertices_.clear();
        batches_.clear();
    }
    const std::vector<QuadVertex>& vertices() const { return vertices_; }
    const std::vector<QuadBatch>& batches() const { return batches_; }

private:
    void extend_batch(bool textured, std::uint32_t texture, std::size_t before);
    bool push_cut(RectF rect, RectF uv, float radius, std::uint32_t texture, float opacity, RectF clip);
    std::vector<QuadVertex> vertices_;
    std::vector<QuadBatch> batches_;
    float pixel_scale_ = 0.0f;
};

// Six vertices of a solid rect, as the painter makes them.
void push_rect(std::vector<RectVertex>& out, RectF rect, Radii radii, Colour colour);

}  // namespace velmar::render_core
