#pragma once
// Fills mip levels 1 and up of a texture on the GPU, each from the level above with one
// screen-covering triangle and a linear sampler, so each texel averages the 2 x 2 it covers.
// Panel rasters, previews and deck cards are drawn at one size and shown at many. Made and used
// with the GL context current; immutable after creation.
//
//   mipgen->generate(texture, 1000, 600, 4);          // now
//   auto chain = mipgen->prepare_chain(texture, ...);  // or later, level by level
//   for (const MipLink& link : chain.links()) mipgen->blit(link);
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <vector>

namespace velmar::dashboard_gfx {

// One destination level: its framebuffer, the level it is drawn from, and its size.
struct MipLink {
    std::uint32_t framebuffer = 0;
    std::uint32_t texture = 0;
    std::uint32_t source_level = 0;
    std::uint32_t width = 1, height = 1;
};

// The links of one texture, kept for blits recorded later; rebuilt when the texture is.
class MipChain {
public:
    MipChain() = default;
    explicit MipChain(std::vector<MipLink> links) : links_(std::move(links)) {}
    ~MipChain();
    MipChain(MipChain&& other) noexcept : links_(std::move(other.links_)) { other.links_.clear(); }
    MipChain& operator=(MipChain&& other) noexcept;
    MipChain(const MipChain&) = delete;
    MipChain& operator=(const MipChain&) = delete;
    const std::vector<MipLink>& links() const noexcept { return links_; }

private:
    std::vector<MipLink> links_;
};

// The size of a level: each side halved per level, at least 1.
std::uint32_t mip_side(std::uint32_t side, std::uint32_t level) noexcept;

class MipGen {
public:
    static std::expected<std::unique_ptr<MipGen>, std::string> create();
    ~MipGen();
    MipGen(const MipGen&) = delete;
    MipGen& operator=(const MipGen&) = delete;

    // Levels 1 .. levels - 1 in order, each from the one just written; the passes drawn.
    std::uint32_t generate(std::uint32_t texture, std::uint32_t width, std::uint32_t height, std::uint32_t levels) const;
    MipChain prepare_chain(std::uint32_t texture, std::uint32_t width, std::uint32_t height,
                           std::uint32_t levels) const;
    void blit(const MipLink& link) const;

private:
    MipGen() = default;
    std::uint32_t program_ = 0, sampler_ = 0, vao_ = 0;
};

}  // namespace velmar::dashboard_gfx
