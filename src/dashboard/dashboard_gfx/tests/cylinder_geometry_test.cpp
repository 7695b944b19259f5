// The cylinder pass's arithmetic: stage geometry, the fill distance, raster sampling, the
// approach easing, the body and band uniforms, the clip test of a batched panel, a panel's
// flight to the camera and its pill.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>
#include <vector>

#include "dashboard/dashboard/records/retained.hpp"
#include "dashboard/dashboard_gfx/lib/cylinder_geometry.hpp"

namespace velmar::dashboard_gfx {
namespace {

TEST(StageGeometry, ContentBelowTheTopBarAndWorldUnits) {
    const StageGeometry g = stage_geometry({0, 0, 1600, 900}, 1.0f, {1600, 900});
    EXPECT_FLOAT_EQ(g.content.w, 1600.0f);
    EXPECT_FLOAT_EQ(g.content.h, 852.0f);
    EXPECT_FLOAT_EQ(g.content.y, 48.0f);
    EXPECT_FLOAT_EQ(g.units_per_px, 0.001f);
    EXPECT_NEAR(g.body_height, 0.852f, 1e-6);
    EXPECT_NEAR(g.band_height, 0.06f, 1e-7);
    const float distance = fill_distance(1600.0f / 900.0f);
    EXPECT_NEAR(distance, 1.6794f, 1e-4);
    // At that distance the view is exactly the body plus the bar tall.
    EXPECT_NEAR(2.0f * distance * kTanHalfFov, g.body_height + kTopBar * g.units_per_px, 1e-5);

    // The viewport stays inside the target.
    const StageGeometry clipped = stage_geometry({100, 50, 2000, 2000}, 2.0f, {1000, 800});
    EXPECT_EQ(clipped.viewport_x, 200);
    EXPECT_EQ(clipped.viewport_y, 100);
    EXPECT_EQ(clipped.viewport_width, 800u);
    EXPECT_EQ(clipped.viewport_height, 700u);
}

TEST(RasterSampling, LaggingRastersAreSampledAtASteppedDensity) {
    RasterSampling s = raster_sampling(3200, 1704, 2.0f, 1.0f, 1600, 852);
    EXPECT_FLOAT_EQ(s.density, 2.0f);
    EXPECT_FLOAT_EQ(s.u_scale, 1.0f);
    EXPECT_FLOAT_EQ(s.v_scale, 1.0f);
    s = raster_sampling(3200, 1704, 2.5f, 1.0f, 1600, 852);
    EXPECT_FLOAT_EQ(s.density, 2.0f);
    s = raster_sampling(300, 300, 1.0f, 1.0f, 1000, 1000);
    EXPECT_FLOAT_EQ(s.density, 0.28125f);
    EXPECT_FLOAT_EQ(s.u_scale, 0.9375f);
    s = raster_sampling(4000, 2000, 1.0f, 1.0f, 1000, 500);  // denser than wanted: the wanted part
    EXPECT_FLOAT_EQ(s.u_scale, 0.25f);

    constexpr std::pair<float, float> kSteps[] = {{1.5f, 0.125f},         {0.7f, 1.0f / 16},   {0.3f, 1.0f / 32},
                                                  {0.01f, 1.0f / 1024},   {0.001f, 1.0f / 1024}};
    for (auto [density, step] : kSteps) EXPECT_FLOAT_EQ(density_step(density), step) << density;
}

TEST(ApproachValue, EasesTowardTheTargetAndSettlesExactly) {
    EXPECT_DOUBLE_EQ(approach_value(0, 0, 0, 1, 0, 0.01), 1.0);  // no rate
    EXPECT_DOUBLE_EQ(approach_value(0, 0, 0, 1, 5, 2.0), 1.0);   // already within epsilon
    EXPECT_DOUBLE_EQ(approach_value(0, 100, 0, 1, 5, 0.01), 0.0);  // before its start
    EXPECT_NEAR(approach_value(100 + 1000 * std::log(2.0) / 5, 100, 0, 1, 5, 0.01), 0.5, 1e-9);
    EXPECT_DOUBLE_EQ(approach_value(100 + 1000 * std::log(100.0) / 5, 100, 0, 1, 5, 0.01), 1.0);
}

TEST(PanelUniforms, BodyAndBandShareTheLookAndStackUpright) {
    const StageGeometry g = stage_geometry({0, 0, 1600, 900}, 1.0f, {1600, 900});
    PanelLook look;
    look.radius = 3.0f, look.curve = 0.5f, look.dim = 0.2f, look.presence = 0.9f, look.decoration = 0.5f;
    look.stage_colour = {0.1f, 0.2f, 0.3f};
    look.card = {1, 1, 1};
    look.dock_ground = {0.5f, 0.5f, 0.5f};
    const dashboard::Mat4 identity = dashboard::Mat4::identity();
    EXPECT_FLOAT_EQ(border_width(1.0f, g.units_per_px), 4.5f * g.units_per_px);
    EXPECT_FLOAT_EQ(border_width(0.1f, g.units_per_px), 15.0f * g.units_per_px);

    const Uni body = body_uniform(identity, g, look, {2.0f, 0.5f, 0.75f}, 1.0f, 2.0f, {0, 0, 0, 0});
    EXPECT_FLOAT_EQ(body.params[1], g.body_height);
    EXPECT_FLOAT_EQ(body.params2[2], 10.0f * g.units_per_px * 0.5f);
    EXPECT_FLOAT_EQ(body.uv_rect[0], 0.5f);
    EXPECT_FLOAT_EQ(body.uv_rect[3], 0.35f);
    EXPECT_FLOAT_EQ(body.content[0], 1.0f) << "a content side is at least 1";
    EXPECT_FLOAT_EQ(body.content[2], 2.0f);
    EXPECT_FLOAT_EQ(body.ground[3], 1.0f);

    const Uni band = band_uniform(identity, g, look, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(band.params[1], 0.06f);
    EXPECT_FLOAT_EQ(band.params2[3], 0.0f) << "header band mode";
    EXPECT_FLOAT_EQ(band.band[3], -0.018f);
    EXPECT_FLOAT_EQ(band.ground[0], 1.0f);
    EXPECT_FLOAT_EQ(band.band[0], 0.5f);
    EXPECT_FLOAT_EQ(band.content[1], 60.0f);

    // The band sits on the body's top edge along the body's own up axis, tilted or not.
    dashboard::Mat4 tilted = identity;
    tilted.m[5] = 0.0f, tilted.m[6] = 1.0f, tilted.m[9] = -1.0f, tilted.m[10] = 0.0f;  // up is +z
    tilted.m[12] = 1.0f;
    const dashboard::Mat4 model = band_model(tilted, g);
    EXPECT_FLOAT_EQ(model.m[12], 1.0f);
    EXPECT_FLOAT_EQ(model.m[13], 0.0f);
    EXPECT_NEAR(model.m[14], g.body_height / 2 + 0.018f, 1e-6);
}

// The flat page's clip: below the top bar, snapped to whole pixels, never empty or outside.
// Only a sphere wholly outside one face of the clip volume is outside the view: one that
// touches the volume by any part, at a face, an edge or the far plane, is kept.
TEST(ClipFaces, ASphereIsOutsideOnlyPastAFaceByMoreThanItsReach) {
    const dashboard::Camera camera = dashboard::camera_from_rig({.distance = 10.0f}, 0, 0, 320, 152);
    const ClipFaces faces = clip_faces(camera.projection * camera.view);
    // The eye at z = 10 looks down -z; the far plane lies 100 out, at z = -90; at depth d the
    // view reaches d tan 15 up and d tan 15 x 320 / 152 across.
    const float across = 20.0f * kTanHalfFov * 320.0f / 152.0f, up = 20.0f * kTanHalfFov;
    constexpr float kReach = 1.0f;
    const std::tuple<dashboard::Vec3, bool, const char*> kCases[] = {
        {{0, 0, 0}, false, "in the middle of the view"},
        {{0, 0, -89.5f}, false, "just before the far plane"},
        {{0, 0, -90.9f}, false, "past the far plane by less than its reach"},
        {{0, 0, -95.0f}, true, "past the far plane by more"},
        {{0, 0, -2000.0f}, true, "far past it (a ring of thousands)"},
        {{across + 0.9f, 0, -10.0f}, false, "straddling the right edge"},
        {{-across - 3.0f, 0, -10.0f}, true, "wholly left of the view"},
        {{0, up + 0.5f, -10.0f}, false, "straddling the top edge"},
        {{0, -up - 3.0f, -10.0f}, true, "wholly below it"},
        {{0, 0, 12.0f}, true, "behind the eye"},
        {{across + 0.9f, up + 0.9f, -10.0f}, false, "at a corner, within reach of both edges"},
    };
    for (const auto& [centre, outside, what] : kCases) {
        const float distance = std::hypot(centre.x, centre.y, centre.z - 10.0f);
        EXPECT_EQ(outside_view(faces, centre, kReach, distance), outside) << what;
    }
}

TEST(PanelFlight, ALandedPanelFillsTheViewBelowTheBarAndSitsOnWholePixels) {
    const Box view{0.0f, 0.0f, 1600.0f, 900.0f};  // the camera's viewport, the top bar inside it
    const float body = dashboard::kPanelWidth * (view.h - kTopBar) / view.w;
    const dashboard::Camera camera = dashboard::camera_from_rig({5.0f, 0.3f, -0.12f}, view.x, view.y, view.w, view.h);
    const dashboard::Pose rest{dashboard::Quat{0.0f, 0.38268343f, 0.0f, 0.92387953f}, {1.2f, 0.0f, 1.2f}};
    const dashboard::Mat4 vp = camera.projection * camera.view;
    // A corner of the body, in the view's logical px.
    const auto corner = [&](const PanelFlight& flight, float sx, float sy) {
        const dashboard::Mat4 model = dashboard::pose_matrix(flight.pose);
        const float lx = sx * 0.8f * flight.scale, ly = sy * body / 2.0f * flight.scale;
        float clip[4];
        for (int row = 0; row < 4; ++row)
            clip[row] = vp.at(row, 0) * (model.at(0, 0) * lx + model.at(0, 1) * ly + model.at(0, 3)) +
                        vp.at(row, 1) * (model.at(1, 0) * lx + model.at(1, 1) * ly + model.at(1, 3)) +
                        vp.at(row, 2) * (model.at(2, 0) * lx + model.at(2, 1) * ly + model.at(2, 3)) + vp.at(row, 3);
        return std::array<float, 2>{(clip[0] / clip[3] + 1.0f) / 2.0f * view.w, (1.0f - clip[1] / clip[3]) / 2.0f * view.h};
    };
    for (const float nudge : {0.0f, 0.005f}) {
        SCOPED_TRACE(nudge);
        const PanelFlight landed = flight_pose(rest, camera, 1.0f, nudge, view);
        EXPECT_NEAR(landed.scale, (fill_distance(view.w / view.h) - nudge) / fill_distance(view.w / view.h), 1e-6f);
        const auto top_left = corner(landed, -1.0f, 1.0f), bottom_right = corner(landed, 1.0f, -1.0f);
        EXPECT_NEAR(top_left[0], 0.0f, 0.05f);
        EXPECT_NEAR(top_left[1], kTopBar, 0.05f);
        EXPECT_NEAR(bottom_right[0], view.w, 0.05f);
        EXPECT_NEAR(bottom_right[1], view.h, 0.05f);
    }
    // Not quite landed: the snap puts the corner on a whole pixel at display scale 2.
    PanelFlight almost = flight_pose(rest, camera, 0.999f, 0.0f, view);
    const auto before = corner(almost, -1.0f, 1.0f);
    almost.pose.position = snap_landing(almost, camera, view, body, 2.0f);
    const auto after = corner(almost, -1.0f, 1.0f);
    EXPECT_GT(std::fabs(before[0] * 2.0f - std::round(before[0] * 2.0f)), 0.01f) << "the case needs an off-grid corner";
    EXPECT_NEAR(after[0] * 2.0f, std::round(after[0] * 2.0f), 0.02f);
    EXPECT_NEAR(after[1] * 2.0f, std::round(after[1] * 2.0f), 0.02f);
    // Halfway it turns and moves half the way.
    const PanelFlight half = flight_pose(rest, camera, 0.5f, 0.0f, view);
    const PanelFlight full = flight_pose(rest, camera, 1.0f, 0.0f, view);
    EXPECT_NEAR(half.pose.position.x, (rest.position.x + full.pose.position.x) / 2.0f, 1e-5f);
}

TEST(PillUniforms, ThePillShowsWithItsChannelAndTheCloseCellWithTheHover) {
    dashboard::DecorationLayout layout;
    layout.has_pill = true;
    layout.pill_size = {0.2f, 0.05f};
    layout.label_width = 0.04f;
    layout.fade = 1.0f;  // facing the camera
    layout.content_scale = 1.0f;
    layout.size_factor = 16.0f;
    struct Case {
        const char* what;
        bool has_pill;
        float fade, pill, hover, curve;
        bool light;
        bool shown, cell;
        float plate, title, outline;  // alphas
    };
    const Case cases[] = {
        {"no placement", false, 1.0f, 1.0f, 1.0f, 1.0f, false, false, false, 0, 0, 0},
        {"at rest on the ring: the title at its floor", true, 1.0f, 1.0f, 0.0f, 1.0f, false, true, false, 1.0f, 0.7f, 0.45f},
        {"on the grid the title is whole", true, 1.0f, 1.0f, 0.0f, 0.0f, false, true, false, 1.0f, 1.0f, 0.45f},
        {"hovered: whole, lit, with its close cell", true, 1.0f, 1.0f, 1.0f, 1.0f, false, true, true, 1.0f, 1.0f, 0.5f},
        {"a light stage lights the outline more", true, 1.0f, 1.0f, 1.0f, 1.0f, true, true, true, 1.0f, 1.0f, 0.9f},
        {"turning away fades it", true, 0.1f, 1.0f, 0.0f, 1.0f, false, true, false, 0.5f, 0.35f, 0.225f},
        {"a panel side on shows none", true, 0.0f, 1.0f, 1.0f, 1.0f, false, false, false, 0, 0, 0},
        {"its channel down", true, 1.0f, 0.0f, 0.0f, 1.0f, false, false, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PillInputs in;
        in.layout = layout;
        in.layout.has_pill = c.has_pill;
        in.layout.fade = c.fade;
        in.content_width = 100.0f;
        in.content_height = 26.0f;
        in.pill_size = 16.0f;
        in.pill = c.pill;
        in.hover = c.hover;
        in.curve_factor = c.curve;
        in.alpha_floor = 0.7f;
        in.light = c.light;
        const PillUniforms out = pill_uniforms(dashboard::Mat4::identity(), in, 1.0f);
        EXPECT_EQ(out.pill, c.shown);
        EXPECT_EQ(out.cell, c.cell);
        if (!c.shown) continue;
        EXPECT_NEAR(out.plate.params2[1], c.plate, 1e-5f);
        EXPECT_NEAR(out.title.params2[1], c.title, 1e-5f);
        EXPECT_NEAR(out.outline.params2[1], c.outline, 1e-5f);
        EXPECT_FLOAT_EQ(out.plate.params[3], 0.0f) << "a pill never bends";
        EXPECT_GT(out.outline.params2[3], 0.0f) << "the outline is drawn in ring mode";
    }
}

TEST(FlatScissor, BelowTheBarInsideTheTarget) {
    struct Case {
        dashboard::StageRect stage;
        float scale;
        PixelSize target;
        std::array<std::uint32_t, 4> clip;
    };
    const Case cases[] = {
        {{72, 0, 1528, 900}, 1.0f, {1600, 900}, {72, 48, 1528, 852}},     // beside the rail, under the bar
        {{72, 0, 1528, 900}, 1.5f, {2400, 1350}, {108, 72, 2292, 1278}},  // scaled, whole pixels
        {{40.3f, 0, 600, 30}, 1.0f, {640, 480}, {40, 48, 600, 1}},        // shorter than the bar: one row
        {{-50, -100, 4000, 4000}, 1.0f, {800, 600}, {0, 0, 800, 600}},    // larger than the target
        {{900, 700, 100, 100}, 1.0f, {800, 600}, {799, 599, 1, 1}},       // wholly outside: a corner pixel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stage.x << "," << c.stage.y << " at " << c.scale);
        EXPECT_EQ(flat_scissor(c.stage, c.scale, c.target), c.clip);
    }
}

// Two triangles covering x0..x1 of a 100 x 100 record, in one linear colour.
void add_rect(std::vector<dashboard::RectVertex>& out, float x0, float x1, std::array<float, 4> colour) {
    const float corners[6][2] = {{x0, 0}, {x1, 0}, {x1, 100}, {x0, 0}, {x1, 100}, {x0, 100}};
    for (const auto& corner : corners) {
        dashboard::RectVertex vertex;
        vertex.pos[0] = corner[0], vertex.pos[1] = corner[1];
        std::copy(colour.begin(), colour.end(), vertex.colour);
        out.push_back(vertex);
    }
}

TEST(RecordTone, TheGroundWithWhatCoversItBySharesOfTheContent) {
    dashboard::Retained record;
    record.content_width = 100, record.content_height = 100;
    record.background = {0.0f, 0.0f, 0.0f};
    EXPECT_EQ(record_tone(record), (std::array<float, 3>{0, 0, 0}));  // nothing over the ground

    add_rect(record.opaque_rects, 0, 50, {1.0f, 0.0f, 0.0f, 1.0f});  // the left half red
    std::array<float, 3> tone = record_tone(record);
    EXPECT_NEAR(tone[0], 0.5f, 1e-5);
    EXPECT_NEAR(tone[1], 0.0f, 1e-5);

    // A translucent rect over the whole of it counts by its alpha, and only its part inside the
    // content counts; the pieces of one layer lie side by side, not over one another.
    add_rect(record.over_rects, -100, 200, {0.0f, 1.0f, 0.0f, 0.5f});
    tone = record_tone(record);
    EXPECT_NEAR(tone[0], 0.25f, 1e-5);
    EXPECT_NEAR(tone[1], 0.5f, 1e-5);

    // A 20 px white glyph inks a quarter of its em square: 100 of the 10,000 content px.
    dashboard::GlyphOp glyph;
    glyph.size = 20.0f;
    glyph.colour = 0xffffffff;
    record.glyphs.push_back(glyph);
    const std::array<float, 3> inked = record_tone(record);
    EXPECT_NEAR(inked[2], 0.01f, 1e-5);
    EXPECT_NEAR(inked[0], 0.25f + 0.75f * 0.01f, 1e-5);
}

}  // namespace
}  // namespace velmar::dashboard_gfx
