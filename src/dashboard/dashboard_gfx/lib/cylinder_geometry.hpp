#pragma once
// The arithmetic of the cylinder pass that needs no GPU: the viewport and the content
// rectangle of a stage, world units per content pixel, the distance at which a panel fills the
// view, the density a panel's raster is sampled at, the viewer's approach easing, and the body
// and band uniforms of one posed panel.
#include <array>
#include <cstdint>

#include "dashboard/dashboard/scene/camera.hpp"
#include "dashboard/dashboard/records/direct_records.hpp"
#include "dashboard/dashboard/records/record_tone.hpp"
#include "dashboard/dashboard_gfx/direct/gl_objects.hpp"
#include "dashboard/dashboard_gfx/exec/render_types.hpp"

namespace velmar::dashboard {
struct Retained;
}

namespace velmar::dashboard_gfx {

using dashboard::Box;

inline constexpr float kTopBar = 48.0f;      // logical px above a flat dashboard
inline constexpr float kBandHeight = 60.0f;  // the header band; its lower 12 px lie behind the body
inline constexpr float kCornerRadius = 10.0f;
inline constexpr float kTanHalfFov = 0.2679492f;  // tan 15°

struct StageGeometry {
    std::int32_t viewport_x = 0, viewport_y = 0;
    std::uint32_t viewport_width = 1, viewport_height = 1;  // physical px
    Box content;              // logical px: where a dashboard shown flat sits, below the top bar
    float units_per_px = 0;   // world units per content px
    float body_height = 0;    // world units
    float band_height = 0;    // world units
};
StageGeometry stage_geometry(const dashboard::StageRect& stage, float scale, PixelSize target);

// Where a dashboard docked flat may draw, in physical px from the target's top left (x, y, w,
// h): the stage below its 48 px top bar, each edge snapped to whole pixels, never empty and
// never outside the target, so the page cannot paint over the bar or the rail.
std::array<std::uint32_t, 4> flat_scissor(const dashboard::StageRect& stage, float scale, PixelSize target);

// The camera distance at which a panel's width fills the view's width (and its body plus bar
// the view's height).
float fill_distance(float aspect);

// Which part of a raster the body samples: a raster lagging behind its wanted density is
// sampled at its own density, stepped down so the sub-rectangle holds still while it catches up.
struct RasterSampling {
    float density = 1.0f;  // texels per content px
    float u_scale = 1.0f, v_scale = 1.0f;
};
float density_step(float density);
RasterSampling raster_sampling(std::uint32_t texture_width, std::uint32_t texture_height, float recorded_scale,
                               float display_scale, float content_width, float content_height);

// The viewer's approach: from `from` toward `target` at `rate` per second, exactly the target
// once within `epsilon`.
double approach_value(double t_ms, double start_ms, double from, double target, double rate, double epsilon);

// Logical screen px per content px of a panel at `distance` from the camera.
float screen_scale(float units_per_px, float distance, float stage_height, float panel_scale);
// The resting border: 4.5 content px, at least 1.5 screen px.
float border_width(float screen_scale, float units_per_px);

struct PanelLook {
    float radius = 1.0f, curve = 0.0f;  // the cylinder's radius (world) and curvature 0..1
    float dim = 0.0f, presence = 1.0f;
    float decoration = 1.0f;            // corners and border fade with it
    std::array<float, 3> stage_colour{};
    std::array<float, 3> ground{};      // the body's colour under direct records
    std::array<float, 3> card{};        // the band's bar
    std::array<float, 3> dock_ground{};  // the band's skirt
};

// The body's uniform: the panel mesh scaled to 1.6 x L on the cylinder, sampling `sampling`
// of its raster (or painted `ground` under direct records).
Uni body_uniform(const dashboard::Mat4& mvp, const StageGeometry& geometry, const PanelLook& look,
                 const RasterSampling& sampling, float screen_scale, float display_scale, Box content_size);
// The band's model: the body's, moved up its own axis to the band's centre.
dashboard::Mat4 band_model(const dashboard::Mat4& body_model, const StageGeometry& geometry);
Uni band_uniform(const dashboard::Mat4& mvp, const StageGeometry& geometry, const PanelLook& look, float screen_scale,
                 float display_scale);

// The clip volume's six faces in world space for a view-projection, each a unit normal pointing
// inside and an offset: a point lies `face[0..2] . p + face[3]` inside the face.
using ClipFaces = std::array<std::array<float, 4>, 6>;
ClipFaces clip_faces(const dashboard::Mat4& view_projection);
// True when everything within `reach` of `centre` (`distance` from the eye) lies outside one
// face by more than a draw's float rounding could move it: the GPU clips away every triangle there.
bool outside_view(const ClipFaces& faces, const dashboard::Vec3& centre, float reach, float distance);

using dashboard::record_tone;

// The hover halo of a panel: a ring just outside the body and its band, fading with `hover`.
// `model` is the body's, `screen_scale` its logical px per content px, `light` a light stage.
Uni halo_uniform(const dashboard::Mat4& view_projection, const dashboard::Mat4& model, const StageGeometry& geometry,
                 const PanelLook& look, float screen_scale, float hover, float zoom, bool light,
                 const std::array<float, 3>& colour);
// The ghost pane's glass: the whole assembly (body and band, centred 24 px above the body's
// centre) with all four corners cut, sampling `sampling` of its raster upside down as a panel
// raster is, under a border of `border` (linear) at half strength. `look.presence` is its fade.
Uni ghost_uniform(const dashboard::Mat4& view_projection, const dashboard::Mat4& model, const StageGeometry& geometry,
                  const PanelLook& look, const RasterSampling& sampling, float screen_scale, float display_scale,
                  const std::array<float, 3>& border);
// The ghost pane's label under it: 96 px below the ghost's centre along its up axis and just in
// front of it, `label_width` px wide and 60 px tall on the ring, at `alpha`.
Uni ghost_label_uniform(const dashboard::Mat4& view_projection, const dashboard::Mat4& model, const StageGeometry& geometry,
                        const PanelLook& look, float label_width, float alpha, float screen_scale, float display_scale);
// A panel flying to the camera (the zoom toward a selected panel, or the panel a switch of
// the docked view leaves): at `along` 1 it faces the camera square on at the distance where its
// width fills `view` (the camera's viewport, logical px), its body below the top bar and its own
// bar in the bar's place, `nudge` world units nearer and scaled down by as much, so it still
// fills it exactly; between, it turns the short way and moves in a straight line.
struct PanelFlight {
    dashboard::Pose pose;
    float scale = 1.0f;
};
PanelFlight flight_pose(const dashboard::Pose& rest, const dashboard::Camera& camera, float along, float nudge,
                        const Box& view);
// A landed panel moved so the top-left corner of its body (`body_height` world units tall)
// falls on a whole physical pixel of the camera's viewport (`view` in logical px,
// `display_scale` physical px each): its content then meets the screen's pixels one to one.
dashboard::Vec3 snap_landing(const PanelFlight& flight, const dashboard::Camera& camera, const Box& view,
                             float body_height, float display_scale);

// The pill over a panel on the ring, from the viewer's decoration layout: the plate and the
// title (billboards that never bend, the title fading to `alpha_floor` on the ring unless hovered),
// the outline round the plate lit by the hover, and the close cell shown while hovered (it
// answers a press then, whether name labels are on or off). Lengths in label px unless said.
struct PillInputs {
    dashboard::DecorationLayout layout;
    float content_width = 1.0f, content_height = 1.0f;  // the pill's records
    float cell_side = 1.0f;                             // the close cell's record
    float pill_size = 1.0f;   // the label metrics' size factor
    float corner = 0.0f;      // the plate's corner radius
    float presence = 1.0f, zoom = 0.0f;
    float pill = 0.0f, hover = 0.0f;  // the panel's two label channels now
    float curve_factor = 1.0f;        // the ring's: 0 on the grid
    float alpha_floor = 1.0f;
    bool light = false;
    std::array<float, 3> stage_colour{};
    std::array<float, 3> halo{};
};
struct PillUniforms {
    bool pill = false;  // the plate, the title and the outline are drawn
    bool cell = false;  // the close cell is drawn
    Uni plate, title, outline, cell_uni;
};
PillUniforms pill_uniforms(const dashboard::Mat4& view_projection, const PillInputs& in, float display_scale);

// Whether a stage colour counts as light (its luminance above 0.4).
bool light_stage(const std::array<float, 3>& stage);

}  // namespace velmar::dashboard_gfx
