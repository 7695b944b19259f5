/*
 * Runs the real GL host on small windows and checks what it drew by reading pixels back. A test
 * opens a window and boots a host on it, then either moves the host into an executor or calls it
 * directly after binding the thread. Executor tests post the readback request before publishing
 * and collect the pixels from the pending events. Fill messages, snapshot sizes, image generations
 * and GPU timings are checked in the same way, from what the host reports.
 */
#include <gtest/gtest.h>

#include "dashboard/dashboard/records/record_raster.hpp"
#include "dashboard/dashboard/scene/scene.hpp"
#include "dashboard/dashboard_gfx/host/first_glyphs.hpp"
#include "dashboard/dashboard_gfx/exec/inline_executor.hpp"
#include "dashboard/dashboard_gfx/exec/threaded_executor.hpp"
#include "dashboard/dashboard_gfx/direct/direct_encode.hpp"
#include "dashboard/dashboard_gfx/host/gl_render_host.hpp"
#include "dashboard/dashboard_gfx/sheet/sheet_layer.hpp"
#include "dashboard/dashboard_gfx/tests/gl_scene.hpp"
#include "paint/render_core/glyph_raster.hpp"
#include "paint/ui_paint/painter.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "platform/event_loop.hpp"
#include "platform/fonts.hpp"
#include "platform/window.hpp"
#include "tests/support/fixtures.hpp"

namespace velmar::dashboard_gfx {
namespace {

constexpr TargetId kHostRoot{1};
constexpr int kWidth = 160, kHeight = 120;

struct Screen {
    // Declared before window so that it is destroyed after it: members go in reverse order, and
    // this reference to the window is dropped while the loop still stands.
    std::unique_ptr<platform::EventLoop> loop;
    std::shared_ptr<platform::Window> window;
};

// Gives nullopt when either the loop or the window cannot be made, which the tests turn into a
// failure through ASSERT_TRUE(screen).
std::optional<Screen> open_screen() {
    auto loop = platform::EventLoop::create();
    if (!loop) return std::nullopt;
    platform::WindowAttributes attributes;
    attributes.title = "dashboard";
    attributes.width = kWidth;
    attributes.height = kHeight;
    attributes.decorations = false;
    auto window = platform::Window::create(attributes);
    if (!window) return std::nullopt;
    return Screen{std::move(*loop), std::move(*window)};
}

// Panel 1 is red over x 10 to 70 and y 10 to 50; panel 2 is blue over x 90 to 150 and y 60 to 100.
// The pixel checks rest on these rects: (40, 30) and (120, 80) are their centres, and (80, 5) lies
// outside both. Moving a panel means moving those points.
PublishedFrame two_panels(std::uint64_t identity) {
    PublishedFrame frame;
    frame.kind = FrameKind::kSheet;
    frame.identity = identity;
    frame.size = {kWidth, kHeight};
    frame.background = 0xff000000;
    frame.panels.push_back({.id = 1, .x = 10, .y = 10, .width = 60, .height = 40, .colour = 0xffff0000});
    frame.panels.push_back({.id = 2, .x = 90, .y = 60, .width = 60, .height = 40, .colour = 0xff0000ff});
    return frame;
}

// Rows are kWidth pixels of four bytes, and alpha is left out: (40, 30) starts at byte (30 * 160 +
// 40) * 4 = 19360. Nothing is range-checked, so the buffer must hold a whole frame and the point
// must lie inside it.
std::array<std::uint8_t, 3> pixel(const std::string& rgba, int x, int y) {
    const auto at = static_cast<std::size_t>((y * kWidth + x) * 4);
    return {static_cast<std::uint8_t>(rgba[at]), static_cast<std::uint8_t>(rgba[at + 1]),
            static_cast<std::uint8_t>(rgba[at + 2])};
}

// Draws two panels through the executor and reads the presented frame back.
void draw_and_check(RenderExecutor& executor) {
    // Posted ahead of the frame, so that the frame published next is the one read back.
    executor.post_stage_update({kUpdateReadback, kHostRoot.value});
    executor.publish(kHostRoot, two_panels(1));
    std::optional<std::string> pixels;
    // With a render thread the pixels may take several polls to arrive. They come as the event
    // whose body is a string; other events taken on the way are dropped.
    test_support::wait_until([&] {
        for (RenderEvent& event : executor.take_pending_events())
            if (auto* got = std::get_if<std::string>(&event.body)) pixels = std::move(*got);
        return pixels.has_value();
    });
    // A failed ASSERT leaves only this helper, so the calling test still goes on to shut its
    // executor down.
    ASSERT_TRUE(pixels);
    ASSERT_EQ(pixels->size(), static_cast<std::size_t>(kWidth * kHeight * 4));
    EXPECT_EQ(pixel(*pixels, 40, 30), (std::array<std::uint8_t, 3>{255, 0, 0}));
    EXPECT_EQ(pixel(*pixels, 120, 80), (std::array<std::uint8_t, 3>{0, 0, 255}));
    EXPECT_EQ(pixel(*pixels, 80, 5), (std::array<std::uint8_t, 3>{0, 0, 0}));
    const std::vector<RecordSummary> records = executor.target_records(kHostRoot);
    // Both panels are summarised although neither carries a body.
    EXPECT_EQ(records.size(), 2u);
}

// One frame through the inline executor, read back as it was presented.
std::optional<std::string> inline_read_back(InlineExecutor& executor, PublishedFrame frame) {
    executor.post_stage_update({kUpdateReadback, kHostRoot.value});
    executor.publish(kHostRoot, std::move(frame));
    std::optional<std::string> pixels;
    // There is no waiting here: the inline executor has drawn by the time publish returns, so one
    // pass over the events is enough.
    for (RenderEvent& event : executor.take_pending_events())
        if (auto* got = std::get_if<std::string>(&event.body)) pixels = std::move(*got);
    return pixels;
}

TEST(GlHost, BothExecutorsDrawPanelsIntoTheWindow) {
    // Each pass opens its own window and boots its own host, since the executor takes the host
    // over by move.
    for (bool threaded : {false, true}) {
        SCOPED_TRACE(threaded ? "threaded" : "inline");
        auto screen = open_screen();
        ASSERT_TRUE(screen) << "no offscreen window";
        auto host = boot_gl_host({{kHostRoot, screen->window}}, HostOptions{.vsync = false});
        ASSERT_TRUE(host) << host.error();
        std::unique_ptr<RenderExecutor> executor;
        if (threaded) {
            executor = ThreadedExecutor::spawn(std::move(*host), {{kHostRoot, screen->window}}, [] {}, false);
        } else {
            executor = std::make_unique<InlineExecutor>(std::move(*host), std::vector{std::pair{kHostRoot, screen->window}});
        }
        EXPECT_FALSE(executor->adapter_name().empty());
        EXPECT_EQ(executor->target_size(kHostRoot), (PixelSize{kWidth, kHeight}));
        draw_and_check(*executor);
        executor->shutdown();
    }
}

// The deck's request is answered by the main window's next stage frame, once: a value report
// carrying the snapshot's size, through either executor.
TEST(GlHost, TheDeckSnapshotIsTakenOfTheNextStageFrameOnce) {
    for (bool threaded : {false, true}) {
        SCOPED_TRACE(threaded ? "threaded" : "inline");
        auto screen = open_screen();
        ASSERT_TRUE(screen) << "no offscreen window";
        auto host = boot_gl_host({{kHostRoot, screen->window}}, HostOptions{.vsync = false});
        ASSERT_TRUE(host) << host.error();
        std::unique_ptr<RenderExecutor> executor;
        if (threaded) {
            executor = ThreadedExecutor::spawn(std::move(*host), {{kHostRoot, screen->window}}, [] {}, false);
        } else {
            executor = std::make_unique<InlineExecutor>(std::move(*host), std::vector{std::pair{kHostRoot, screen->window}});
        }
        // The scene is empty, so the snapshot is shown to need a stage frame and no panels.
        const auto stage_frame = [](std::uint64_t identity) {
            PublishedFrame frame;
            frame.kind = FrameKind::kStage;
            frame.identity = identity;
            frame.size = {kWidth, kHeight};
            frame.background = 0xff102030;
            frame.scene = std::make_shared<dashboard::Scene>();
            return frame;
        };
        // Waits until the frame is read back; answers the snapshot sizes reported on the way.
        const auto drawn = [&](std::uint64_t identity) {
            std::vector<PixelSize> sizes;
            bool read = false;
            // The readback marks the end of the frame: a snapshot report counts for this identity
            // if it has come in by the time the pixels have.
            executor->post_stage_update({kUpdateReadback, kHostRoot.value});
            executor->publish(kHostRoot, stage_frame(identity));
            test_support::wait_until([&] {
                for (RenderEvent& event : executor->take_pending_events()) {
                    if (const auto* value = std::get_if<std::uint64_t>(&event.body)) sizes.push_back(deck_snapshot_size(*value));
                    // Or-ing with the old value keeps the flag set while the rest of the batch is
                    // gone through, so a report that follows the pixels in the same batch is still
                    // collected.
                    read = read || std::holds_alternative<std::string>(event.body);
                }
                return read;
            });
            return sizes;
        };
        EXPECT_TRUE(drawn(1).empty()) << "nothing asked";
        // Posted between two frames: frame 2 must bring exactly one report, of 160 x 120, and
        // frame 3 none, which shows that the request is used up.
        executor->post_stage_update({kUpdateDeckSnapshot, 0, nullptr});
        EXPECT_EQ(drawn(2), (std::vector<PixelSize>{{kWidth, kHeight}}));
        EXPECT_TRUE(drawn(3).empty()) << "one request, one snapshot";
        executor->shutdown();
    }
}

TEST(GlHost, ASheetFrameDrawsItsOwnLayers) {
    auto screen = open_screen();
    ASSERT_TRUE(screen) << "no offscreen window";
    auto host = boot_gl_host({{kHostRoot, screen->window}}, HostOptions{.vsync = false});
    ASSERT_TRUE(host) << host.error();
    InlineExecutor executor(std::move(*host), std::vector{std::pair{kHostRoot, screen->window}});
    auto sheet = std::make_shared<SheetContent>();
    sheet->generation = 1;
    sheet->clear = {0, 1, 0};
    RectVertex corner[6];
    // Two triangles in unit corners, (0, 0) (1, 0) (1, 1) and (0, 0) (1, 1) (0, 1), which the loop
    // scales to one 40 x 30 rect.
    const float at[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
    for (int index = 0; index < 6; ++index) {
        corner[index].local[0] = at[index][0] * 40, corner[index].local[1] = at[index][1] * 30;
        // Position equals the local coordinate because the rect starts at the window's origin.
        corner[index].pos[0] = corner[index].local[0], corner[index].pos[1] = corner[index].local[1];
        corner[index].size[0] = 40, corner[index].size[1] = 30;
        corner[index].colour[0] = corner[index].colour[3] = 1.0f;
        sheet->rects_above.push_back(corner[index]);
    }
    // The frame still carries both panels. Point (120, 80) lies inside the blue one and outside
    // the 40 x 30 rect, so finding the sheet's green clear colour there shows that the panels were
    // left out.
    PublishedFrame frame = two_panels(1);
    frame.sheet = sheet;
    const std::optional<std::string> pixels = inline_read_back(executor, std::move(frame));
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixel(*pixels, 10, 10), (std::array<std::uint8_t, 3>{255, 0, 0}));
    EXPECT_EQ(pixel(*pixels, 120, 80), (std::array<std::uint8_t, 3>{0, 255, 0})) << "the sheet, not the panels";
    executor.shutdown();
}

// A sheet frame keeps the fill the stage frames set: windows of both kinds drawn in turn never
// rebuild the glyph ladder (each build announces its fill once).
TEST(GlHost, SheetFramesKeepTheStagesFill) {
    auto screen = open_screen();
    ASSERT_TRUE(screen) << "no offscreen window";
    auto booted = boot_gl_host({{kHostRoot, screen->window}}, HostOptions{.vsync = false});
    ASSERT_TRUE(booted) << booted.error();
    std::unique_ptr<RenderHost> host = std::move(*booted);
    host->bind_thread();
    auto scene = std::make_shared<dashboard::Scene>();
    scene->look.stage = {0.0f, 0.0f, static_cast<float>(kWidth), static_cast<float>(kHeight) - 48.0f};
    auto sheet = std::make_shared<SheetContent>();
    sheet->generation = 1;
    // Capture starts after the boot, so only lines written while the four frames are drawn are
    // counted.
    testing::internal::CaptureStderr();
    for (std::uint64_t identity = 1; identity <= 4; ++identity) {
        PublishedFrame published = two_panels(identity);
        // Frames 1 and 3 are stage frames with the legacy fill; 2 and 4 are sheet frames that
        // leave legacy_fill at its default. If a sheet frame changed the fill, frame 3 would have
        // to set it again and the count would go past one.
        if (identity % 2 == 1) {
            published.kind = FrameKind::kStage;
            published.scene = scene;
            published.legacy_fill = true;
        } else {
            published.sheet = sheet;
        }
        host->frame(kHostRoot, published, 0.0);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    std::size_t fills = 0;
    // Each search resumes one character past the last match, so no announcement is counted twice.
    for (std::size_t at = said.find("[viewer] FILL: "); at != std::string::npos; at = said.find("[viewer] FILL: ", at + 1))
        ++fills;
    EXPECT_EQ(fills, 1u) << said;
    EXPECT_NE(said.find("[viewer] FILL: legacy"), std::string::npos) << said;
    host->release_thread();
}

// The window layers' text asked for as the frame is published is in the window's first frame;
// without the ask that frame leaves it out (it waits for no glyph it finds missing itself).
TEST(GlHost, TheFirstFrameShowsTheChromeTextAskedForAsItWasPublished) {
    std::vector<std::shared_ptr<const std::vector<std::uint8_t>>> sources;
    for (const platform::FontFace& face : ui_paint::testing_fonts::fonts().faces()) sources.push_back(face.bytes);
    auto chrome = std::make_shared<Retained>();
    chrome->generation = 1;
    chrome->content_width = kWidth;
    chrome->content_height = kHeight;
    testing_gl::push_text(chrome->glyphs, "Workspace", 8.0f, 30.0f, 22.0f, 28.0f, 0xffffffffu, {0, 0, kWidth, kHeight});
    // Guards the pass without the ask: with no glyphs in the record, its count of zero bright
    // pixels would prove nothing.
    ASSERT_FALSE(chrome->glyphs.empty());
    dashboard::RecordHandle handle;
    auto scene = std::make_shared<dashboard::Scene>();
    scene->look.stage = {0.0f, 48.0f, static_cast<float>(kWidth), static_cast<float>(kHeight) - 48.0f};
    scene->label_rasters = {dashboard::LayerRaster{0, handle.of(chrome)}};
    PublishedFrame frame;
    frame.kind = FrameKind::kStage;
    frame.identity = 1;
    frame.size = {kWidth, kHeight};
    frame.background = 0xff000000;
    frame.scene = scene;

    // The pass without the ask runs first, so it cannot profit from glyphs the other pass asked
    // for.
    for (const bool asked : {false, true}) {
        SCOPED_TRACE(asked ? "asked as it was published" : "not asked");
        auto screen = open_screen();
        ASSERT_TRUE(screen) << "no offscreen window";
        HostOptions options{.vsync = false};
        // Captures the list by value, so the callback does not depend on the local variable; the
        // font bytes themselves are shared, not copied.
        options.fonts = [sources] { return render_core::make_freetype_rasterizer(sources); };
        auto booted = boot_gl_host({{kHostRoot, screen->window}}, options);
        ASSERT_TRUE(booted) << booted.error();
        std::unique_ptr<RenderHost> host = std::move(*booted);
        // The one step that differs between the passes. It comes before bind_thread and
        // prepare_frame, so the glyphs are requested ahead of any drawing.
        if (asked) host->first_glyphs()->ask(frame);
        host->bind_thread();
        host->request_readback(kHostRoot);
        prepare_frame(*host, kHostRoot, {kWidth, kHeight}, frame);
        // Without a frame result the pixels below would say nothing about the text, so the test
        // stops here.
        ASSERT_TRUE(host->frame(kHostRoot, frame, 0.0));
        const std::optional<std::string> pixels = host->take_readback(kHostRoot);
        ASSERT_TRUE(pixels);
        int ink = 0;  // near-white pixels: the word's, over a dark stage
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const auto at = pixel(*pixels, x, y);
                // All three channels must pass 200, which leaves out faint antialiased edges over
                // the black background. The count therefore depends on the rasterizer, and the
                // check below uses a lower bound instead of an exact number.
                if (at[0] > 200 && at[1] > 200 && at[2] > 200) ++ink;
            }
        if (asked) EXPECT_GT(ink, 200);
        else EXPECT_EQ(ink, 0);
        host->release_thread();
    }
}

TEST(GlHost, APanelWithARecordShowsItOverItsRect) {
    auto screen = open_screen();
    ASSERT_TRUE(screen) << "no offscreen window";
    auto host = boot_gl_host({{kHostRoot, screen->window}}, HostOptions{.vsync = false});
    ASSERT_TRUE(host) << host.error();
    InlineExecutor executor(std::move(*host), std::vector{std::pair{kHostRoot, screen->window}});
    // The record is 120 x 80 content px, drawn into panel 1's 60 x 40 rect: a green square over
    // its left half, so the panel's red shows on the right.
    auto body = std::make_shared<Retained>();
    // The summary of the presented frame must report this same generation back at the end of the
    // test.
    body->generation = 1;
    body->content_width = 120;
    body->content_height = 80;
    const float at[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
    for (const auto& corner : at) {
        RectVertex vertex;
        // The square is 60 x 80 in content px. Drawing 120 x 80 into 60 x 40 halves it, so on the
        // window it covers x 10 to 40 and y 10 to 50: (25, 30) falls inside it and (55, 30) on the
        // bare panel to its right.
        vertex.local[0] = corner[0] * 60, vertex.local[1] = corner[1] * 80;
        vertex.pos[0] = vertex.local[0], vertex.pos[1] = vertex.local[1];
        vertex.size[0] = 60, vertex.size[1] = 80;
        vertex.colour[1] = vertex.colour[3] = 1.0f;
        body->over_rects.push_back(vertex);
    }
    PublishedFrame frame = two_panels(1);
    // Only the first panel gets the record; the second keeps its flat colour and serves as the
    // comparison.
    frame.panels[0].body = body;
    const std::optional<std::string> pixels = inline_read_back(executor, std::move(frame));
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixel(*pixels, 25, 30), (std::array<std::uint8_t, 3>{0, 255, 0})) << "the record";
    EXPECT_EQ(pixel(*pixels, 55, 30), (std::array<std::uint8_t, 3>{255, 0, 0})) << "the panel beside it";
    EXPECT_EQ(pixel(*pixels, 120, 80), (std::array<std::uint8_t, 3>{0, 0, 255})) << "a panel without a record";
    const std::vector<RecordSummary> records = executor.target_records(kHostRoot);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].generation, 1u);
    executor.shutdown();
}

TEST(GlHost, StageImagesMoveTheImageGeneration) {
    auto screen = open_screen();
    ASSERT_TRUE(screen) << "no offscreen window";
    auto host = boot_gl_host({{kHostRoot, screen->window}}, HostOptions{.vsync = false});
    ASSERT_TRUE(host) << host.error();
    RenderHost& gl = **host;
    gl.bind_thread();
    // Four bytes for each of 4 x 4 pixels make the 64 bytes of the blob.
    auto image = std::make_shared<ImageBlob>(ImageBlob{std::vector<std::uint8_t>(4 * 4 * 4, 200), 4});
    gl.apply_stage_update({kUpdateAddImage, 9, image});
    gl.apply_stage_update({kUpdateRemoveImage, 9, nullptr});
    gl.apply_stage_update({kUpdateDeckSnapshot, 0, nullptr});
    // The expected 2 is one step for the add and one for the remove. The deck snapshot goes
    // through the same call but is no image change, so it must not move the generation.
    EXPECT_EQ(gl.image_generation(), 2u);
}

}  // namespace
}  // namespace velmar::dashboard_gfx

namespace velmar::dashboard_gfx {
namespace {

// With the GPU clock on, frames of the primary window come back with bracket readings a frame
// or two later, and gpu.frame samples arrive for the host's submissions once the loop polls; a
// stage frame's reading times the ring's pass and the viewer's overlay apart.
TEST(GlHostDiagnostics, TheClockAndThePollerMeasureRealFrames) {
    auto screen = open_screen();
    ASSERT_TRUE(screen) << "no offscreen window";
    auto booted = boot_gl_host({{kHostRoot, screen->window}}, HostOptions{.vsync = false, .gpu_clock = true});
    ASSERT_TRUE(booted) << booted.error();
    std::unique_ptr<RenderHost> host = std::move(*booted);
    host->bind_thread();
    // The option only asks for the clock. A driver that cannot provide it skips the test here,
    // before the poller is touched.
    if (!host->gpu_clock_present()) GTEST_SKIP() << "this driver has no timestamp queries";
    GpuFramePoller* poller = host->frame_poller();
    ASSERT_NE(poller, nullptr);
    // Started before the first frame, so that the first sample collected can be the one for
    // submission 1, as checked below.
    poller->start(host->gpu_completions());
    EXPECT_EQ(poller->meter_kind(), GpuFramePoller::MeterKind::kPoller);
    std::optional<GpuReading> reading;
    std::vector<GpuFrameSample> samples;
    // Frames until the GPU's answers are in; each is presented and numbered in turn.
    std::uint64_t frame = 0;
    bool presented = true;
    // Each poll draws one more frame, because a reading comes back with the result of a later
    // frame than the one it measured. Polling without drawing would never bring it.
    test_support::wait_until([&] {
        std::optional<FrameResult> result = host->frame(kHostRoot, two_panels(++frame), 0.0);
        // Submissions are numbered from 1 in step with the frames, so the third frame must come
        // back as submission 3.
        presented = result && result->presented && result->submission == frame;
        // Returning true only ends the wait at once; ASSERT_TRUE(presented) after the loop then
        // reports the failure with its frame number.
        if (!presented) return true;
        // A result without a reading leaves the earlier one standing, so the reading and the
        // samples need not arrive on the same pass.
        if (result->gpu) reading = result->gpu;
        poller->poll_here();
        for (const GpuFrameSample& sample : poller->take_samples()) samples.push_back(sample);
        return reading && !samples.empty();
    });
    ASSERT_TRUE(presented) << "frame " << frame;
    ASSERT_TRUE(reading) << "no bracket reading in " << frame << " frames";
    EXPECT_GE(reading->bracket_ms, 0.0f);
    EXPECT_FALSE(reading->cylinder_ms) << "a frame without a scene draws no cylinder pass";
    ASSERT_FALSE(samples.empty());
    EXPECT_EQ(samples.front().submission, 1u);
    EXPECT_GE(samples.front().gpu_ms, 0.0f);

    // A stage frame's reading splits at the viewer's overlay: the ring's pass and the overlay's
    // each come back with their own time.
    auto scene = std::make_shared<dashboard::Scene>();
    scene->look.stage = {0.0f, 0.0f, static_cast<float>(kWidth), static_cast<float>(kHeight) - 48.0f};
    // Clears the reading left by the sheet frames, so that a value found after the next loop came
    // in during it.
    reading.reset();
    test_support::wait_until([&] {
        PublishedFrame published = two_panels(++frame);
        published.kind = FrameKind::kStage;
        published.scene = scene;
        std::optional<FrameResult> result = host->frame(kHostRoot, published, 0.0);
        presented = result && result->presented;
        if (!presented) return true;
        if (result->gpu) reading = result->gpu;
        // Readings lag, so the first ones here may still belong to sheet frames. Those have no
        // cylinder time, and asking for both parts makes the loop wait for a stage frame's own
        // reading.
        return reading && reading->cylinder_ms && reading->overlay_ms;
    });
    ASSERT_TRUE(presented) << "frame " << frame;
    ASSERT_TRUE(reading) << "no bracket reading for the stage frames";
    // A missing time becomes -1 and fails the comparison, so an absent part shows up as a test
    // failure instead of an access to an empty optional.
    EXPECT_GE(reading->cylinder_ms.value_or(-1.0f), 0.0f);
    EXPECT_GE(reading->overlay_ms.value_or(-1.0f), 0.0f);
    host->release_thread();
}

}  // namespace
}  // namespace velmar::dashboard_gfx
