// A still ring whose window layer alone changed draws again only where the layer did: which
// frames may, the box they draw, and on the offscreen GPU that the picture equals a whole draw;
// and that a whole frame drawn over the kept backdrop equals a fresh host's.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "dashboard/dashboard/records/record_raster.hpp"
#include "dashboard/dashboard_gfx/exec/inline_executor.hpp"
#include "dashboard/dashboard_gfx/host/gl_render_host.hpp"
#include "dashboard/dashboard_gfx/host/partial_redraw.hpp"
#include "dashboard/dashboard_gfx/lib/cylinder_geometry.hpp"
#include "platform/event_loop.hpp"
#include "platform/window.hpp"

namespace velmar::dashboard_gfx::partial_redraw_test {
namespace {

using dashboard::Pose;
using dashboard::Retained;

// The window, the records and the drawn target all take this size, so one record unit is one pixel
// and the pixel positions in the tests can be read straight from the rects.
constexpr std::uint32_t kWidth = 160, kHeight = 120;
constexpr TargetId kRoot{1};

// Turns the panel by theta about the y axis and puts it on a circle in the xz plane. Theta 0 gives
// (0, 0, radius), the front; theta pi gives (0, 0, -radius), turned to face the other way.
Pose ring_pose(float theta, float radius) {
    return Pose{dashboard::Quat{0.0f, std::sin(theta / 2.0f), 0.0f, std::cos(theta / 2.0f)},
                dashboard::Vec3{radius * std::sin(theta), 0.0f, radius * std::cos(theta)}};
}

// Writes two triangles that share the diagonal from top-left to bottom-right. For the rect {100,
// 4, 10, 10}, corner {1, 1} gets local (10, 10) and position (110, 14).
void push_rect(std::vector<dashboard::RectVertex>& out, dashboard::Box rect, std::array<float, 4> colour) {
    const float corners[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
    for (const auto& corner : corners) {
        dashboard::RectVertex vertex;
        vertex.local[0] = corner[0] * rect.w, vertex.local[1] = corner[1] * rect.h;
        vertex.pos[0] = rect.x + vertex.local[0], vertex.pos[1] = rect.y + vertex.local[1];
        vertex.size[0] = rect.w, vertex.size[1] = rect.h;
        std::copy(colour.begin(), colour.end(), vertex.colour);
        out.push_back(vertex);
    }
}

// A record of the window's size holding rects of one colour.
std::shared_ptr<Retained> record_of_rects(const std::vector<dashboard::Box>& rects, std::array<float, 4> colour,
                                          std::uint64_t generation) {
    auto record = std::make_shared<Retained>();
    for (const dashboard::Box& rect : rects) push_rect(record->over_rects, rect, colour);
    record->content_width = kWidth;
    record->content_height = kHeight;
    record->generation = generation;
    return record;
}

// Two panels at rest on the ring (red in front) and a window layer over them: the top bar's
// "clock", a white square at `clock_x`.
struct Ring {
    // Kept across calls to frame(), so successive frames go through the same handles: the first
    // two for the panels, the third for the window layer.
    std::array<dashboard::RecordHandle, 3> handles;
    // Successive frames share these records, so the panels count as unchanged until a test puts
    // another record in their place.
    std::array<std::shared_ptr<Retained>, 2> panels{record_of_rects({{0, 0, kWidth, kHeight}}, {1, 0, 0, 1}, 1),
                                                    record_of_rects({{0, 0, kWidth, kHeight}}, {0, 0, 1, 1}, 1)};

    // Builds a complete snapshot each time. Between two calls only the identity and the layer's
    // record differ, unless the caller has replaced a panel's record.
    PublishedFrame frame(std::uint64_t identity, float clock_x, std::uint64_t clock_generation) {
        auto scene = std::make_shared<dashboard::Scene>();
        scene->look.stage = {0.0f, -kTopBar, static_cast<float>(kWidth), static_cast<float>(kHeight)};
        for (std::size_t index = 0; index < 2; ++index) {
            const Pose pose = ring_pose(static_cast<float>(index) * std::numbers::pi_v<float>, 1.9f);
            // Both ends of the transition are the same pose, so the panel has nowhere to move to.
            scene->motion.poses.push_back({dashboard::PoseTransition::kAtRest, pose, pose});
            dashboard::ScenePanel panel;
            panel.id = index + 1;
            panel.presence = dashboard::Blend::at_rest(1.0f);
            panel.content_raster = handles[index].of(panels[index]);
            scene->panels.push_back(panel);
        }
        // Equal ends keep the radius still, and the value matches the 1.9 used for the poses
        // above.
        scene->motion.radius_from = scene->motion.radius_to = 1.9f;
        scene->motion.orbit.distance = 6.0f;
        // The layer's id, 3, stays clear of panel ids 1 and 2. Its square covers rows 4 to 14 from
        // the top, which the pixel checks rely on.
        scene->label_rasters.push_back(
            {3, handles[2].of(record_of_rects({{clock_x, 4, 10, 10}}, {1, 1, 1, 1}, clock_generation))});
        PublishedFrame out;
        out.identity = identity;
        out.size = {kWidth, kHeight};
        // Mode 0 permits a draw in part; a case below sets 1 and expects the whole frame to be
        // drawn.
        out.raster_mode = 0;
        out.scene = std::move(scene);
        return out;
    }
};

// The first case changes the layer alone. Each of the others adds one further change to it, so a
// failure names the condition that was missed.
TEST(PartialRedraw, OnlyAStillRingWithAChangedLayerDrawsInPart) {
    const DrawnTarget target{1, kWidth, kHeight, 0};
    struct Case {
        const char* name;
        bool moved_panel = false, new_target = false, moving = false, left_pending = false, no_direct_draw = false;
        bool part = false;
    };
    const Case cases[] = {
        {.name = "the layer alone changed", .part = true},
        {.name = "a panel's record changed", .moved_panel = true},
        {.name = "the window's targets were made again", .new_target = true},
        {.name = "the ring turns", .moving = true},
        {.name = "the last whole frame waited for glyphs", .left_pending = true},
        {.name = "the panels are drawn from pictures", .no_direct_draw = true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ring ring;
        PartialRedraw partial;
        PublishedFrame first = ring.frame(1, 100, 1);
        // No region means the frame was drawn whole. It becomes the baseline that the next frame
        // is compared with, and the last argument says whether it still waited for glyphs.
        partial.drawn(first, target, 0.0, std::nullopt, c.left_pending);
        PublishedFrame next = ring.frame(2, 120, 2);
        auto scene = std::make_shared<dashboard::Scene>(*next.scene);
        if (c.moved_panel)
            scene->panels[0].content_raster = ring.handles[0].of(record_of_rects({{0, 0, 80, 80}}, {1, 0, 0, 1}, 2));
        if (c.moving) scene->motion.orbit.steady = 0.5f;
        next.scene = scene;
        if (c.no_direct_draw) next.raster_mode = 1;
        // The first number identifies the window's targets. Once it changes, the pixels of the
        // last frame are no longer there to build on.
        const DrawnTarget now{c.new_target ? 2u : 1u, kWidth, kHeight, 0};
        const std::optional<PixelRect> region = partial.region(next, now, 16.0);
        ASSERT_EQ(region.has_value(), c.part);
        if (!region) continue;
        // The old square at x 100 and the new at 120, 10 px wide, with their margins; rows from
        // the bottom.
        EXPECT_LE(region->x, 100 - 1);
        EXPECT_GE(region->x + region->width, 130 + 1);
        // Rows 4 to 14 from the top are rows 106 to 116 from the bottom in a window 120 high, so
        // with a margin of one the box has to reach from 105 to 117.
        EXPECT_LE(region->y, static_cast<std::int32_t>(kHeight) - 14 - 1);
        EXPECT_GE(region->y + region->height, static_cast<std::int32_t>(kHeight) - 4 + 1);
        // The two squares span 30 by 10 pixels. These limits leave room for margins but rule out a
        // box that covers the whole 160 x 120 window.
        EXPECT_LT(region->width, 50);
        EXPECT_LT(region->height, 30);
    }
}

// A turn alone draws its facing panels from kept textures; a zoom or a flip over it draws the
// records onto the stage, whose hairlines need the target's samples.
TEST(PartialRedraw, OnlyARingThatTurnsAloneIsATurningFrame) {
    // Runs from 0 to 1000 ms, so the 500 ms at which the frames are tested falls in the middle of
    // it.
    const dashboard::Blend running{0.0, 1000.0, 0.0f, 1.0f, 0};
    struct Case {
        const char* name;
        bool turns = false, zooms = false, flips = false, sheet = false;
        bool turning = false;
    };
    const Case cases[] = {
        {.name = "at rest"},
        {.name = "the ring turns", .turns = true, .turning = true},
        {.name = "a zoom while it turns", .turns = true, .zooms = true},
        {.name = "a flip while it turns", .turns = true, .flips = true},
        {.name = "a sheet over the turning ring", .turns = true, .sheet = true},
        {.name = "a zoom alone", .zooms = true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ring ring;
        PublishedFrame frame = ring.frame(1, 100, 1);
        auto scene = std::make_shared<dashboard::Scene>(*frame.scene);
        if (c.turns) scene->motion.orbit.steady = 0.5f;
        if (c.zooms) scene->motion.sel = {1, running};
        if (c.flips) scene->motion.flip = {1, 2, running};
        frame.scene = scene;
        // An empty sheet is enough: its presence decides, not what it holds.
        if (c.sheet) frame.sheet = std::make_shared<SheetContent>();
        EXPECT_EQ(PartialRedraw::turning(frame, 500.0), c.turning);
    }
}

// A box drawn while glyphs were still missing is incomplete, so it has to be returned again even
// though the content has not changed since.
TEST(PartialRedraw, AFrameThatWaitedInPartOwesItsBoxToTheNext) {
    const DrawnTarget target{1, kWidth, kHeight, 0};
    Ring ring;
    PartialRedraw partial;
    partial.drawn(ring.frame(1, 100, 1), target, 0.0, std::nullopt, false);
    const PublishedFrame moved = ring.frame(2, 120, 2);
    const std::optional<PixelRect> region = partial.region(moved, target, 0.0);
    ASSERT_TRUE(region);
    partial.drawn(moved, target, 0.0, region, true);
    // The same content again (its glyphs landed): the box is drawn once more, and then nothing.
    EXPECT_EQ(partial.region(moved, target, 0.0), region);
    partial.drawn(moved, target, 0.0, region, false);
    // An empty rect and no value mean different things: the empty rect says that nothing needs
    // drawing, while no value asks for the whole frame.
    EXPECT_EQ(partial.region(moved, target, 0.0), PixelRect{});
    // Only the target's last number differs here, and that is enough to give up the draw in part
    // although the scene is the same.
    EXPECT_EQ(partial.region(moved, DrawnTarget{1, kWidth, kHeight, 1}, 0.0), std::nullopt) << "an image landed";
}

// The same frame is compared with itself, so time alone decides. The blend runs from 4 to 12 ms:
// at 2 it is still ahead, at 8 it is under way.
TEST(PartialRedraw, APanelsBlendToComeOrRunningDrawsTheWhole) {
    const DrawnTarget target{1, kWidth, kHeight, 0};
    Ring ring;
    PublishedFrame frame = ring.frame(1, 100, 1);
    auto scene = std::make_shared<dashboard::Scene>(*frame.scene);
    scene->panels[0].presence = dashboard::Blend{.start_ms = 4.0, .duration_ms = 8.0, .from = 0.5f, .to = 1.0f};
    frame.scene = scene;
    PartialRedraw partial;
    partial.drawn(frame, target, 0.0, std::nullopt, false);
    EXPECT_EQ(partial.region(frame, target, 2.0), std::nullopt) << "the fade is still to come";
    EXPECT_EQ(partial.region(frame, target, 8.0), std::nullopt) << "the panel fades in";
    // Recorded again at 16 ms, after the blend's end, so that the baseline shows the finished
    // panel.
    partial.drawn(frame, target, 16.0, std::nullopt, false);
    EXPECT_EQ(partial.region(frame, target, 30.0), PixelRect{}) << "done: nothing to draw again";
}

// Members are destroyed from last to first: the executor and the host inside it go before the
// window, and the window before the event loop. Keep this order when adding members.
struct Screen {
    std::unique_ptr<platform::EventLoop> loop;
    std::shared_ptr<platform::Window> window;
    std::unique_ptr<InlineExecutor> executor;
};

// Gives no value as soon as one step fails, and what was already opened is released on return. The
// callers assert on the result.
std::optional<Screen> open_screen() {
    auto loop = platform::EventLoop::create();
    if (!loop) return std::nullopt;
    platform::WindowAttributes attributes;
    attributes.title = "partial";
    attributes.width = kWidth;
    attributes.height = kHeight;
    attributes.decorations = false;
    auto window = platform::Window::create(attributes);
    if (!window) return std::nullopt;
    auto host = boot_gl_host({{kRoot, *window}}, HostOptions{.vsync = false});
    if (!host) return std::nullopt;
    auto executor = std::make_unique<InlineExecutor>(std::move(*host), std::vector{std::pair{kRoot, *window}});
    return Screen{std::move(*loop), std::move(*window), std::move(executor)};
}

// Draws one frame and returns its RGBA bytes, or no value if no read-back event came. The events
// are taken straight after the publish, which relies on the inline executor having drawn by the
// time that call returns.
std::optional<std::string> read_back(InlineExecutor& executor, PublishedFrame frame) {
    // Posted before the frame, so that the request is already in place when the publish draws it.
    executor.post_stage_update({kUpdateReadback, kRoot.value});
    executor.publish(kRoot, std::move(frame));
    std::optional<std::string> pixels;
    for (RenderEvent& event : executor.take_pending_events())
        if (auto* got = std::get_if<std::string>(&event.body)) pixels = std::move(*got);
    return pixels;
}

// Rows count from the top here, unlike the regions above: (25, 9) starts at byte (9 * 160 + 25) *
// 4 = 5860. The casts matter because char may be signed, and 255 would then read as -1.
std::array<int, 3> pixel(const std::string& rgba, std::uint32_t x, std::uint32_t y) {
    const std::size_t at = (static_cast<std::size_t>(y) * kWidth + x) * 4;
    return {static_cast<std::uint8_t>(rgba[at]), static_cast<std::uint8_t>(rgba[at + 1]),
            static_cast<std::uint8_t>(rgba[at + 2])};
}

// One host draws the square at 20 and then at 120, the second time in part. A second host sees
// only the final content and has to draw it whole, which makes it the reference.
TEST(PartialRedrawGl, TheLayersMoveDrawnInPartEqualsTheWholeFrame) {
    std::optional<std::string> first, moved, whole;
    {
        auto screen = open_screen();
        ASSERT_TRUE(screen) << "no offscreen window";
        Ring ring;
        first = read_back(*screen->executor, ring.frame(1, 20, 1));
        moved = read_back(*screen->executor, ring.frame(2, 120, 2));
        // Shut down while the window and the loop are still alive; the closing brace then releases
        // them before the next screen is opened.
        screen->executor->shutdown();
    }
    {
        auto fresh = open_screen();
        ASSERT_TRUE(fresh) << "no second offscreen window";
        Ring again;
        // The clock's place and generation match the second frame above, so any difference comes
        // from the way it was drawn.
        whole = read_back(*fresh->executor, again.frame(1, 120, 2));
        fresh->executor->shutdown();
    }
    ASSERT_TRUE(first && moved && whole);
    // Green tells the square apart, since the panels are pure red and pure blue. Column 25 lies
    // inside the first place, 20 to 30, and column 125 inside the second, 120 to 130.
    EXPECT_GT(pixel(*first, 25, 9)[1], 240) << "the square at its first place";
    EXPECT_LT(pixel(*moved, 25, 9)[1], 200) << "gone from there";
    EXPECT_GT(pixel(*moved, 125, 9)[1], 240) << "at its new place";
    // The centre, (80, 60), lies outside both squares, so it must survive the draw in part
    // untouched.
    EXPECT_EQ(pixel(*moved, kWidth / 2, kHeight / 2), pixel(*first, kWidth / 2, kHeight / 2)) << "the panel stays";
    ASSERT_EQ(moved->size(), whole->size());
    std::size_t differing = 0;
    // Counting the bytes that differ gives one failure with its extent, instead of one for each
    // byte.
    for (std::size_t at = 0; at < whole->size(); ++at) differing += (*moved)[at] != (*whole)[at];
    EXPECT_EQ(differing, 0u) << "the frame drawn in part is the frame drawn whole";
}

// A whole frame after the first copies the backdrop's samples it kept; the picture is the one a
// fresh host draws, and a new stage tone is drawn anew rather than copied from the old one.
TEST(PartialRedrawGl, AWholeFrameAfterTheFirstEqualsAFreshDraw) {
    struct Case {
        const char* name;
        std::uint32_t first_tone, second_tone;
    };
    const Case cases[] = {{"the same tone: the kept samples", 0xff202830u, 0xff202830u},
                          {"a new tone: drawn again", 0xff202830u, 0xffd0d4dcu}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both hosts use this one record, so the panel's content cannot be the cause of a
        // difference.
        const auto blue = record_of_rects({{0, 0, kWidth, kHeight}}, {0, 0, 1, 1}, 2);
        std::optional<std::string> again, fresh_draw;
        {
            auto screen = open_screen();
            ASSERT_TRUE(screen) << "no offscreen window";
            Ring ring;
            PublishedFrame first = ring.frame(1, 20, 1);
            first.background = c.first_tone;
            // This picture is needed only for its effect: it makes the host draw a backdrop that
            // the second frame can reuse. Its success is checked, its pixels are not.
            ASSERT_TRUE(read_back(*screen->executor, std::move(first)));
            ring.panels[0] = blue;  // a panel's record changed: the next frame is drawn whole
            // The clock stays at 20 with the same generation, which leaves the panel's record, and
            // in the second case the tone, as the change.
            PublishedFrame second = ring.frame(2, 20, 1);
            second.background = c.second_tone;
            again = read_back(*screen->executor, std::move(second));
            screen->executor->shutdown();
        }
        {
            auto fresh = open_screen();
            ASSERT_TRUE(fresh) << "no second offscreen window";
            Ring ring;
            ring.panels[0] = blue;
            PublishedFrame only = ring.frame(1, 20, 1);
            // The fresh host never sees the first tone, so samples wrongly kept from it would show
            // up as differing bytes.
            only.background = c.second_tone;
            fresh_draw = read_back(*fresh->executor, std::move(only));
            fresh->executor->shutdown();
        }
        ASSERT_TRUE(again && fresh_draw);
        ASSERT_EQ(again->size(), fresh_draw->size());
        std::size_t differing = 0;
        for (std::size_t at = 0; at < again->size(); ++at) differing += (*again)[at] != (*fresh_draw)[at];
        EXPECT_EQ(differing, 0u) << "the second frame is the frame a fresh host draws";
    }
}

}  // namespace
}  // namespace velmar::dashboard_gfx::partial_redraw_test
