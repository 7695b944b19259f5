#pragma once
// The GPU state of the dashboard stage that every render target of one host shares: the panel
// quad mesh (one strip of 48 columns, bent onto the cylinder by the vertex shader), the panel
// and vignette programs with their pipeline states, the panel sampler, a blank texture, the mip
// generator, the stage's images, a pool of multisampled raster targets, and the settings the
// cylinder pass and panel rasters read. Built once by the host with the GL context current and
// touched only by the thread that owns the host.
#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "dashboard/dashboard_gfx/direct/direct_encode.hpp"
#include "dashboard/dashboard_gfx/direct/gl_objects.hpp"
#include "dashboard/dashboard_gfx/exec/render_host.hpp"
#include "dashboard/dashboard_gfx/exec/render_types.hpp"

namespace velmar::render_core {
class GlyphLadder;
class GlyphRasterizer;
class ImageCache;
class Quads;
}  // namespace velmar::render_core

namespace velmar::dashboard {
struct LayerImage;
struct Scene;
}

namespace velmar::dashboard_gfx {

class DirectPass;
class FlatSlot;
class VignetteSheet;
struct CylinderColours;
struct StageDraw;
class LadderAtlas;
class MipGen;
class PanelTextures;

// The glyph ladder and the direct pass built on its atlas: what draws records straight
// through a panel's pose instead of sampling its raster.
struct DirectSlot {
    DirectSlot();
    ~DirectSlot();
    DirectSlot(DirectSlot&&) noexcept;
    DirectSlot& operator=(DirectSlot&&) noexcept;
    std::unique_ptr<render_core::GlyphLadder> ladder;
    std::unique_ptr<LadderAtlas> atlas;  // the encoder's view of the ladder
    std::unique_ptr<DirectPass> pass;
};

enum class FillMode : std::uint8_t { kCut = 0, kLegacy = 1, kUnset = 2 };

struct FillResult {
    bool direct_draw_on = false;
    bool slot_live = false;
    bool operator==(const FillResult&) const = default;
};

// The glyph atlas's side limit for a device limit: kept within 1024..8192.
std::uint32_t atlas_ceiling(std::uint32_t max_texture_2d) noexcept;
// "[viewer] FILL: ..." for a mode and its direct pass's depth biases.
std::string fill_line(bool legacy, const std::array<std::int32_t, 4>& biases);

struct PanelVertex {
    float x = 0, y = 0;  // -0.5..0.5, y up
    float u = 0, v = 0;  // v 0 at the top
};
static_assert(sizeof(PanelVertex) == 16);

inline constexpr int kPanelColumns = 48;
// A batched panel is under 16 px tall: across it one straight column lies within a twentieth of a
// pixel of the curve (two, within a hundredth; eight, within a thousandth), and the software
// renderer's vertex and triangle work for the batches, done on the drawing thread and its raster
// threads, falls with the columns.
inline constexpr int kBatchColumns = 1;

// A batched panel's own part of its body's and band's uniforms; the rest is the batch's.
struct BatchPanel {
    float body_mvp[16] = {};  // column-major, as Uni::mvp
    float band_mvp[16] = {};
    float tone[3] = {};       // the body's ground
    float border = 0.0f;      // the border's width (world), the body's and the band's alike
};
static_assert(sizeof(BatchPanel) == 144, "the batch shader reads a record as nine texels");

struct PanelMesh {
    std::vector<PanelVertex> vertices;  // 2 x (columns + 1)
    std::vector<std::uint16_t> indices;  // 6 x columns
};
PanelMesh panel_mesh(int columns = kPanelColumns);

// The panel shader's fragment source with the header band's anti-aliasing cap, or with the cap
// lifted (a diagnostic build's DASH_NO_AA_CLAMP).
std::string panel_fragment_source(bool lift_aa_cap);
// The vignette's fragment source with its radius and edge strength filled in.
std::string vignette_fragment_source();

// Layers the cylinder pass leaves out, from the words of DASH_AB.
struct AbSkips {
    bool nofar = false, notext = false, norects = false, noground = false, noband = false, novignette = false,
         nopills = false;
};

// A multisampled target a panel raster is drawn into before it is resolved; supersampled
// rasters (scale above 1) need none and keep no texture.
struct MsaaRaster {
    std::uint32_t width = 0, height = 0;
    std::uint64_t last_used = 0;
    float scale = 1.0f;
    std::uint32_t texture = 0;  // "panel raster msaa", 4 samples; 0 for a supersampled raster
};

enum class Blend : std::uint8_t { kStraight, kPremultiplied };
enum class DepthTest : std::uint8_t { kLess, kLessEqual, kAlways };

// One pipeline's fixed state over its program.
struct StagePipeline {
    std::uint32_t program = 0;
    Blend blend = Blend::kStraight;
    bool depth_write = true;
    DepthTest depth = DepthTest::kLess;
    std::int32_t bias = 0;
};

// What one target's draw reports for the frame report.
struct StageReport {
    std::size_t drawn = 0;       // panels with a record
    std::size_t encoded = 0;     // panels whose layer was encoded this frame
    bool pending = false;        // glyphs or a deferred rebuild still to come
    // A sheet's glyphs drawn now are still being rastered, or a turning ring's kept textures
    // are rastered over the frames to come: the window is drawn again at the next wake rather
    // than asking for one.
    bool rasters_in_flight = false;
    std::vector<RecordSummary> records;
    std::vector<RecordSummary> previews;  // the browser's previews, by dashboard id
    // Every current preview's id when a preview was rastered in this draw; empty otherwise.
    std::vector<std::uint64_t> preview_ids;
    std::uint32_t flat_builds = 0;  // a sheet's: 1 when its direct layers encoded this frame
    std::vector<ImageMiss> image_misses;  // a sheet's: the images its encodes missed
};

// The cover of a frame (dashboard::SceneCover) in the target's pixels.
struct TargetCover {
    PixelRect box;
    std::array<float, 4> colour{};  // linear light, opaque
};

class StageRenderer {
public:
    // Stops with the failing shader's name and line when a program does not build.
    static std::expected<std::unique_ptr<StageRenderer>, std::string> create(std::uint32_t sample_count);
    ~StageRenderer();
    StageRenderer(const StageRenderer&) = delete;
    StageRenderer& operator=(const StageRenderer&) = delete;

    void apply(const StageUpdate& update);

    // One stage frame of `scene` into the bound framebuffer of `target` physical pixels, with the
    // drawing state `sheet` the target keeps; `t_ms` is the process clock the scene's motion is
    // read at. In order: the previews' rasters, the backdrop and the layers under the panels,
    // then the ring (`draw_cylinder`) or, for a dashboard docked flat, its page with its late
    // layer (`prepare_late_layer`), then the deck and the layers over it.
    // With `hole`, a cover's box (see frame_cover), only what lies round it is drawn.
    StageReport draw_frame(VignetteSheet& sheet, const dashboard::Scene& scene, const DirectPass& pass,
                           PixelSize target, float scale, double t_ms, const CylinderColours& colours,
                           std::optional<PixelRect> hole = std::nullopt);
    // The scene's cover as a whole frame of it may leave it undrawn, to be filled after: none
    // while anything the frame draws would show over it or wants the samples beneath it (panels,
    // the ghost, previews, the deck's cards, a flat page, a layer above the cover's, a backdrop
    // short of full strength), or when its box does not lie on whole pixels.
    std::optional<TargetCover> frame_cover(const dashboard::Scene& scene, PixelSize target, float scale, double t_ms) const;
    // The ring's pass: the ghost's raster, every panel posed on the ring with its record, band,
    // halo and pill, and the ghost among them.
    void draw_cylinder(VignetteSheet& sheet, const StageDraw& draw, StageReport& report);
    // The flat page's late layer made ready without drawing: the record of what the page carries
    // above its content, and its highlights' rect batch uploaded when they, the size or the
    // scale changed.
    void prepare_late_layer(VignetteSheet& sheet, const StageDraw& draw);
    // Keeps the direct slot in line with the wanted fill mode (rebuilt only when the mode
    // changes, refused on a single-sampled stage) and steps its glyph ladder once a frame.
    // `fonts` makes the ladder's rasteriser on its worker thread.
    FillResult set_fill(const std::function<std::unique_ptr<render_core::GlyphRasterizer>()>& fonts, bool direct_wanted,
                        bool legacy_wanted);
    // Builds the direct slot for a fill mode when there is none (refused on a single-sampled
    // stage): the window's first frame finds its ladder's worker already rastering.
    void make_direct_slot(const std::function<std::unique_ptr<render_core::GlyphRasterizer>()>& fonts, FillMode mode);
    DirectSlot* direct_slot() noexcept { return direct_slot_ ? &*direct_slot_ : nullptr; }
    FillMode fill_mode() const noexcept { return fill_mode_; }
    std::uint64_t direct_generation() const noexcept { return direct_generation_; }
    std::uint64_t ladder_frame() const noexcept { return ladder_frame_; }
    // Handed to every ladder the stage builds (and to a live one at once).
    void set_ladder_waker(std::function<void()> waker);

    // Draws the panel mesh with one of the panel pipelines, its 192-byte uniform buffer and a
    // texture (the blank one for paths that sample none).
    void draw_quad(const StagePipeline& pipeline, std::uint32_t uniform, std::uint32_t texture) const;
    // A turning ring's panel body from its kept texture: the panel pipeline, sampled without
    // anisotropy (on a software renderer an anisotropic fetch of an oblique panel costs several
    // times a plain trilinear one, and a moving panel shows no difference).
    void draw_kept_body(std::uint32_t uniform, std::uint32_t texture) const;
    // Many panels' bodies (`kind` kBodies, the ground pipeline's state) or bands (kBands, the
    // band pipeline's, `cut` as there) in one draw, in the order of the panels last given to
    // `set_batch`. A panel a few pixels tall drawn this way costs its pixels, not a draw.
    // `set_batch` takes the frame's batched panels, which stay alive until its draws are done,
    // and the fields of the body's and the band's uniforms that all of them share (their
    // matrices, the body's ground and the border's width are each panel's own).
    enum class Batch : std::uint8_t { kBodies, kBands };
    void set_batch(std::span<const BatchPanel> panels, const Uni& body, const Uni& band);
    void draw_batch(Batch kind, bool cut) const;
    // Only the depth of a body's fully covered interior, on the body's uniform buffer: drawn
    // nearest first before the ring, it lets the early depth test skip the fragments an opaque
    // body will cover anyway (the backs and bands behind the facing panels).
    void draw_interior_depth(std::uint32_t uniform) const;
    // One screen-covering triangle tinted toward the edges; `uniform` holds the 32-byte VigUni.
    // An `opaque` one (full strength) replaces what lies under it without blending or a depth
    // test: the same pixels, without reading the target's back (a software renderer decodes and
    // encodes every sRGB pixel it blends).
    void draw_vignette(std::uint32_t uniform, bool opaque = false) const;
    // The opaque vignette at the far plane, only where the depth still holds its clear value:
    // the pixels no opaque draw before it took.
    void draw_vignette_behind(std::uint32_t uniform) const;
    // The fixed state the vignette's draw leaves, set without drawing (for its samples copied instead).
    void use_vignette_state() const;

    // The index of a pooled target of that size and scale class (scale above 1 or not).
    std::size_t msaa_target(std::uint32_t format, std::uint32_t width, std::uint32_t height, float scale);

    std::uint32_t sample_count() const noexcept { return sample_count_; }
    std::uint32_t max_texture_2d() const noexcept { return max_texture_2d_; }
    std::uint32_t quad_index_count() const noexcept { return 288; }
    std::uint32_t mesh_array() const noexcept { return mesh_vao_; }
    std::uint32_t panel_sampler() const noexcept { return panel_sampler_; }
    std::uint32_t blank_texture() const noexcept { return blank_; }
    const StagePipeline& panel_pipeline() const noexcept { return panel_; }
    const StagePipeline& label_pipeline() const noexcept { return label_; }
    const StagePipeline& band_pipeline(bool cut) const noexcept { return cut ? band_cut_ : band_; }
    const StagePipeline& ground_pipeline() const noexcept { return ground_; }
    const StagePipeline& vignette_pipeline() const noexcept { return vignette_; }
    const MipGen& mipgen() const noexcept { return *mipgen_; }

    const ImageMap& images() const noexcept { return images_; }
    std::uint64_t image_generation() const noexcept { return image_generation_; }
    render_core::ImageCache& image_table() { return *image_table_; }
    render_core::Quads& image_quads() { return *image_quads_; }
    // Before a frame: every image the table does not hold yet, or that came again with new
    // pixels, becomes a texture of `image_quads`.
    void upload_images();
    // Fills and uploads `image_quads` with the chrome base's picture at the window's logical size;
    // an image removed since it was uploaded is not drawn.
    void prepare_layer_image(const dashboard::LayerImage& image, float width, float height, float scale);
    render_core::Quads& picture_quads() { return *picture_quads_; }
    std::vector<MsaaRaster>& msaa_rasters() { return msaa_rasters_; }
    // Drops the multisampled raster targets that no raster needs (`needed` says no), but keeps,
    // while `rasters_on`, one of scale up to 1 within `reserve` that a raster used in the last
    // 600 frames; the others keep their order.
    void prune_msaa_rasters(const std::function<bool(const MsaaRaster&)>& needed, bool rasters_on, PixelSize reserve);
    // The dashboard previews' rasters, shared by every target, by preview id.
    std::unordered_map<std::uint64_t, std::unique_ptr<PanelTextures>>& previews() { return previews_; }
    // The preview's set when it holds a finished picture; null otherwise.
    const PanelTextures* preview_picture(std::uint64_t id) const;
    std::vector<ImageMiss>& image_misses() { return image_misses_; }
    // The flat slots rasters encode their ops into, one pool for every target (drawn one after
    // another): each stage frame starts again at the first, and each raster takes the next.
    void begin_raster_slots() noexcept { raster_slots_used_ = 0; }
    FlatSlot& next_raster_slot();
    std::size_t raster_slot_count() const noexcept { return raster_slots_.size(); }

    bool snapshot_requested = false;
    std::uint64_t rebuild_cap = 3;
    std::uint64_t lod_k = 8;
    float lod_ms = 6.0f;
    std::uint64_t lod_glass = 3;
    AbSkips ab_skips;
    // The most batched panels one draw's buffer texture holds, from the device's limit (at least
    // 65,536 texels, 9 a panel); a larger batch is drawn in runs of this many, each uploaded anew.
    std::size_t batch_run = 0;

private:
    StageRenderer() = default;

    std::uint32_t sample_count_ = 4;
    std::uint32_t max_texture_2d_ = 0;
    std::uint32_t mesh_vao_ = 0, mesh_vb_ = 0, mesh_ib_ = 0;
    StagePipeline panel_, label_, band_, band_cut_, ground_, interior_, vignette_;
    // The batched panels: the panels' records as a buffer texture, an index buffer that lays
    // the panel mesh's triangles over consecutive slots (grown as batches grow), the batch's
    // shared uniforms and the ground and label programs that read them.
    std::uint32_t batch_vao_ = 0, batch_ib_ = 0, batch_panels_ = 0, batch_texture_ = 0;
    std::uint32_t batch_ground_ = 0, batch_label_ = 0;
    std::size_t batch_slots_ = 0;  // the panels the index buffer covers
    std::span<const BatchPanel> batch_;  // the panels of the last set_batch
    bool batch_uploaded_ = false;        // all of them are in the buffer texture
    std::unique_ptr<UniBuffer> batch_body_, batch_band_;
    std::uint32_t panel_sampler_ = 0;
    std::uint32_t kept_sampler_ = 0;  // bilinear of the nearest level, no anisotropy: draw_kept_body's
    std::uint32_t blank_ = 0;
    std::unique_ptr<MipGen> mipgen_;
    ImageMap images_;
    std::uint64_t image_generation_ = 0;
    std::unique_ptr<render_core::ImageCache> image_table_;
    std::unordered_set<ImageKey, render_core::ImageRequestHash> fresh_images_;  // added since their upload
    std::unique_ptr<render_core::Quads> image_quads_, picture_quads_;
    std::vector<MsaaRaster> msaa_rasters_;
    std::unordered_map<std::uint64_t, std::unique_ptr<PanelTextures>> previews_;
    std::vector<ImageMiss> image_misses_;
    std::vector<std::unique_ptr<FlatSlot>> raster_slots_;
    std::size_t raster_slots_used_ = 0;
    std::optional<DirectSlot> direct_slot_;
    FillMode fill_mode_ = FillMode::kUnset;
    std::uint64_t direct_generation_ = 0;
    std::uint64_t ladder_frame_ = 0;
    std::function<void()> ladder_waker_;

public:
    // Preparation counters since the last frame report, zeroed when the slot is rebuilt. A frame
    // with a deferred rebuild asks for the next one through its report's `pending`.
    std::uint32_t rebuilds = 0, deferred = 0, flat_builds = 0;
    float flat_build_ms = 0.0f;
    std::uint32_t lod_rasters = 0;  // picture-path panel rasters
    std::uint32_t preview_rasters = 0;  // the browser's previews
    float lod_raster_ms = 0.0f;
};

}  // namespace velmar::dashboard_gfx
