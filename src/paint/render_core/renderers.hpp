#pragma once
// The two batched 2D renderers over the process's GL context: `Rects` draws solid rects (square
// and crisp, or rounded with a one-pixel anti-aliased edge) in one call; `Quads` draws rounded,
// optionally textured quads in batches that share a texture. A frame fills them (push), uploads,
// then draws into the bound target; both are made and used with the context current.
#include <cstdint>
#include <cstring>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "paint/render_core/geometry.hpp"

namespace velmar::render_core {

struct RenderError {
    std::string message;
};

// A GL texture shared by its users; deleted when the last one lets go.
class Texture {
public:
    explicit Texture(std::uint32_t id, std::uint32_t width, std::uint32_t height, bool owned = true)
        : id_(id), width_(width), height_(height), owned_(owned) {}
    // A texture someone else owns and deletes (an atlas that may be replaced as it grows).
    static std::shared_ptr<Texture> borrowed(std::uint32_t id) { return std::make_shared<Texture>(id, 0, 0, false); }
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    std::uint32_t id() const noexcept { return id_; }
    std::uint32_t width() const noexcept { return width_; }
    std::uint32_t height() const noexcept { return height_; }

private:
    std::uint32_t id_;
    std::uint32_t width_, height_;
    bool owned_ = true;
};

// An sRGB RGBA8 texture of the given rows (top row first), one mip level.
std::shared_ptr<Texture> make_texture(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height);

class Quads {
public:
    static constexpr std::uint32_t kInitialCapacity = 1024;
    static std::expected<std::unique_ptr<Quads>, RenderError> create(int samples = 4);
    // The same batching over the glyph shader: quads drawn exactly on their rect with trilinear
    // sampling of an atlas (the glyph ladder's), no bleed and no rounded edge.
    static std::expected<std::unique_ptr<Quads>, RenderError> create_for_glyphs(int samples = 4);
    ~Quads();

    QuadList& list() { return list_; }
    void push(RectF rect, Radii radii, Colour colour, bool textured, std::uint32_t texture) {
        list_.push(rect, radii, colour, textured, texture);
    }
    void push_image_clipped(RectF rect, float radius, std::uint32_t texture, float opacity, RectF clip) {
        list_.push_image_clipped(rect, radius, texture, opacity, clip);
    }
    bool push_image_uv(RectF rect, float radius, std::uint32_t texture, float opacity, RectF clip, float u, float v) {
        return list_.push_image_uv(rect, radius, texture, opacity, clip, u, v);
    }
    void clear() { list_.clear(); }

    // Adopts a texture; with `replace` it takes the place of the one at `index` (which must exist).
    std::uint32_t adopt_background(std::shared_ptr<Texture> texture, bool replace = false, std::uint32_t index = 0);
    std::uint32_t upload_image(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                               bool replace = false, std::uint32_t index = 0);
    std::size_t adopted_count() const { return adopted_.size(); }

    void upload(float logical_width, float logical_height, float scale);
    void draw();
    std::uint32_t capacity() const noexcept { return capacity_; }

private:
    Quads() = default;
    static std::expected<std::unique_ptr<Quads>, RenderError> make(int samples, bool glyphs);
    QuadList list_;
    std::vector<std::shared_ptr<Texture>> adopted_;
    std::shared_ptr<Texture> white_;
    std::uint32_t program_ = 0, vao_ = 0, vbo_ = 0, sampler_ = 0;
    std::uint32_t uniform_ = 0;  // `Screen`, 16 bytes, written by upload
    std::uint32_t capacity_ = 0;
    float screen_[4] = {1, 1, 1, 0};  // logical width, height, display scale, unused
    int samples_ = 4;
};

class Rects {
public:
    static constexpr std::uint32_t kInitialCapacity = 4096;
    static std::expected<std::unique_ptr<Rects>, RenderError> create(int samples = 4);
    ~Rects();

    std::vector<RectVertex>& vertices() { return vertices_; }
    void push(RectF rect, Radii radii, Colour colour) { push_rect(vertices_, rect, radii, colour); }
    // Appends ready vertices as they are, growing the list. A record format laid out as
    // `RectVertex` (the dashboard's records keep their own copy of it) is taken byte for byte.
    template <class Vertex>
    void extend_vertices(std::span<const Vertex> more) {
        static_assert(sizeof(Vertex) == sizeof(RectVertex) && std::is_trivially_copyable_v<Vertex>,
                      "a rect vertex record has the rect shader's 56-byte layout");
        const std::size_t before = vertices_.size();
        vertices_.resize(before + more.size());
        if (!more.empty()) std::memcpy(vertices_.data() + before, more.data(), more.size_bytes());
    }
    void clear() { vertices_.clear(); }

    void upload(float logical_width, float logical_height, float scale) { upload_at(logical_width, logical_height, scale, 0, 0); }
    void upload_at(float logical_width, float logical_height, float scale, float origin_x, float origin_y);
    void draw();
    std::uint32_t capacity() const noexcept { return capacity_; }

private:
    Rects() = default;
    std::vector<RectVertex> vertices_;
    std::uint32_t program_ = 0, vao_ = 0, vbo_ = 0;
    std::uint32_t uniform_ = 0;  // `Screen`, 32 bytes, written by upload_at
    std::uint32_t capacity_ = 0;
    std::uint32_t uploaded_ = 0;
    float screen_[8] = {1, 1, 1, 0, 0, 0, 0, 0};  // as for quads, then origin x, y and two unused
    int samples_ = 4;
};

// Compiles and links a GLSL 330 program; the error carries the compiler's log.
std::expected<std::uint32_t, RenderError> build_program(const char* label, const char* vertex, const char* fragment);
// Standard alpha blending: colour by source alpha, alpha by one.
void set_blending();

}  // namespace velmar::render_core
