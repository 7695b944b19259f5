#pragma once
// The retained record: what one direct-drawn layer (a panel's content, its chrome, the docked
// flat page, a preview page) hands the renderer instead of a raster, and the pool of spare
// records the renderer gives back so that a steady frame allocates no record buffers.
//
// Every re-record of a layer goes the same way:
//   Retained& record = RetainedPool::writable(slot, pool, misses);
//   ...fill the lists, size and colour...;  record.rebuild();  ++record.generation;
//   frame.publish(slot.current);
// The renderer may still draw the slot's previous record: `writable` never hands out a record
// that anyone but the slot holds.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "dashboard/dashboard/records/direct_records.hpp"

namespace velmar::dashboard {

struct Retained {
    std::vector<RectVertex> over_rects;    // drawn after the opaque interiors
    std::vector<RectVertex> opaque_rects;  // the fill cut's opaque interiors, lane after lane
    std::vector<std::uint32_t> lane_ends;  // end of each lane in opaque_rects
    std::vector<GlyphOp> glyphs;           // drawn after ops
    std::vector<DirectOp> ops;             // drawn first
    std::vector<DirectOp> late_ops;        // drawn after the glyphs (rounded rects only)
    // What the flat drawing paints above the content.
    std::vector<RectVertex> overlay_rects;
    std::vector<GlyphOp> overlay_glyphs;
    std::vector<DirectOp> overlay_ops;
    // What goes above the overlay, drawn last: the open lists of the overlay's forms.
    std::vector<RectVertex> popup_rects;
    std::vector<GlyphOp> popup_glyphs;
    std::vector<DirectOp> popup_ops;
    std::vector<float> rung_sizes;  // size x factor of every glyph, ascending, distinct
    float content_width = 0.0f, content_height = 0.0f;
    std::uint64_t generation = 0;              // grows by one on every re-record
    std::array<float, 3> background{0, 0, 0};  // linear r, g, b of the surface's look
    std::uint32_t spare_word = 0;              // carried along unchanged

    float width() const { return content_width; }
    float height() const { return content_height; }
    // Empties all thirteen lists and keeps their capacity; nothing else changes.
    void clear_lists() noexcept;
    // The finishing step: rung sizes become the sorted distinct glyph raster sizes.
    void rebuild();

    // Publishing what a painter collected as its layer's new record: true when a new record was
    // published, false when the size, the tint and the content equal the published record's. The
    // painting side defines these for its own painter and font types.
    template <class Painter, class Fonts>
    static bool commit(Painter& painter, Fonts& fonts, float width, float height, std::array<float, 3> tint);
    // A commit with the tint of the record published last, which it never changes.
    template <class Painter, class Fonts>
    static bool recommit(Painter& painter, Fonts& fonts, float width, float height);
};

using SharedRecord = std::shared_ptr<Retained>;

// A direct layer's record slot: the record last published and a few spares of its own.
struct LayerSlot {
    static constexpr std::size_t kLocalSpares = 2;
    SharedRecord current = std::make_shared<Retained>();
    std::vector<Retained> spares;
    // Keeps the record as a spare while fewer than kLocalSpares are kept, else frees it.
    void keep_spare(Retained record);
};

// Spare records shared by the viewer (taking, frame thread) and the renderer (giving back).
class RetainedPool {
public:
    static constexpr std::size_t kCapacity = 32;

    // Empties the record's lists and keeps it; false (and the record freed) when kCapacity are
    // already held.
    bool give_back(Retained record);
    std::size_t spare_count() const;

    // The newest local spare, else the pool's newest, else a fresh record counted as a miss.
    static Retained take_spare(std::vector<Retained>& local, RetainedPool& pool, std::uint32_t& misses);
    // The record this slot may write now: its current record when nobody else holds it,
    // otherwise a spare that carries on the current record's size, generation and colour and
    // becomes the slot's current record. Lists come back empty.
    static Retained& writable(LayerSlot& slot, RetainedPool& pool, std::uint32_t& misses);
    // The same over a record and spares kept apart from a slot.
    static Retained& writable(SharedRecord& current, std::vector<Retained>& spares, RetainedPool& pool,
                              std::uint32_t& misses);

private:
    bool take(Retained& out);

    mutable std::mutex lock_;
    std::vector<Retained> spares_;
};

// Whether two op lists would draw the same: same tags and equal fields per tag. Floats compare
// by value, so a NaN never matches.
bool ops_equal(std::span<const DirectOp> a, std::span<const DirectOp> b) noexcept;

}  // namespace velmar::dashboard
