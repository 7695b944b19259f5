#pragma once
// The flat frame a window publishes instead of a stage frame: two rect layers and two flat
// direct layers (its records in window pixels), drawn below and above each other in one pass;
// an image of a layer that names a dashboard preview shows the stage's raster of it.
// The rect layers upload only when the content, size or scale changed; the direct layers
// encode again only when one of their inputs moved. Made and used with the GL context current.
//
//   StageReport report = layer->draw(content, stage, target_size, scale);
#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dashboard/dashboard_gfx/direct/direct_encode.hpp"
#include "dashboard/dashboard_gfx/exec/published_frame.hpp"
#include "dashboard/dashboard_gfx/lib/stage_renderer.hpp"

namespace velmar::render_core {
class Rects;
}

namespace velmar::dashboard_gfx {

class FlatSlot;
class PreviewPictures;

struct SheetContent {
    std::vector<RectVertex> rects_below, rects_above;
    Retained ops_below, ops_above;  // drawn through the direct slot: ops, glyphs, late ops
    std::uint64_t generation = 0;    // changes whenever the content does
    std::array<float, 3> clear{};    // linear
    bool over_stage = false;         // drawn over a stage frame's ring: no clear
};

class SheetLayer {
public:
    static std::expected<std::unique_ptr<SheetLayer>, std::string> create(int samples);
    ~SheetLayer();
    SheetLayer(const SheetLayer&) = delete;
    SheetLayer& operator=(const SheetLayer&) = delete;

    // Draws into the bound target of `target` physical pixels at `scale` device px per px.
    // Reports the flat build, the images missed and whether glyphs or images are still to come.
    StageReport draw(const SheetContent& content, StageRenderer& stage, PixelSize target, float scale);
    std::uint64_t rect_uploads() const noexcept { return rect_uploads_; }

private:
    struct RectKey {
        std::uint64_t generation = 0;
        float width = 0, height = 0, scale = 0;
        bool operator==(const RectKey&) const = default;
    };
    struct FlatKey {
        std::uint64_t generation = 0, atlas = 0, images = 0, landed = 0;
        float width = 0, height = 0, scale = 0;
        bool operator==(const FlatKey&) const = default;
    };
    SheetLayer() = default;

    std::unique_ptr<render_core::Rects> below_, above_;
    std::unique_ptr<PreviewPictures> pictures_;
    std::optional<RectKey> rect_key_;
    std::unique_ptr<FlatSlot> flat_below_, flat_above_;
    std::uint64_t flat_generation_ = 0;  // of the direct slot the layers were made for
    std::optional<FlatKey> flat_key_;
    bool flat_pending_ = false;  // glyphs or images: the key then watches the images and landings
    bool flat_glyphs_pending_ = false;
    std::uint64_t rect_uploads_ = 0;
};

}  // namespace velmar::dashboard_gfx
