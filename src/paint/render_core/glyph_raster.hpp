#pragma once
// What the glyph ladder's worker works with: the glyph key, the raster it produces, the
// rasteriser (FreeType over the font sources), the worker's queue in which needed-now work
// overtakes prefetches, and an unbounded channel between two threads.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_set>
#include <vector>

namespace velmar::platform {
class FontSources;
}

namespace velmar::render_core {

inline constexpr std::uint32_t kFlagFakeItalic = 1u << 0;
inline constexpr std::uint32_t kFlagNoHinting = 1u << 1;
inline constexpr std::uint32_t kFlagPixelFont = 1u << 2;

struct GlyphKey {
    std::uint32_t font[2] = {0, 0};  // font source index, face index in the source
    std::uint32_t size_bits = 0;     // the size as float bits
    std::uint32_t flags = 0;
    std::uint16_t glyph = 0;
    std::uint16_t weight = 400;
    std::uint8_t x_bin = 0;  // quarter-pixel subpixel bins
    std::uint8_t y_bin = 0;
    bool operator==(const GlyphKey& other) const noexcept;
    float size() const noexcept;
};
struct GlyphKeyHash {
    std::size_t operator()(const GlyphKey& key) const noexcept;
};

enum class RasterContent : std::uint8_t { kMask, kSubpixelMask, kColour };
struct RasterImage {
    std::int16_t left = 0, top = 0;
    std::uint32_t width = 0, height = 0;
    RasterContent content = RasterContent::kMask;
    std::vector<std::uint8_t> bytes;  // width x height x (1 or 4)
};

class GlyphRasterizer {
public:
    virtual ~GlyphRasterizer() = default;
    // Nothing for a glyph without pixels (a space).
    virtual std::optional<RasterImage> rasterize(const GlyphKey& key) = 0;
};
// Built on the worker thread, which owns what it builds.
using RasterizerFactory = std::function<std::unique_ptr<GlyphRasterizer>()>;

// FreeType over in-memory font files; font[0] indexes the sources, font[1] the face in it.
std::unique_ptr<GlyphRasterizer> make_freetype_rasterizer(std::vector<std::shared_ptr<const std::vector<std::uint8_t>>> sources);
// The same over a font system's live list: faces added after the worker started (fallback faces
// found while shaping) are found when their first glyph is asked for.
std::unique_ptr<GlyphRasterizer> make_font_system_rasterizer(std::shared_ptr<const platform::FontSources> sources);

// Distinct keys in two first-in-first-out lists; needed-now work is taken first.
class RasterQueue {
public:
    void push(const GlyphKey& key, bool prefetch);
    std::optional<std::pair<GlyphKey, bool>> pop();  // the key and whether it was a prefetch
    bool empty() const { return needed_.empty() && prefetch_.empty(); }

private:
    std::deque<GlyphKey> needed_, prefetch_;
    std::unordered_set<GlyphKey, GlyphKeyHash> queued_needed_, queued_prefetch_;
};

// An unbounded channel: sends fail once the other side has closed.
template <class T>
class Channel {
public:
    bool send(T item) {
        {
            std::lock_guard lock(mutex_);
            if (closed_) return false;
            items_.push_back(std::move(item));
        }
        ready_.notify_one();
        return true;
    }
    std::optional<T> receive() {  // blocks; nothing once closed and drained
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return closed_ || !items_.empty(); });
        return take(lock);
    }
    std::optional<T> try_receive() {
        std::unique_lock lock(mutex_);
        return take(lock);
    }
    // Until an item is waiting or the channel closed; false when the deadline came first.
    bool wait_until(std::chrono::steady_clock::time_point deadline) {
        std::unique_lock lock(mutex_);
        return ready_.wait_until(lock, deadline, [this] { return closed_ || !items_.empty(); });
    }
    void close() {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
        }
        ready_.notify_all();
    }
    bool closed() const {
        std::lock_guard lock(mutex_);
        return closed_;
    }

private:
    std::optional<T> take(std::unique_lock<std::mutex>&) {
        if (items_.empty()) return std::nullopt;
        T item = std::move(items_.front());
        items_.pop_front();
        return item;
    }
    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<T> items_;
    bool closed_ = false;
};

}  // namespace velmar::render_core
