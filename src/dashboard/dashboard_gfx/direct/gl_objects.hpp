#pragma once
// The few GL objects the direct layers own: a vertex buffer that grows by powers of two, and the
// 192-byte per-quad uniform shared by the panel and direct shaders. Made and used with the GL
// context current, on the thread that renders.
#include <cstdint>
#include <span>
#include <string_view>

namespace velmar::dashboard_gfx {

// The per-quad uniform (std140: one matrix, eight vectors).
struct Uni {
    float mvp[16] = {};  // column-major
    float params[4] = {};
    float params2[4] = {};
    float uv_rect[4] = {};
    float bg[4] = {};
    float border[4] = {};
    float content[4] = {};
    float ground[4] = {};
    float band[4] = {};
};
static_assert(sizeof(Uni) == 192, "the shaders' uniform block is 192 bytes");

// A target of w x h content px at S device px per content px, drawn in window pixels, y down.
Uni flat_uni(float width, float height, float scale);

class GlBuffer {
public:
    GlBuffer() = default;
    ~GlBuffer();
    GlBuffer(GlBuffer&& other) noexcept;
    GlBuffer& operator=(GlBuffer&& other) noexcept;
    GlBuffer(const GlBuffer&) = delete;
    GlBuffer& operator=(const GlBuffer&) = delete;

    std::uint32_t id() const noexcept { return id_; }
    std::size_t capacity() const noexcept { return capacity_; }
    explicit operator bool() const noexcept { return id_ != 0; }

    // Writes at offset 0, first making a buffer of `grown_buffer_bytes` when there is none or
    // it is too small; steady frames only write.
    void upload_growing(std::span<const std::uint8_t> bytes, std::string_view label);

private:
    std::uint32_t id_ = 0;
    std::size_t capacity_ = 0;
};

// A 192-byte uniform buffer.
class UniBuffer {
public:
    explicit UniBuffer(std::string_view label);
    ~UniBuffer();
    UniBuffer(const UniBuffer&) = delete;
    UniBuffer& operator=(const UniBuffer&) = delete;
    void write(const Uni& uni);
    std::uint32_t id() const noexcept { return id_; }

private:
    std::uint32_t id_ = 0;
};

template <class T>
std::span<const std::uint8_t> as_bytes(std::span<const T> items) {
    return {reinterpret_cast<const std::uint8_t*>(items.data()), items.size_bytes()};
}

}  // namespace velmar::dashboard_gfx
