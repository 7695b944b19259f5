#pragma once
// The value a viewer publishes once a frame: everything the renderer needs to draw the stage at
// any time t. It owns its numbers and shares its rasters (reference-counted handles) with the
// viewer. A scene is built on the frame thread and moved to the render thread whole. Its panels
// (and their poses) sit in chunks shared with the scenes before it wherever nothing changed, so
// building, signing and releasing a scene costs what changed in it (chunk_list.hpp).
//
// Frame thread: reduce each new scene to a `SceneSignature`; an equal signature publishes
// nothing. Render thread: `scene_release_rasters` when a newer scene replaces an older one.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "dashboard/dashboard/scene/animation.hpp"
#include "dashboard/dashboard/scene/camera.hpp"
#include "dashboard/dashboard/scene/chunk_list.hpp"
#include "dashboard/dashboard/scene/motion.hpp"
#include "dashboard/dashboard/scene/raster.hpp"

namespace velmar::dashboard {

enum class SceneKind : std::uint64_t { kStaged = 0, kFlat = 1, kSurface = 2 };

// Per-frame figures of the frame driver; they change every frame, so signatures skip them.
struct SceneFrameStats {
    double stamp_ms = 0.0;
    double record_ms = 0.0;
    std::uint64_t records = 0;
    std::uint32_t changed_layers = 0;
    std::uint32_t allocations = 0;
};

struct ExtentRequest {
    std::uint32_t active = 1;
    std::uint32_t width = 0;  // texels
    std::uint32_t height = 0;
    float scale = 1.0f;
    bool operator==(const ExtentRequest&) const = default;
};

struct ScenePanel {
    ExtentRequest extent;
    Blend presence;  // opacity: arrival and departure fades
    std::uint64_t id = 0;
    RasterHandle content_raster;
    RasterHandle preview_raster;
    Approach pill_a, pill_b;
    std::optional<std::array<RasterHandle, 3>> band_rasters;  // all three or none
    float label_width = 0.0f;
    std::array<std::uint8_t, 12> look{};
    bool closing = false;
    std::array<float, 4> plain{};  // the panel's own ground (linear); alpha 0 when it has none
};
using ScenePanels = ChunkList<ScenePanel>;

// One pane of the docked page as the surface laid it out: its rectangle in window px (x, y, w,
// h); the rest of the record is zero.
using PaneBounds = std::array<float, 12>;
// A rounded rect over the flat page, in window px: x, y, w, h, linear r, g, b, alpha, then the
// radii from the top-left corner clockwise.
using FlatHighlight = std::array<float, 12>;

struct LayerRaster {
    std::uint8_t key = 0;
    RasterHandle raster;
};

struct ItemRaster {
    RasterHandle raster;
    std::uint64_t dashboard_id = 0;
    std::uint32_t width = 0, height = 0;
    std::uint64_t job = 0;
};

struct DeckCard {
    std::array<float, 4> values{};
    std::uint64_t card_id = 0;
    RasterHandle raster;
};

struct Deck {
    std::vector<DeckCard> cards;
    std::optional<Flight> flight;
    float card_radius = 0.0f;  // the pages' corner radius, logical px
};

struct Ghost {
    std::uint64_t id = 0;
    RasterHandle raster;
    std::uint64_t generation = 0;
    Blend blend = Blend::absent();  // the "ghost" channel; absent means no ghost
    std::array<std::uint8_t, 3> flags{};
    float width = 0.0f;
    std::uint32_t value = 0;
};

// The stage and look values of a staged scene that signatures compare.
struct StageLook {
    std::uint64_t render_host = 0;
    std::uint32_t physical_width = 0, physical_height = 0;
    // Logical pixels: the top bar's top left, the panels' stage's width and height below the bar;
    // the renderer adds the bar to the height for the camera's view.
    StageRect stage;
    std::array<std::uint32_t, 2> stage_extent{256, 256};  // texels of the flat and the selected raster
    std::array<std::array<float, 4>, 4> colours{};
    std::array<float, 4> vignette_tint{};  // linear, the stage's edges; alpha 0 leaves the renderer's own
    std::array<float, 4> grain{};
    std::array<std::uint32_t, 2> packed_colours{};
    LabelMetrics panel_metrics;
    std::uint32_t panel_headers = 0;
    // The panels' pills: their corner radius in label px and the title's alpha on the ring while
    // its panel is not hovered.
    float pill_radius = 0.0f;
    float pill_alpha_floor = 1.0f;
    float scale_factor = 1.0f;
    std::array<std::uint8_t, 3> flags{};  // the third is `frozen`
    bool name_labels = true;  // a hovered panel shows its label cell over the pill
    bool frozen() const { return flags[2] != 0; }
    bool operator==(const StageLook&) const = default;
};

// The picture the renderer draws into the chrome base (layer 0) from its image table: the signed-in
// user's photo over the avatar's tint. Drawn when `mode` is 1; 0 (asked for) and 2 (none) draw
// nothing.
struct LayerImage {
    std::uint64_t key = 0;
    StageRect rect;  // window px
    float radius = 0.0f;
    std::uint8_t mode = 2;
    bool operator==(const LayerImage&) const = default;
};

// A rectangle the window shows in one opaque colour over the ring and the layers up to `key`:
// a freshly opened window's veil while it stands. That layer's record ends with the same fill,
// so a renderer that draws the layers whole needs nothing of this; one that pays for every
// sample may leave the rectangle undrawn beneath and fill it once.
struct SceneCover {
    StageRect rect;  // window px, on whole device pixels
    std::array<float, 4> colour{};  // linear light, alpha 1
    std::uint8_t key = 0;
};

struct SurfaceScene {
    RasterHandle surface;
    std::uint64_t first = 0, second = 0;
    float value = 0.0f;
};

struct Scene {
    SceneKind kind = SceneKind::kStaged;
    std::uint64_t flat_panel_id = 0;  // kind kFlat: the panel docked flat
    SurfaceScene surface;             // kind kSurface only
    SceneFrameStats stats;
    SceneMotion motion;
    ScenePanels panels;  // a panel's index is its pose transition's index
    std::vector<PaneBounds> bounds;  // one per pane while the docked page is settled, else none
    // Kind kFlat: the page's highlights (a flashed pane), drawn over it below the top bar.
    std::vector<FlatHighlight> rounded_rects;
    std::vector<LayerRaster> label_rasters;
    LayerImage layer_image;
    std::vector<ItemRaster> item_rasters;
    std::optional<Deck> deck;
    std::optional<Ghost> ghost;
    std::optional<SceneCover> cover;  // not compared: the layer of its key carries the fill
    StageLook look;
    double look_time_ms = 0.0;  // not compared
    RasterHandle backdrop_raster;
    RasterHandle overlay_raster;
    bool needs_frame = false;  // not compared
    bool trailing_flag = false;  // not compared
};

// Raster slot kinds, in listing order.
enum class RasterSlot : std::uint8_t {
    kContent = 0, kPreview = 1, kBand0 = 2, kBand1 = 3, kBand2 = 4, kGhost = 5, kBackdrop = 6,
    kLayer = 7, kItem = 8, kDeckCard = 9, kOverlay = 10, kSurface = 11,
};

struct SceneRaster {
    RasterSlot kind = RasterSlot::kContent;
    std::uint8_t key = 0;   // layer key (kLayer only)
    std::uint64_t id = 0;   // panel, dashboard or card id (kinds 0 to 4, 8, 9)
    RasterHandle raster;
};

// Identifies a raster without keeping it alive.
struct RasterKey {
    RasterSlot kind = RasterSlot::kContent;
    std::uint8_t key = 0;
    std::uint64_t id = 0;
    const void* payload = nullptr;
    const void* buffer = nullptr;
    bool operator==(const RasterKey&) const = default;
};

// A panel's record in a scene's description, its fields in the order the change test reads them.
struct PanelSignature {
    float label_width = 0.0f;
    bool closing = false;
    std::uint64_t id = 0;
    Blend presence;
    Approach pill_a, pill_b;
    ExtentRequest extent;
    std::array<float, 4> plain{};
    std::array<std::uint8_t, 12> look{};
};
struct ItemSignature {
    std::uint64_t dashboard_id = 0;
    std::uint32_t width = 0, height = 0;
    std::uint64_t job = 0;
};
struct DeckCardSignature {
    std::array<float, 4> values{};
    std::uint64_t card_id = 0;
};
struct DeckSignature {
    std::vector<DeckCardSignature> cards;
    std::optional<Flight> flight;
    float card_radius = 0.0f;
};
struct GhostSignature {
    std::uint64_t id = 0;
    std::uint64_t generation = 0;
    Blend blend;
    std::array<std::uint8_t, 3> flags{};
    float width = 0.0f;
    std::uint32_t value = 0;
};

// The records and raster keys of one chunk of a scene's panels, in panel order; made once a
// chunk and shared by the signatures of every scene that holds the chunk.
struct PanelChunkSignature {
    std::uint64_t serial = 0;  // the chunk's (ChunkList::chunk_serial)
    std::vector<PanelSignature> records;
    std::vector<RasterKey> rasters;
    bool self_equal = true;  // false when a record holds a NaN: the chunk then equals nothing
};

// The comparable image of a scene: copies only, no references to rasters. Floats compare as
// floats, so a scene holding a NaN never equals anything and is always published.
struct SceneSignature {
    SceneKind kind = SceneKind::kStaged;
    std::uint64_t flat_panel_id = 0;
    std::uint64_t surface_first = 0, surface_second = 0;
    float surface_value = 0.0f;
    SceneMotion motion;  // shares the scene's pose chunks: numbers only
    // The panels' records and their rasters' keys, chunk by chunk as the scene holds them.
    std::size_t panel_count = 0;
    std::vector<std::shared_ptr<const PanelChunkSignature>> panel_chunks;
    std::vector<PaneBounds> bounds;
    std::vector<FlatHighlight> rounded_rects;
    LayerImage layer_image;
    std::vector<ItemSignature> items;
    std::optional<DeckSignature> deck;
    std::optional<GhostSignature> ghost;
    StageLook look;
    std::vector<RasterKey> rasters;  // every raster but the panels', in slot order
};

// Part-for-part equality of signatures, what the publish gate asks: floats by IEEE equality (a
// NaN differs from everything, 0.0 equals -0.0), optional parts when both are absent or both
// present and equal, lists when they hold equal elements in order; it stops at the first
// difference.
// The list tests: the panels' records, raster keys, preview items, pane bounds (and the flat page's
// highlights, records of the same shape), flight entries.
bool scene_records_eq(std::span<const PanelSignature> a, std::span<const PanelSignature> b);
bool scene_items_eq(std::span<const RasterKey> a, std::span<const RasterKey> b);
bool scene_flags_eq(std::span<const ItemSignature> a, std::span<const ItemSignature> b);
bool scene_bounds_eq(std::span<const PaneBounds> a, std::span<const PaneBounds> b);
bool scene_kind_eq(std::span<const FlightEntry> a, std::span<const FlightEntry> b);
bool scene_part_eq(const DeckCardSignature& a, const DeckCardSignature& b);
bool scene_part_eq(const DeckSignature& a, const DeckSignature& b);
bool scene_part_eq(const GhostSignature& a, const GhostSignature& b);
bool scene_part_eq(const SceneSignature& a, const SceneSignature& b);

// The viewer's publish gate: a scene whose signature equals the last published one is not
// published unless something forces a frame; the stored signature then stays. A chunk of panels
// the last scene shared is signed and compared without reading it.
class SceneChangeTest {
public:
    bool should_publish(const Scene& scene, bool forced);
    void forget() { last_.reset(); }  // the next scene publishes whatever it holds

private:
    std::optional<SceneSignature> last_;
    SceneSignature next_;  // filled in place each frame
};

SceneSignature scene_signature(const Scene& scene);
// The same signature written into `out`, whose lists keep their room; a panel chunk `out` or
// `known` signed already is taken from there instead of read again.
void scene_signature_into(const Scene& scene, SceneSignature& out, const SceneSignature* known = nullptr);

struct ReleasedRasters {
    std::vector<std::unique_ptr<RasterContent>> released;  // for the renderer's recycling
    std::size_t kept = 0;
};
// Consumes the outgoing scene; gives back the content it held last, keeping what the incoming
// scene or the viewer still holds. A chunk of panels the incoming scene shares is not walked.
ReleasedRasters scene_release_rasters(Scene outgoing, const Scene* incoming);

// The first channel, in table order, that keeps the scene moving at t; none when it is still.
std::optional<std::string_view> scene_live_channel(const Scene& scene, double t);
// The same without the fade-in's veil ("birth"): the stage paints it into its layer at the frame's
// time and frames it, so the renderer draws nothing from it and a scene drawn again shows the same veil.
std::optional<std::string_view> scene_drawn_channel(const Scene& scene, double t);
// Whether anything visible differs between t0 and t1.
bool scene_moved_between(const Scene& scene, double t0, double t1);

}  // namespace velmar::dashboard
