/*
 * Answers an encoder's atlas queries from maps the test fills beforehand, and appends each lookup
 * to a vector the test can check afterwards. Exact, rung and image lookups have a map each and
 * never add to it themselves. Waiting is the one call that changes later answers, by moving
 * prepared rasters into the rung map.
 */
#pragma once
// An atlas for encoder tests: answers from tables the test fills and records what was asked.
#include <map>
#include <optional>
#include <tuple>
#include <vector>

#include "dashboard/dashboard_gfx/direct/direct_encode.hpp"

namespace velmar::dashboard_gfx::testing_atlas {

class FakeAtlas final : public DirectAtlas {
public:
    using ExactId = std::tuple<std::uint32_t, float, std::int32_t, std::int32_t, int, int>;  // glyph, size, x, y, bins

    AtlasHit lookup_exact(const ExactKey& key) override {
        exact_asked.push_back(key);
        const auto found = exact.find(id(key));
        if (found != exact.end()) return found->second;
        AtlasHit hit;
        // Keys absent from exact all answer with this one kind, so a test can switch the answer
        // for them without listing them.
        hit.kind = exact_default;
        return hit;
    }
    // Recording is all that happens: a submitted key still misses in lookup_exact until the test
    // adds it to exact.
    void submit(const ExactKey& key) override { submitted.push_back(key); }
    AtlasHit lookup_rung(const GlyphOp& glyph, int rung) override {
        rungs_asked.push_back(rung);
        const auto found = rung_hits.find({glyph.glyph_id, rung});
        if (found != rung_hits.end()) return found->second;
        return {};
    }
    std::optional<AtlasRect> lookup_image(std::uint64_t image, std::uint32_t size, const ImageBlob* decoded) override {
        images_asked.push_back({image, size, decoded != nullptr});
        const auto found = image_places.find({image, size});
        if (found == image_places.end()) return std::nullopt;
        return found->second;
    }
    void note_rung(float size) override { noted.push_back(size); }
    std::uint64_t atlas_generation() const override { return generation; }
    std::uint64_t landed() const override { return landed_count; }
    // The rasters in `arriving` land while an encode waits for them.
    bool await_glyphs() override {
        ++awaits;
        if (arriving.empty()) return false;
        // merge moves only the keys rung_hits lacks; a duplicate stays in arriving and the old hit
        // stands. With three new keys, arriving empties, landed_count rises by one for the whole
        // batch, and the next wait returns false.
        rung_hits.merge(arriving);
        ++landed_count;
        return true;
    }

    // Dereferences key.glyph, so a key kept in exact_asked or submitted can be passed here only
    // while its glyph is alive. Sizes match as exact floats, with no rounding.
    static ExactId id(const ExactKey& key) {
        return {key.glyph->glyph_id, key.raster_size, key.x, key.y, key.x_bin, key.y_bin};
    }

    std::map<ExactId, AtlasHit> exact;
    AtlasHit::Kind exact_default = AtlasHit::Kind::kMissing;
    std::map<std::pair<std::uint32_t, int>, AtlasHit> rung_hits, arriving;  // (glyph id, rung)
    std::map<std::pair<std::uint64_t, std::uint32_t>, AtlasRect> image_places;
    std::vector<ExactKey> exact_asked, submitted;
    std::vector<int> rungs_asked;
    std::vector<std::tuple<std::uint64_t, std::uint32_t, bool>> images_asked;
    std::vector<float> noted;
    std::uint64_t generation = 1, landed_count = 0;
    int awaits = 0;
};

inline AtlasHit found(std::uint32_t page, AtlasRect rect, std::int16_t left, std::int16_t top, float raster_size) {
    AtlasHit hit;
    hit.kind = AtlasHit::Kind::kFound;
    hit.page = page;
    hit.rect = rect;
    hit.bearing_x = left;
    hit.bearing_y = top;
    hit.raster_size = raster_size;
    return hit;
}

}  // namespace velmar::dashboard_gfx::testing_atlas
