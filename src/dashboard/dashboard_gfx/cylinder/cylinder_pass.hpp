#pragma once
// The drawing state one render target keeps for the dashboard stage: the vignette's backdrop,
// the panels' direct layers and rasters, the ghost pane, the deck's cards and snapshot, the
// scene's window layers, the flat page and its late layer, and the sheet layer a flat sheet
// frame is drawn with. The stage renderer draws a stage frame through it (the vignette, then
// every panel of the scene posed on the ring under the orbit camera, its record drawn straight
// through the pose with its header band, then the hover halos, then the pills over the panels,
// farthest first so the rounded corners of a near panel blend over the far ones); a sheet frame
// is drawn by `draw_sheet`. Lives with one render target; the GL context is current when it is
// used.
//
//   VignetteSheet sheet;
//   StageReport report = stage.draw_frame(sheet, *frame.scene, pass, target_size, scale, now_ms, look);
//   StageReport flat = sheet.draw_sheet(stage, content, target_size, scale);
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dashboard/dashboard/scene/camera.hpp"
#include "dashboard/dashboard/scene/motion.hpp"
#include "dashboard/dashboard/records/retained.hpp"
#include "dashboard/dashboard_gfx/direct/gl_objects.hpp"
#include "dashboard/dashboard_gfx/exec/render_host.hpp"
#include "dashboard/dashboard_gfx/exec/render_types.hpp"
#include "dashboard/dashboard_gfx/lib/stage_renderer.hpp"

namespace velmar::dashboard {
struct Scene;
}

namespace velmar::render_core {
class Rects;
}

namespace velmar::dashboard_gfx {

class DeckCards;
class DeckSnapshot;
class DirectPass;
class GhostPanel;
class PanelDirect;
class DirectAtlas;
struct PanelLook;
struct StageGeometry;
class PreviewPictures;
class PreviewRasters;
class UniBuffer;
class FlatSlot;
class PanelBodies;
class SheetLayer;
struct SheetContent;
using dashboard::Retained;

// The stage's colours, linear light.
struct CylinderColours {
    std::array<float, 3> stage{0.009f, 0.010f, 0.014f};
    std::array<float, 3> card{0.030f, 0.034f, 0.044f};    // the band's bar
    std::array<float, 3> border{0.090f, 0.100f, 0.125f};  // the ghost tile's outline; the panels' is black
    std::array<float, 3> halo{0.231f, 0.510f, 0.965f};    // the ring round a hovered panel
    std::array<float, 3> dock_ground{0.009f, 0.010f, 0.014f};  // the target's clear colour; the band's skirt
    std::array<float, 3> vignette_tint{0.00315f, 0.0035f, 0.0049f};  // the stage's edges
};

// The ring's colours of a stage frame: the window's clear colour is the stage tone and the dock
// ground; the card, halo and vignette tint come from the scene's look where it gives them.
CylinderColours cylinder_colours(const std::array<float, 3>& clear, const dashboard::StageLook& look);

// The scene's overlay kinds: 0 under the panels, 1 the deck, 2 the flat page, 3 to 10 over them
// (10 the on-screen HUD strip, over the stage's own ten).
inline constexpr std::uint8_t kOverlayKinds = 11;

// The model matrix of a pose: rotate, then move.
dashboard::Mat4 pose_model(const dashboard::Pose& pose);

// Panel indices from the farthest to the nearest, by the depth of each centre in view space.
std::vector<std::size_t> back_to_front(const dashboard::Mat4& view, const std::vector<dashboard::Pose>& poses);
// As above, into `order`, with `depth` as its working list; both keep their allocations.
void back_to_front(const dashboard::Mat4& view, const std::vector<dashboard::Pose>& poses, std::vector<float>& depth,
                   std::vector<std::size_t>& order);

// What one stage frame's draw shares between its steps: the frame, the target and the stage's
// rectangles worked out once for it.
struct StageDraw {
    const dashboard::Scene& scene;
    const DirectPass& pass;
    PixelSize target;
    float scale = 1.0f;
    double t_ms = 0.0;
    const CylinderColours& colours;
    const dashboard::StageRect& outer;  // the scene's stage with the top bar above the panels'
    const StageGeometry& geometry;
    // The backdrop's tone when it is drawn behind the ring's opaque parts (draw_backdrop_behind)
    // rather than before the frame.
    std::optional<std::array<float, 8>> backdrop_behind;
};

class VignetteSheet {
public:
    VignetteSheet();
    ~VignetteSheet();
    VignetteSheet(const VignetteSheet&) = delete;
    VignetteSheet& operator=(const VignetteSheet&) = delete;

    // The picture path (the client's DASH_DIRECT_DRAW=0): panels show rasters of their records,
    // re-rastered within the repaint budget, instead of drawing the records through their poses.
    bool picture_path = false;
    PixelSize raster_reserve{0, 0};  // the frame's: see `PublishedFrame::raster_reserve`
    // Set for a frame that is read back: the kept textures a turning ring rasters over frames
    // are finished in it, so what it shows never depends on how many frames came before.
    bool finish_rasters = false;
    // The GPU clock's stamps of the frame's timed passes, absent while the frame is not timed:
    // called with the mark where the ring's draws begin and end, and where the viewer's overlay
    // (the deck and the layers over the stage) begins and ends.
    enum class PassMark : std::uint32_t { kCylinderBegins, kCylinderEnds, kOverlayBegins, kOverlayEnds };
    std::function<void(PassMark)> pass_stamp;

    // A flat sheet frame (or the sheet over a stage frame) into the bound target of `target`
    // physical pixels at `scale` device px per px, through the target's sheet layer.
    StageReport draw_sheet(StageRenderer& stage, const SheetContent& content, PixelSize target, float scale);
    // The deck's picture of the Dashboard: what the bound framebuffer of `target` physical
    // pixels holds now (the frame drawn so far), kept for the deck's Dashboard card until the
    // next one is taken. Answers the snapshot's size.
    PixelSize take_deck_snapshot(const StageRenderer& stage, PixelSize target);
    // First of a whole frame, before the target is cleared: the backdrop's samples kept from an
    // earlier frame copied into the bound target, when its size, format and the stage tone are
    // the same and no zoom fades it; the draw then leaves the vignette out. A copy made after
    // the frame's first operation would wait for the software renderer to carry that out first.
    bool copy_backdrop(const StageRenderer& stage, PixelSize target, const CylinderColours& colours,
                       const dashboard::Scene& scene, double t_ms);
    // True when the frame's backdrop is drawn at full strength: it writes every sample of the
    // target whatever they held, so a whole frame need not clear the colour first.
    static bool backdrop_covers(const StageRenderer& stage, const dashboard::Scene& scene, double t_ms);

    // Set before a draw when the deck asked for the Dashboard's picture: the draw takes it where
    // the deck is drawn, over the stage and the layers under the deck and before the layers over
    // it (those are drawn live over the whole switch). Taken once; then `deck_snapshot_taken`
    // answers its size, once.
    bool deck_snapshot_asked = false;
    std::optional<PixelSize> deck_snapshot_taken() { return std::exchange(snapshot_taken_, std::nullopt); }

private:
    friend class StageRenderer;

    // The scene's own layers of the keys first..last in key order (1 and 2 are the deck's and the
    // docked page's, drawn by their own steps), 1:1 in window coordinates; the call that ends at
    // the last key drops the encodings of keys not drawn since. True while glyphs are on their way.
    bool draw_layers(const dashboard::Scene& scene, StageRenderer& stage, PixelSize target, float scale,
                     std::uint8_t first, std::uint8_t last);
    // Over a layer just drawn, the live previews its image items name (the dashboard browser's).
    void draw_layer_pictures(const Retained& record, StageRenderer& stage, PixelSize target, float width, float height,
                             float scale);
    // Draws the deck's changed pages into their textures, before the stage is drawn: the cards
    // then cost only their quads in the overlay. True while glyphs are on their way.
    bool record_deck(const dashboard::Scene& scene, StageRenderer& stage, float scale);
    // The deck's pages over the stage, each from its own texture at its place in the running
    // switch, faded in the slide-fade mode and cut to the viewer's rectangle `viewer` (logical
    // px). The Dashboard's own card (no record) is the live stage beneath at rest and the deck
    // snapshot during a switch.
    void draw_deck(const dashboard::Scene& scene, StageRenderer& stage, PixelSize target, float scale, double t_ms,
                   const std::array<float, 3>& stage_tone, const dashboard::StageRect& viewer);
    // The viewer's overlay between the clock's stamps: the chrome base unless it was drawn under
    // a docked page, the deck, then the layers over them.
    void draw_overlay(const dashboard::Scene& scene, StageRenderer& stage, PixelSize target, float scale, double t_ms,
                      const std::array<float, 3>& stage_tone, const dashboard::StageRect& viewer, StageReport& report,
                      bool with_base);

    // The flat page's highlights over it, as rounded rects in window px (inside the page's
    // scissor), as `prepare_late_layer` uploaded them.
    void draw_highlights(const dashboard::Scene& scene, PixelSize target);

    // The backdrop (the vignette over the whole target): left as copied by `copy_backdrop`, else
    // drawn, and kept when the whole target was drawn; a frame drawn in part draws it in its box.
    void draw_backdrop(StageRenderer& stage, PixelSize target, const std::array<float, 8>& tone);
    // A frame that drew the backdrop (of `tone`) round a cover only: as one that drew it alike
    // for the keeping, which a later whole frame then makes.
    void backdrop_seen(PixelSize target, const std::array<float, 8>& tone);
    // Whether a full-strength backdrop that nothing can keep (the frame goes straight into the
    // window, whose buffers are no texture to copy) waits for the ring's opaque parts: drawn
    // after them under the depth test, it fills only the pixels they leave.
    bool backdrop_waits(float strength) const;
    void draw_backdrop_behind(StageRenderer& stage, PixelSize target, const std::array<float, 8>& tone);
    static float backdrop_strength(const dashboard::Scene& scene, double t_ms);
    static std::array<float, 8> backdrop_tone(const CylinderColours& colours, float strength);
    std::uint32_t vignette_uniform(const std::array<float, 8>& tone);  // the tone written into vignette_
    bool backdrop_copied_ = false;  // this frame's backdrop came from copy_backdrop
    // The backdrop's samples as last drawn: a texture of the target's format and samples.
    struct Backdrop {
        std::uint32_t texture = 0;
        std::uint32_t width = 0, height = 0, format = 0;
        std::int32_t samples = 0;
        std::array<float, 8> tone{};
    };
    Backdrop backdrop_;

    struct PanelGpu;
    // What the ring draw's later steps read of a panel this frame, by index: a few bytes side
    // by side, so a pass over thousands of panels drawn in the batches visits none of their sets.
    struct PanelFrame {
        float hover = 0.0f;  // the halo's strength
        bool batched = false, facing = true, kept = false, opaque = true;
        bool pill = false, cell_shown = false;
    };
    // What the ring draw reads of a panel, by index: its record's few values and the panel's own
    // at the frame's time. Gathered in ring order ahead of the walk in depth order, by a loop
    // short enough that the loads of many panels overlap, where the walk's long body would wait
    // on each panel's scene entry, raster and record in turn.
    struct PanelFacts {
        const Retained* record = nullptr;  // null: none to draw
        std::uint64_t generation = 0;
        float width = 0.0f, height = 0.0f;
        std::array<float, 3> background{};
        std::uint64_t id = 0;
        std::array<float, 4> plain{};
        float presence = 1.0f, hover = 0.0f, pill = 0.0f;
        bool banded = false;  // the panel carries its pill's records
    };
    // What a chunk of the scene's panels held when its facts were last worked out.
    struct FactsKept {
        std::uint64_t serial = 0;    // the chunk's
        double worked_ms = 0.0;      // the frame time they were worked out at
        double settled_ms = 0.0;     // from when on its panels' fades and pills hold still
    };
    // The ring draw's per-panel lists, refilled every frame; their allocations stay.
    struct Scratch {
        std::vector<PanelFacts> facts;  // kept while their chunk's FactsKept says they hold
        std::vector<FactsKept> facts_kept;
        std::vector<dashboard::Pose> poses;
        std::vector<float> along, flight_scale, depth;
        std::vector<std::size_t> order;
        std::vector<PanelGpu*> drawn;  // null for a batched panel whose set was not needed
        std::vector<PanelFrame> frame;
        std::vector<BatchPanel> batch;  // the batched panels' records, farthest first
    };
    Scratch scratch_;
    // The ghost pane's picture, drawn again when its size or look changes; false when it could
    // not be made (the ghost is then left out).
    bool raster_ghost(const dashboard::Scene& scene, StageRenderer& stage, const dashboard::Box& content, float scale,
                      const CylinderColours& colours);
    // The ghost's label record, under the ghost (`look` its body's, `ring` its ring's blend);
    // false when there is none to draw (no record, no live direct slot).
    bool prepare_ghost_label(const dashboard::Scene& scene, StageRenderer& stage, DirectAtlas& atlas,
                             const dashboard::Camera& camera, const dashboard::Pose& pose,
                             const dashboard::Mat4& view_projection, const StageGeometry& geometry, const PanelLook& look,
                             float ring, float screen_scale, float display_scale, double t_ms, StageReport& report);
    // Re-rasters the panels the budget picks (the rest wait, the first that does not fit carried
    // to the next frame); true while raster work is left.
    bool raster_panels(const dashboard::Scene& scene, StageRenderer& stage, const DirectPass& pass,
                       const std::vector<dashboard::Pose>& poses, const dashboard::Vec3& eye,
                       std::optional<std::size_t> focused, float scale, double t_ms);
    // What tells a panel drawn in its tone in the frame's batches (too small on screen for any of
    // its record) from one drawn from its picture: as the ring's draw tells them.
    struct ToneSize {
        float units_per_px = 0.0f, view_height = 0.0f, content_height = 0.0f, scale = 1.0f;
        double t_ms = 0.0;
    };
    // While the ring only turns: brings the kept textures of the nearest panels in step with
    // their records at `kept_scale` of the content's display size, a band of one back raster a
    // frame, nearest first (all that face at once when `finish_rasters`); the sets of the other
    // panels go. A panel drawn in its tone is among the nearest but takes no picture. Binds
    // targets of its own. True while rasters are left for later frames.
    bool keep_turning_pictures(const dashboard::Scene& scene, StageRenderer& stage, const DirectPass& pass,
                               const std::vector<dashboard::Pose>& poses, const std::vector<std::size_t>& order,
                               const dashboard::Vec3& eye, float kept_scale, const ToneSize& tone_size);
    std::unordered_map<std::uint64_t, std::unique_ptr<PanelGpu>> panels_;  // by panel id
    // The ids of the sets given a texture, those that may still hold one among them: the raster
    // targets' pool asks which sizes the textures want without visiting every set.
    std::vector<std::uint64_t> pictured_ids_;
    // Sets a turning ring's panels let go of as they leave the nearest few, for the panels that
    // come near: a fresh set builds its rect programs.
    std::vector<std::unique_ptr<PanelTextures>> spare_pictures_;
    // The drawn sizes of the textures the sets hold, with whether each is supersampled; drops
    // the ids whose sets are gone or hold none.
    std::vector<std::tuple<std::uint32_t, std::uint32_t, bool>> picture_sizes();
    // The set of the panel at each index as last found, with the panel's id: a pass over the
    // ring finds a panel's set without hashing its id while the panel keeps its place. Beside
    // it, whether the last pass drew the panel in the batches (its set then holds nothing of
    // that frame and need not be visited again while it stays there), whether the set may hold
    // a texture (true until seen without one) and the tone of its record with the record's
    // generation. Cleared whenever sets go.
    struct PanelAt {
        std::uint64_t id = 0;
        PanelGpu* gpu = nullptr;
        bool batched = false;
        bool pictured = true;
        bool toned = false;
        std::uint64_t tone_generation = 0;
        std::array<float, 3> tone{};
    };
    std::vector<PanelAt> panel_at_;
    PanelGpu& panel_gpu(std::size_t index, std::uint64_t id);  // made on first use
    std::uint64_t ring_passes_ = 0;  // the ring draws so far, which stamp the sets they draw
    std::size_t budget_cursor_ = 0;
    std::optional<std::size_t> budget_carry_;
    std::unique_ptr<PanelBodies> flat_;  // the docked dashboard's page, 1:1
    std::unique_ptr<PanelBodies> flat_overlay_;
    std::unique_ptr<PanelBodies> layers_;
    std::unique_ptr<PreviewPictures> layer_pictures_;  // the browser layer's live previews
    std::unique_ptr<DeckCards> cards_;
    std::unique_ptr<DeckSnapshot> snapshot_;  // outlives the cards: a switch back slides it in again
    std::optional<PixelSize> snapshot_taken_;
    std::unique_ptr<render_core::Rects> highlights_;  // the flat page's, made on first use
    std::unique_ptr<PreviewRasters> previews_;  // the browser's previews this target lists
    std::unique_ptr<GhostPanel> ghost_;
    std::unique_ptr<UniBuffer> ghost_body_, ghost_ring_, ghost_label_uni_;
    std::unique_ptr<UniBuffer> vignette_;  // "vignette uni", made on the first drawn vignette
    std::unique_ptr<PanelDirect> ghost_label_;  // the label record's cache, made on first use
    struct GhostLook {
        std::array<float, 4> base{};
        std::array<float, 3> accent{};
        float width = 0, height = 0, scale = 0;
        bool operator==(const GhostLook&) const = default;
    };
    GhostLook ghost_look_;  // what the ghost was last rastered with
    std::uint64_t ghost_generation_ = 0;  // the scene ghost's generation the texture was drawn for
    // The flat page's late layer: what the page carries above its content (its overlay lists as
    // a record of their own, drawn through `flat_overlay_`) and its highlights' rect batch, with
    // what the batch was last uploaded for.
    std::shared_ptr<Retained> overlay_;
    const void* overlay_source_ = nullptr;
    struct LateKey {
        std::vector<std::array<float, 12>> rounded_rects;  // the scene's, as given
        float width = 0, height = 0, scale = 0;
        bool operator==(const LateKey&) const = default;
    };
    std::optional<LateKey> late_key_;
    std::unique_ptr<SheetLayer> sheet_layer_;  // made on the first sheet frame
};

}  // namespace velmar::dashboard_gfx
