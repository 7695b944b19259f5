/*
 * Turns a stage rectangle in logical px into the world sizes, poses and uniform blocks that the
 * curved panels and their decorations are drawn with. Nothing here keeps state, so each result
 * depends on its arguments alone. `stage_geometry` comes first, since its `units_per_px` is what
 * the panel, band, ghost and halo builders use to turn content px into world units.
 * `raster_sampling` and `screen_scale` supply the texture fractions and the on-screen size that
 * line widths depend on. `flight_pose` brings a panel up to the camera, and `snap_landing` then
 * takes its result and lines it up with whole pixels.
 */
#include "dashboard/dashboard_gfx/lib/cylinder_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "dashboard/dashboard/records/retained.hpp"
#include "dashboard/dashboard/scene/animation.hpp"

namespace velmar::dashboard_gfx {
namespace {

void copy_matrix(const dashboard::Mat4& from, float (&to)[16]) { std::copy(from.m.begin(), from.m.end(), to); }

dashboard::Mat4 pose_matrix_of(const dashboard::Quat& rotation, const dashboard::Vec3& position) {
    return dashboard::pose_matrix(dashboard::Pose{rotation, position});
}

}  // namespace

StageGeometry stage_geometry(const dashboard::StageRect& stage, float scale, PixelSize target) {
    StageGeometry geometry;
    const auto width = static_cast<std::int64_t>(target.width), height = static_cast<std::int64_t>(target.height);
    // The origin is held inside the target so at least one column remains to its right. The target
    // must be at least one pixel each way, because std::clamp needs its upper bound to be no lower
    // than zero.
    const std::int64_t x = std::clamp<std::int64_t>(std::llround(std::floor(stage.x * scale)), 0, width - 1);
    const std::int64_t y = std::clamp<std::int64_t>(std::llround(std::floor(stage.y * scale)), 0, height - 1);
    geometry.viewport_x = static_cast<std::int32_t>(x);
    geometry.viewport_y = static_cast<std::int32_t>(y);
    // The size is cut to what is left beyond the origin: on a target 1000 wide at scale 1, a stage
    // at x 900 and 200 wide gets a viewport 100 wide.
    geometry.viewport_width = static_cast<std::uint32_t>(
        std::clamp<std::int64_t>(std::llround(std::floor(stage.width * scale)), 1, std::max<std::int64_t>(width - x, 1)));
    geometry.viewport_height = static_cast<std::uint32_t>(std::clamp<std::int64_t>(
        std::llround(std::floor(stage.height * scale)), 1, std::max<std::int64_t>(height - y, 1)));
    // Rounds to a whole physical pixel and returns to logical px: at scale 1.5, 10.2 becomes 15.3,
    // then 15, then 10. The scale must not be zero.
    auto snap = [scale](float value) { return std::round(value * scale) / scale; };
    // The content area starts under the top bar. Its sides are kept at 1 or more, which also keeps
    // the division for `units_per_px` valid.
    geometry.content = {snap(stage.x), snap(stage.y + kTopBar), std::max(snap(stage.width), 1.0f),
                        std::max(snap(std::max(stage.height - kTopBar, 1.0f)), 1.0f)};
    geometry.units_per_px = dashboard::kPanelWidth / geometry.content.w;
    // The body's height comes from the stage's unsnapped size, unlike `units_per_px`, which
    // follows the snapped content width.
    const float per_stage_px = dashboard::kPanelWidth / std::max(stage.width, 1.0f);
    // The body keeps the proportions of the stage below the top bar: 800 wide with 600 left under
    // the bar makes a body 0.75 of the panel's width high. The floor keeps a very low stage from
    // collapsing it.
    geometry.body_height = std::max(stage.height * per_stage_px - kTopBar * per_stage_px, 0.05f);
    geometry.band_height = kBandHeight * geometry.units_per_px;
    return geometry;
}

std::array<std::uint32_t, 4> flat_scissor(const dashboard::StageRect& stage, float scale, PixelSize target) {
    // The same rounding as in `stage_geometry`, so the scissor's edges fall on the content box's
    // pixels.
    const auto snap = [scale](float v) { return std::round(v * scale) / scale; };
    const float x = snap(stage.x), y = snap(stage.y + kTopBar), w = snap(stage.width);
    const float h = snap(std::max(stage.height - kTopBar, 1.0f));
    const auto px = [scale](float v) { return std::round(v * scale); };
    // Saturating: a stage far off the target still leaves one row and column inside it.
    const auto inside = [](float v, std::uint32_t side) {
        // Clamped as a float first, since casting a negative or too large value to an unsigned
        // integer is undefined.
        const float clamped = std::clamp(v, 0.0f, static_cast<float>(side));
        return std::min(static_cast<std::uint32_t>(clamped), side == 0 ? 0u : side - 1);
    };
    const std::uint32_t x0 = inside(px(x), target.width), y0 = inside(px(y), target.height);
    const auto edge = [](float v, std::uint32_t low, std::uint32_t side) {
        // The far edge is at least one past the near one, so the subtractions below cannot wrap.
        // On a target 800 wide, a stage from 900 to 1000 gives x0 = 799 and x1 = 800, one column.
        const float clamped = std::clamp(v, static_cast<float>(low + 1), static_cast<float>(std::max(side, low + 1)));
        return static_cast<std::uint32_t>(clamped);
    };
    const std::uint32_t x1 = edge(px(x + w), x0, target.width), y1 = edge(px(y + h), y0, target.height);
    // Returned as origin and size with y counted from the top; whoever needs a bottom-left origin
    // must flip it.
    return {x0, y0, x1 - x0, y1 - y0};
}

// The distance at which a half-width of 0.8 world units just spans the view, since the view's
// half-width at distance d is d * aspect * kTanHalfFov. An aspect of 1.6 gives 0.5 / kTanHalfFov.
// `snap_landing` uses the same 0.8 for the panel's left edge, so the two must agree.
float fill_distance(float aspect) { return 0.8f / (aspect * kTanHalfFov); }

float density_step(float density) {
    if (density >= 1.0f) return 0.125f;
    // Zero and negative densities end here, before the logarithm. The limit joins up with the
    // formula below, which also gives 1/1024 at exactly 1/128.
    if (density < 1.0f / 128.0f) return 1.0f / 1024.0f;
    // An eighth of the power of two at or below the density.
    return std::exp2(std::floor(std::log2(density))) / 8.0f;
}

// Finds the density a texture really holds and the fraction of it that the content covers. The
// content's width and height must not be zero, as both are divided by.
RasterSampling raster_sampling(std::uint32_t texture_width, std::uint32_t texture_height, float recorded_scale,
                               float display_scale, float content_width, float content_height) {
    const float tw = static_cast<float>(std::max(texture_width, 1u)), th = static_cast<float>(std::max(texture_height, 1u));
    float wanted = recorded_scale * display_scale;
    // The tighter axis decides, so that the content fits the texture both ways.
    const float actual = std::min(tw / content_width, th / content_height);
    // A texture smaller than asked for has its density rounded down to a step. Content 1000 by 800
    // in a 600 by 600 texture, with 1.0 wanted, has 0.6 available; the step is 0.0625, so the
    // density becomes 0.5625 and the fractions 0.9375 and 0.75.
    if (actual < wanted) {
        const float step = density_step(actual);
        // The outer max keeps the density from reaching zero.
        wanted = std::max(std::floor(actual / step) * step, step);
    }
    return {wanted, std::min(content_width * wanted / tw, 1.0f), std::min(content_height * wanted / th, 1.0f)};
}

double approach_value(double t_ms, double start_ms, double from, double target, double rate, double epsilon) {
    const double gap = std::abs(from - target);
    // Leaving here when the gap is already within epsilon keeps the logarithm below positive. A
    // rate of zero or less jumps straight to the target.
    if (rate <= 0.0 || epsilon >= gap) return target;
    // The moment the exponential has shrunk the gap to epsilon: a gap of 100 with epsilon 1 and
    // rate 10 takes ln(100) / 10 s, about 461 ms.
    const double settled = start_ms + std::log(gap / epsilon) / rate * 1000.0;
    // The curve alone would only approach the target, so from that moment the exact value is
    // returned and the motion really ends.
    if (t_ms >= settled) return target;
    // Times before the start count as the start, which holds the value at `from` instead of
    // running the curve backwards.
    return target + (from - target) * std::exp(-rate * std::max(t_ms - start_ms, 0.0) / 1000.0);
}

float screen_scale(float units_per_px, float distance, float stage_height, float panel_scale) {
    // At this distance the view is 2 * distance * kTanHalfFov world units high, spread over the
    // stage's height in px. The floors keep a camera at the panel or an empty stage from dividing
    // by zero.
    const float world_per_screen_px = std::max(distance, 0.01f) * 2.0f * kTanHalfFov / std::max(stage_height, 1.0f);
    // The result is screen px per content px: 0.002 units per content px against 0.004 per screen
    // px gives 0.5, a panel shown at half size.
    return units_per_px / world_per_screen_px * panel_scale;
}

float border_width(float screen_scale, float units_per_px) {
    // At least 4.5 content px, and at least 1.5 px on screen for distant panels. The two meet at a
    // screen scale of 1/3; at 0.1 the border is 15 content px wide, which shows as 1.5.
    return std::max(1.5f / std::max(screen_scale, 0.001f), 4.5f) * units_per_px;
}

Uni body_uniform(const dashboard::Mat4& mvp, const StageGeometry& geometry, const PanelLook& look,
                 const RasterSampling& sampling, float screen_scale, float display_scale, Box content_size) {
    Uni uni;
    copy_matrix(mvp, uni.mvp);
    const float u = geometry.units_per_px;
    const float border = border_width(screen_scale, u);
    uni.params[0] = dashboard::kPanelWidth, uni.params[1] = geometry.body_height;
    uni.params[2] = look.radius, uni.params[3] = look.curve;
    // `decoration` scales both the corner radius and the 0.7 written below, so at 0 the corners
    // are square and that term is gone.
    uni.params2[0] = look.dim, uni.params2[1] = look.presence, uni.params2[2] = kCornerRadius * u * look.decoration;
    uni.uv_rect[0] = sampling.u_scale, uni.uv_rect[2] = sampling.v_scale, uni.uv_rect[3] = 0.7f * look.decoration;
    std::copy(look.stage_colour.begin(), look.stage_colour.end(), uni.bg);
    uni.bg[3] = 1.0f;
    // Only the width is written; the border's colour components stay as `Uni` starts them.
    uni.border[3] = border;
    uni.content[0] = std::max(content_size.w, 1.0f), uni.content[1] = std::max(content_size.h, 1.0f);
    // Physical pixels per content px, as the screen scale counts logical ones.
    uni.content[2] = screen_scale * display_scale;
    std::copy(look.ground.begin(), look.ground.end(), uni.ground);
    uni.ground[3] = 1.0f;
    return uni;
}

dashboard::Mat4 band_model(const dashboard::Mat4& body_model, const StageGeometry& geometry) {
    // Up the body's own y axis by half its height plus 18 px: the band's centre, its lower
    // 12 px behind the body's top edge.
    const float lift = geometry.body_height / 2.0f + 18.0f * geometry.units_per_px;
    dashboard::Mat4 model = body_model;
    // Column 1 of the matrix is the body's up axis and elements 12 to 14 are its translation, so
    // the band follows the body's tilt. A centre 18 px up with 12 px tucked behind makes the band
    // 60 px tall, its top 48 px above the body: the same 48 px that the ghost and the halo add to
    // their height.
    for (int row = 0; row < 3; ++row) model.m[static_cast<std::size_t>(12 + row)] += body_model.at(row, 1) * lift;
    return model;
}

Uni band_uniform(const dashboard::Mat4& mvp, const StageGeometry& geometry, const PanelLook& look, float screen_scale,
                 float display_scale) {
    Uni uni;
    copy_matrix(mvp, uni.mvp);
    const float u = geometry.units_per_px;
    uni.params[0] = dashboard::kPanelWidth, uni.params[1] = geometry.band_height;
    uni.params[2] = look.radius, uni.params[3] = look.curve;
    uni.params2[0] = look.dim, uni.params2[1] = look.presence, uni.params2[2] = kCornerRadius * u * look.decoration;
    uni.uv_rect[3] = 0.7f * look.decoration;
    std::copy(look.stage_colour.begin(), look.stage_colour.end(), uni.bg);
    uni.bg[3] = 1.0f;
    uni.border[3] = border_width(screen_scale, u);
    // The height is the band's fixed height in px, not the body's content height.
    uni.content[0] = geometry.content.w, uni.content[1] = kBandHeight, uni.content[2] = screen_scale * display_scale;
    // The band's ground is the card colour, where the body uses `look.ground`; the dock's colour
    // goes in its own slot with the bar's edge beside it.
    std::copy(look.card.begin(), look.card.end(), uni.ground);
    uni.ground[3] = 1.0f;
    std::copy(look.dock_ground.begin(), look.dock_ground.end(), uni.band);
    // Measured from the band's centre, which `band_model` puts 18 px above the body's top edge.
    // Changing one offset means changing the other.
    uni.band[3] = -18.0f * u;  // the bar starts at the body's top edge
    return uni;
}

// Builds the six planes of the view volume from the rows of the matrix, each facing inward, so a
// point inside gives a value of zero or more on all of them.
ClipFaces clip_faces(const dashboard::Mat4& view_projection) {
    ClipFaces faces{};
    for (int axis = 0; axis < 3; ++axis) {
        for (const int side : {0, 1}) {
            // The order is the two x planes, then y, then z, with the w + axis plane first in each
            // pair.
            std::array<float, 4>& face = faces[static_cast<std::size_t>(axis * 2 + side)];
            const float sign = side == 0 ? 1.0f : -1.0f;  // w + x >= 0, then w - x >= 0, ...
            for (int column = 0; column < 4; ++column)
                face[static_cast<std::size_t>(column)] =
                    view_projection.at(3, column) + sign * view_projection.at(axis, column);
            const float length = std::sqrt(face[0] * face[0] + face[1] * face[1] + face[2] * face[2]);
            // Dividing by the normal's length turns a plane's value into a distance in world
            // units, which `outside_view` needs to compare it with a reach. The floor avoids
            // dividing by zero.
            for (float& value : face) value /= std::max(length, 1e-20f);
        }
    }
    return faces;
}

// Tests a sphere of radius `reach` against each plane and reports it outside only when it lies
// wholly behind one of them. A sphere just past a corner may still count as visible, which costs a
// draw but never drops a panel in view.
bool outside_view(const ClipFaces& faces, const dashboard::Vec3& centre, float reach, float distance) {
    // A hundredth of the reach for a rotation's rounding, a thousandth of the distance for the
    // clip coordinates' (a few float steps of numbers that size would do).
    const float spare = reach * 1.01f + 0.001f * distance + 0.001f;
    // With reach 1 and distance 10 the allowance is 1.021, so a centre 1.02 behind a plane is
    // still kept.
    for (const std::array<float, 4>& face : faces)
        if (face[0] * centre.x + face[1] * centre.y + face[2] * centre.z + face[3] < -spare) return true;
    return false;
}

Uni ghost_uniform(const dashboard::Mat4& view_projection, const dashboard::Mat4& model, const StageGeometry& geometry,
                  const PanelLook& look, const RasterSampling& sampling, float screen_scale, float display_scale,
                  const std::array<float, 3>& border) {
    const float u = geometry.units_per_px;
    dashboard::Mat4 centred = model;
    // The quad is 48 px taller than the body, so raising its centre by half of that leaves its
    // bottom edge on the body's own.
    for (int row = 0; row < 3; ++row) centred.m[static_cast<std::size_t>(12 + row)] += model.at(row, 1) * 24.0f * u;
    Uni uni;
    copy_matrix(view_projection * centred, uni.mvp);
    uni.params[0] = dashboard::kPanelWidth, uni.params[1] = geometry.body_height + 48.0f * u;
    uni.params[2] = look.radius, uni.params[3] = look.curve;
    uni.params2[1] = look.presence, uni.params2[2] = kCornerRadius * u;
    uni.params2[3] = -1.0f;  // the label shader's glass: every corner cut
    // v starts at 1 and runs backwards, the reverse of the direction `body_uniform` sets for its
    // raster.
    uni.uv_rect[0] = sampling.u_scale, uni.uv_rect[1] = 1.0f, uni.uv_rect[2] = -sampling.v_scale;
    uni.uv_rect[3] = 0.5f;
    std::copy(look.stage_colour.begin(), look.stage_colour.end(), uni.bg);
    uni.bg[3] = 1.0f;
    std::copy(border.begin(), border.end(), uni.border);
    // The same 1.5 px screen minimum as `border_width`, but with a floor of 3 content px instead
    // of 4.5.
    uni.border[3] = std::max(1.5f / std::max(screen_scale, 0.001f), 3.0f) * u;
    uni.content[0] = std::max(geometry.content.w, 1.0f), uni.content[1] = std::max(geometry.content.h, 1.0f);
    uni.content[2] = screen_scale * display_scale;
    return uni;
}

Uni ghost_label_uniform(const dashboard::Mat4& view_projection, const dashboard::Mat4& model, const StageGeometry& geometry,
                        const PanelLook& look, float label_width, float alpha, float screen_scale, float display_scale) {
    constexpr float kBelow = 96.0f, kHeight = 60.0f, kInFront = 0.005f;  // px, px, world units
    const float u = geometry.units_per_px;
    dashboard::Mat4 placed = model;
    // The label's centre goes 96 px down from the model's origin along its own up axis, and
    // slightly out along its z axis so that it does not share the panel's depth.
    for (int row = 0; row < 3; ++row)
        placed.m[static_cast<std::size_t>(12 + row)] += -model.at(row, 1) * kBelow * u + model.at(row, 2) * kInFront;
    Uni uni;
    copy_matrix(view_projection * placed, uni.mvp);
    uni.params[0] = label_width * u, uni.params[1] = kHeight * u;
    uni.params[2] = look.radius, uni.params[3] = look.curve;
    // The label fades by its own `alpha`; `look.presence` has no part in it.
    uni.params2[1] = alpha;
    std::copy(look.stage_colour.begin(), look.stage_colour.end(), uni.bg);
    uni.bg[3] = 1.0f;
    uni.content[0] = std::max(label_width, 1.0f), uni.content[1] = kHeight;
    uni.content[2] = screen_scale * display_scale;
    return uni;
}

PanelFlight flight_pose(const dashboard::Pose& rest, const dashboard::Camera& camera, float along, float nudge,
                        const Box& view) {
    // The camera must be this far away for the panel to fill the view's width.
    const float fill = fill_distance(view.w / std::max(view.h, 1.0f));
    // Moving nearer by `nudge` would make the panel look larger, so it shrinks in the same ratio:
    // a fill distance of 2 with a nudge of 0.5 gives distance 1.5 and scale 0.75, the same size on
    // screen.
    const float scale = (fill - nudge) / std::max(fill, 0.000001f);
    const dashboard::Vec3 backward = dashboard::rotate(camera.orientation, {0.0f, 0.0f, 1.0f});
    // The body's centre lands half the top bar below the view's centre: the bar takes the top.
    const float drop = kTopBar / 2.0f * (dashboard::kPanelWidth / std::max(view.w, 1.0f)) * scale;
    // The camera looks along its negative z axis, so subtracting `backward` puts the landing in
    // front of the eye.
    const dashboard::Vec3 landing{camera.eye.x - backward.x * (fill - nudge) - camera.up.x * drop,
                                  camera.eye.y - backward.y * (fill - nudge) - camera.up.y * drop,
                                  camera.eye.z - backward.z * (fill - nudge) - camera.up.z * drop};
    const dashboard::PoseTransition flight{.kind = dashboard::PoseTransition::kMoving,
                                           .from = rest,
                                           .to = dashboard::Pose{camera.orientation, landing}};
    // `along` runs from 0 at rest to 1 at the landing. The scale returned is the landing's
    // whatever `along` is.
    return PanelFlight{dashboard::pose_transition_at(flight, std::clamp(along, 0.0f, 1.0f)), scale};
}

// Shifts a landed panel so that its top-left corner falls on a whole physical pixel, and returns
// the new position. The rotation and the scale are left alone.
dashboard::Vec3 snap_landing(const PanelFlight& flight, const dashboard::Camera& camera, const Box& view,
                             float body_height, float display_scale) {
    const dashboard::Pose& pose = flight.pose;
    const dashboard::Vec3 right = dashboard::rotate(pose.rotation, {1.0f, 0.0f, 0.0f});
    const dashboard::Vec3 up = dashboard::rotate(pose.rotation, {0.0f, 1.0f, 0.0f});
    const float k = flight.scale;
    // The body's top-left corner: half the width to the left and half the height up from its
    // centre, both shrunk by the flight's scale.
    const dashboard::Vec3 corner{pose.position.x + (-right.x * 0.8f + up.x * body_height / 2.0f) * k,
                                 pose.position.y + (-right.y * 0.8f + up.y * body_height / 2.0f) * k,
                                 pose.position.z + (-right.z * 0.8f + up.z * body_height / 2.0f) * k};
    const dashboard::Mat4 vp = camera.projection * camera.view;
    float clip[4];
    for (int row = 0; row < 4; ++row)
        clip[row] = vp.at(row, 0) * corner.x + vp.at(row, 1) * corner.y + vp.at(row, 2) * corner.z + vp.at(row, 3);
    // A corner at or behind the eye has no place on the screen, so the position is returned
    // unmoved; the negated test catches NaN as well.
    if (!(clip[3] > 0.0f)) return pose.position;
    // Clip space runs from -1 to 1, mapped here to 0 up to the view's width in physical pixels. y
    // is flipped because clip space grows upward.
    const float px = (clip[0] / clip[3] + 1.0f) / 2.0f * view.w * display_scale;
    const float py = (1.0f - clip[1] / clip[3]) / 2.0f * view.h * display_scale;
    // The shift is at most half a pixel each way: a corner at (99.7, 40.2) gives dx 0.3 and dy
    // -0.2, moving the panel right by 0.3 and up by 0.2.
    const float dx = std::round(px) - px, dy = std::round(py) - py;
    const dashboard::Vec3 to_eye{camera.eye.x - pose.position.x, camera.eye.y - pose.position.y,
                                 camera.eye.z - pose.position.z};
    const float distance = std::max(std::sqrt(to_eye.x * to_eye.x + to_eye.y * to_eye.y + to_eye.z * to_eye.z), 0.01f);
    // World units covered by one physical pixel at the panel's distance, which turns the pixel
    // shift into a move along its axes.
    const float per_px = distance * 2.0f * kTanHalfFov / (display_scale * std::max(view.h, 1.0f));
    // Screen y grows downward: a corner below its pixel row moves up the panel's own axis.
    return {pose.position.x + (right.x * dx - up.x * dy) * per_px, pose.position.y + (right.y * dx - up.y * dy) * per_px,
            pose.position.z + (right.z * dx - up.z * dy) * per_px};
}

PillUniforms pill_uniforms(const dashboard::Mat4& view_projection, const PillInputs& in, float display_scale) {
    PillUniforms out;
    const dashboard::DecorationLayout& layout = in.layout;
    // Returned as constructed, before any uniform block is filled in.
    if (!layout.has_pill) return out;
    const float fade = dashboard::ramp_fifth(layout.fade);
    // Decorations fade out as the panel zooms in and are gone at zoom 1.
    const float base = fade * in.presence * (1.0f - in.zoom);
    const float hover = std::clamp(in.hover, 0.0f, 1.0f);
    const float content_scale = layout.content_scale * display_scale;
    const auto billboard = [&](const dashboard::Vec3& at, float width, float height, float alpha, float content_w,
                               float content_h) {
        Uni uni;
        copy_matrix(view_projection * pose_matrix_of(layout.orientation, at), uni.mvp);
        // Radius 1 with curve 0: these quads are flat, unlike the panels, which take both values
        // from their look.
        uni.params[0] = width, uni.params[1] = height, uni.params[2] = 1.0f, uni.params[3] = 0.0f;
        uni.params2[1] = alpha;
        std::copy(in.stage_colour.begin(), in.stage_colour.end(), uni.bg);
        uni.bg[3] = 1.0f;
        uni.content[0] = std::max(content_w, 1.0f), uni.content[1] = std::max(content_h, 1.0f);
        uni.content[2] = content_scale;
        return uni;
    };
    const float width = layout.pill_size[0], height = layout.pill_size[1];
    // Nearly invisible parts are skipped. The flag further down tests `shown` again, because a
    // full `pill` can still end near zero: at zoom 0.998 `base` is at most about 0.002 while fade
    // and presence stay within 1.
    if (in.pill > 0.003f) {
        const float shown = base * in.pill;
        const float text = dashboard::lift_toward_one(in.alpha_floor, 1.0f - in.curve_factor, in.hover);
        out.plate = billboard(layout.pill_position, width, height, shown, in.content_width, in.content_height);
        out.title = billboard(layout.pill_position, width, height, shown * text, in.content_width, in.content_height);
        // The outline: a ring just inside the plate's edge, never thinner than 1.5 screen px.
        const float world_per_px = width / std::max(in.content_width, 1.0f);
        const float k = layout.size_factor / std::max(in.pill_size, 1.0f);
        // On screen the full width is the larger of 1.5 and 4.5 * k px: k = 0.2 gives 1.5 and k =
        // 1 gives 4.5. Dividing by the content scale and multiplying by `world_per_px` turns it
        // into world units, and the last factor halves it.
        const float half_width = std::max(1.5f / std::max(k, 0.001f), 4.5f) * k /
                                 std::max(layout.content_scale, 0.001f) * world_per_px * 0.5f;
        Uni& ring = out.outline;
        // The zero alpha is a placeholder; the next line sets the real one.
        ring = billboard(layout.pill_position, width, height, 0.0f, in.content_width, in.content_height);
        // Hover raises the opacity from 0.45 to 0.9 on a light stage, but only to 0.5 on a dark
        // one.
        ring.params2[1] = (in.light ? 0.45f * hover + 0.45f : 0.05f * hover + 0.45f) * shown;
        ring.params2[2] = in.corner * world_per_px;
        ring.params2[3] = half_width;
        ring.uv_rect[3] = -half_width;
        // The halo colour is multiplied by hover, so the outline is black at rest and takes on its
        // colour as the pointer arrives.
        const float tone = (in.light ? 0.62f : 1.0f) * hover;
        for (int channel = 0; channel < 3; ++channel) ring.bg[channel] = in.halo[static_cast<std::size_t>(channel)] * tone;
        out.pill = shown > 0.003f;
    }
    if (in.hover > 0.003f) {
        const float side = layout.label_width;
        // The cell depends on hover and `base` but not on `in.pill`, so it can show while the pill
        // is hidden.
        out.cell_uni = billboard(layout.label_position, side, side, hover * base, in.cell_side, in.cell_side);
        out.cell = hover * base > 0.003f;
    }
    return out;
}

bool light_stage(const std::array<float, 3>& stage) {
    // Rec. 709 luminance weights: a grey of 0.5 scores 0.5 and counts as light, pure green scores
    // 0.7152 and does too, pure red at 0.2126 does not.
    return 0.2126f * stage[0] + 0.7152f * stage[1] + 0.0722f * stage[2] > 0.4f;
}

Uni halo_uniform(const dashboard::Mat4& view_projection, const dashboard::Mat4& model, const StageGeometry& geometry,
                 const PanelLook& look, float screen_scale, float hover, float zoom, bool light,
                 const std::array<float, 3>& colour) {
    const float u = geometry.units_per_px;
    // At least 5 content px wide, and never thinner than 1.5 screen px however far the panel is.
    const float ring_px = std::max(1.5f / std::max(screen_scale, 0.001f), 5.0f);
    // The ring's own width plus a 5 px gap around the panel. At screen scale 0.2 the ring is 7.5
    // px wide, so the quad reaches 12.5 px past each edge.
    const float grow = (ring_px + 5.0f) * u;
    // The assembly's centre: 24 px above the body's, half the band's 48 px showing above it.
    dashboard::Mat4 centred = model;
    for (int row = 0; row < 3; ++row) centred.m[static_cast<std::size_t>(12 + row)] += model.at(row, 1) * 24.0f * u;
    Uni uni;
    copy_matrix(view_projection * centred, uni.mvp);
    uni.params[0] = dashboard::kPanelWidth + 2.0f * grow;
    // The body and the 48 px of band above it, grown by the same amount at the top and bottom as
    // at the sides.
    uni.params[1] = geometry.body_height + 48.0f * u + 2.0f * grow;
    uni.params[2] = look.radius, uni.params[3] = look.curve;
    const float half_width = ring_px / 2.0f * u;
    // Stronger on a light stage, nothing without hover, and faded out by the time the zoom reaches
    // 1.
    uni.params2[1] = look.presence * hover * (light ? 0.9f : 0.5f) * (1.0f - zoom);
    // Adding the growth to the radius keeps the ring's corners concentric with the panel's, so the
    // gap stays even around them.
    uni.params2[2] = kCornerRadius * u + grow;
    uni.params2[3] = half_width;
    uni.uv_rect[3] = -half_width;  // the ring lies just inside the quad's edge
    const float tone = light ? 0.62f : 1.0f;
    uni.bg[0] = colour[0] * tone, uni.bg[1] = colour[1] * tone, uni.bg[2] = colour[2] * tone, uni.bg[3] = 1.0f;
    return uni;
}

}  // namespace velmar::dashboard_gfx
