#pragma once
// The glyph ladder's atlases: a shelf allocator with 4 x 4 alignment that frees by id and grows
// to a larger square keeping every allocation, the 2 x 2 reductions of the two mip levels, the
// choice of eviction victims, and the atlas itself over a storage (a GL texture with three mip
// levels in the renderer, memory in tests).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

namespace velmar::render_core {

enum class AtlasKind : std::uint8_t { kMask = 0, kColour = 1 };
inline constexpr int kAtlasLevels = 3;
inline constexpr std::uint32_t kAtlasBorder = 4;

struct Allocation {
    std::uint32_t id = 0;
    std::uint32_t x = 0, y = 0, width = 0, height = 0;
};

class ShelfAllocator {
public:
    explicit ShelfAllocator(std::uint32_t side) : side_(side) {}
    std::optional<Allocation> allocate(std::uint32_t width, std::uint32_t height);
    void deallocate(std::uint32_t id);
    void grow(std::uint32_t side);
    std::uint32_t side() const noexcept { return side_; }
    std::size_t live() const noexcept { return live_; }

private:
    struct Segment {
        std::uint32_t x, width;
    };
    struct Shelf {
        std::uint32_t y, height;
        std::vector<Segment> free;  // sorted by x
    };
    struct Slot {
        std::uint32_t shelf = 0, x = 0, width = 0;
        bool used = false;
    };
    std::uint32_t side_;
    std::uint32_t next_y_ = 0;
    std::vector<Shelf> shelves_;
    std::vector<Slot> slots_;  // by id
    std::vector<std::uint32_t> free_ids_;
    std::size_t live_ = 0;
};

// Allocation side for a raster side: rounded up to a multiple of 4, plus 8 of border.
inline std::uint32_t padded_side(std::uint32_t side) noexcept { return side == 0 ? 4 : ((side - 1) / 4) * 4 + 12; }

std::vector<std::uint8_t> downsample_mask(std::span<const std::uint8_t> source, std::uint32_t width, std::uint32_t height);
std::vector<std::uint8_t> downsample_color(std::span<const std::uint8_t> source, std::uint32_t width, std::uint32_t height);

struct VictimCandidate {
    std::uint64_t order_key = 0;  // ties broken by it (the glyph key's hash)
    std::uint64_t last_used = 0;
    std::uint32_t width = 0, height = 0;
    bool live = false;  // its rung is drawn this frame
};
// Indices of the candidates to give up for a failed W x H allocation in an atlas of side S.
std::vector<std::size_t> select_victims(std::span<const VictimCandidate> candidates, std::uint32_t width, std::uint32_t height,
                                        std::uint32_t side);

// Where an atlas keeps its texels.
class AtlasStorage {
public:
    virtual ~AtlasStorage() = default;
    // Writes rows of w x h texels (1 or 4 bytes each) at (x, y) of a mip level.
    virtual void write(int level, std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                       std::span<const std::uint8_t> texels) = 0;
    // Replaces the texture by a larger square keeping the old texels of every level.
    virtual void grow(std::uint32_t side) = 0;
    virtual std::uint32_t texture() const { return 0; }
};
using StorageFactory = std::function<std::unique_ptr<AtlasStorage>(AtlasKind kind, std::uint32_t side)>;

struct AtlasPlacement {
    std::uint32_t allocation = 0;
    std::uint32_t x = 0, y = 0, width = 0, height = 0;  // the raster, inside the border
};

class GlyphAtlas {
public:
    GlyphAtlas(AtlasKind kind, std::uint32_t side, std::uint32_t cap, std::unique_ptr<AtlasStorage> storage);
    // Places a raster of w x h texels; grows up to the cap; nothing when there is no room.
    std::optional<AtlasPlacement> insert(std::span<const std::uint8_t> pixels, std::uint32_t width, std::uint32_t height,
                                         bool& grew);
    void free(std::uint32_t allocation) { allocator_.deallocate(allocation); }
    std::uint32_t side() const noexcept { return allocator_.side(); }
    std::uint32_t cap() const noexcept { return cap_; }
    AtlasKind kind() const noexcept { return kind_; }
    AtlasStorage& storage() { return *storage_; }
    std::uint32_t bytes_per_texel() const noexcept { return kind_ == AtlasKind::kMask ? 1 : 4; }

private:
    void write_levels(const Allocation& where, std::span<const std::uint8_t> pixels, std::uint32_t width, std::uint32_t height);
    AtlasKind kind_;
    std::uint32_t cap_;
    ShelfAllocator allocator_;
    std::unique_ptr<AtlasStorage> storage_;
};

// The GL storage: an r8 (mask) or srgb8_alpha8 (colour) texture with three mip levels. Needs
// the context current.
std::unique_ptr<AtlasStorage> make_gl_atlas_storage(AtlasKind kind, std::uint32_t side);

}  // namespace velmar::render_core
