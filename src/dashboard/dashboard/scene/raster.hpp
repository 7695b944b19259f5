#pragma once
// A raster shared between the viewer's live panels (frame thread) and the scenes the renderer
// holds (render thread), with an atomic reference count. The renderer takes a raster's content
// back for reuse only when its scene held the last reference: `take_if_sole` claims it with a
// compare-and-swap of the count from 1 to 0, so content the frame thread still references is
// never recycled under it.
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>

namespace velmar::dashboard {

// Recorded content behind a raster (the renderer's record lists implement it).
class RasterContent {
public:
    virtual ~RasterContent() = default;
    // The buffer the content refers to; part of a raster's identity in scene signatures. Fixed
    // for the content's life: a raster reads it once, when it is made.
    virtual const void* buffer() const = 0;
};

class RasterHandle {
public:
    RasterHandle() = default;  // empty: no raster
    static RasterHandle make(std::unique_ptr<RasterContent> content);
    // A raster whose payload is only a reference to another shared raster.
    static RasterHandle make_alias(RasterHandle target);

    RasterHandle(const RasterHandle& other) noexcept;
    RasterHandle(RasterHandle&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
    RasterHandle& operator=(RasterHandle other) noexcept {
        std::swap(block_, other.block_);
        return *this;
    }
    ~RasterHandle();

    explicit operator bool() const { return block_ != nullptr; }
    // The shared payload's address and the address of the buffer it refers to: identity without
    // a reference.
    const void* identity() const { return block_; }
    const void* buffer_identity() const;
    const RasterContent* content() const;  // null for an empty handle or an alias
    std::uint32_t use_count() const;       // a snapshot, for diagnostics and tests

    // Outcome of giving up one reference: the content when this was the last one.
    struct Taken {
        std::unique_ptr<RasterContent> content;  // null when others still hold the raster
        bool was_alias = false;                  // the last reference held only an alias
    };
    // Drops this reference; when it was the only one, the payload comes back instead of being
    // destroyed (an alias payload is dropped in place and reported as such).
    Taken take_if_sole() &&;

private:
    struct Block;
    explicit RasterHandle(Block* block) : block_(block) {}
    Block* block_ = nullptr;
};

}  // namespace velmar::dashboard
