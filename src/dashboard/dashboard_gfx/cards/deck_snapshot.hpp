#pragma once
// The picture of the current dashboard behind the deck's cards: a colour texture of the
// target's size that the host frame renders the dashboard into when the deck asks for it, handed
// to the deck's quad batch as its background. `ensure` keeps it the target's size; `take` copies
// the bound framebuffer's picture into it. Made and used with the GL context current.
#include <cstdint>
#include <memory>
#include <optional>

namespace velmar::render_core {
class Quads;
class Texture;
}  // namespace velmar::render_core

namespace velmar::dashboard_gfx {

class DeckSnapshot {
public:
    explicit DeckSnapshot(std::unique_ptr<render_core::Quads> quads);
    ~DeckSnapshot();
    DeckSnapshot(const DeckSnapshot&) = delete;
    DeckSnapshot& operator=(const DeckSnapshot&) = delete;

    // Makes the texture again when the size differs (or there is none); true when it did.
    bool ensure(std::uint32_t width, std::uint32_t height);
    // The bound draw framebuffer's picture (resolved when it is multisampled), width x height
    // from its origin, stored top row first; the bindings are left as they were.
    void take(std::uint32_t width, std::uint32_t height);

    std::uint32_t texture() const noexcept;
    std::uint32_t framebuffer() const noexcept { return framebuffer_; }  // renders into the texture
    std::uint32_t width() const noexcept { return width_; }
    std::uint32_t height() const noexcept { return height_; }
    // The snapshot's place among the quad batch's textures, once made.
    std::optional<std::uint32_t> binding() const noexcept { return binding_; }
    render_core::Quads& quads() { return *quads_; }

private:
    std::unique_ptr<render_core::Quads> quads_;
    std::shared_ptr<render_core::Texture> texture_;
    std::uint32_t framebuffer_ = 0;
    std::uint32_t width_ = 0, height_ = 0;
    std::optional<std::uint32_t> binding_;
};

}  // namespace velmar::dashboard_gfx
