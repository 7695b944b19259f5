// Scenes that share their panels' chunks: a write reaches only the list written, the publish gate
// decides as it would over scenes built afresh, and a release walks only what changed.
#include "dashboard/dashboard/scene/scene.hpp"

#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace velmar::dashboard::scene_chunks_test {
namespace {

struct FakeContent final : RasterContent {
    std::vector<int> pixels = std::vector<int>(4);
    const void* buffer() const override { return pixels.data(); }
};

RasterHandle raster() { return RasterHandle::make(std::make_unique<FakeContent>()); }

constexpr std::size_t kPanels = 150;  // three chunks, the last in part

// A ring as the viewer keeps it: every panel with content and a caption band, and its pose.
Scene ring() {
    Scene scene;
    for (std::size_t index = 0; index < kPanels; ++index) {
        ScenePanel panel;
        panel.id = index + 1;
        panel.presence = Blend::at_rest(1.0f);
        panel.content_raster = raster();
        panel.preview_raster = raster();
        scene.panels.push_back(std::move(panel));
        const Pose pose{.position = {static_cast<float>(index), 0.0f, 0.0f}};
        scene.motion.poses.push_back(PoseTransition{PoseTransition::kAtRest, pose, pose});
    }
    return scene;
}

// The same scene in chunks of its own, as a scene built whole from the panels would be.
Scene afresh(const Scene& scene) {
    Scene copy = scene;
    copy.panels.clear();
    copy.motion.poses.clear();
    for (const ScenePanel& panel : std::as_const(scene.panels)) copy.panels.push_back(panel);
    for (const PoseTransition& pose : std::as_const(scene.motion.poses)) copy.motion.poses.push_back(pose);
    return copy;
}

TEST(SceneChunks, AWriteLeavesTheChunkAnOlderSceneHolds) {
    Scene live = ring();
    const Scene published = live;
    const RasterHandle old_content = published.panels[70].content_raster;
    live.panels.edit(70).label_width = 5.0f;
    live.panels.edit(70).content_raster = raster();

    EXPECT_EQ(published.panels[70].label_width, 0.0f);
    EXPECT_EQ(published.panels[70].content_raster.identity(), old_content.identity());
    EXPECT_EQ(live.panels[70].label_width, 5.0f);
    EXPECT_NE(live.panels[70].content_raster.identity(), old_content.identity());
    EXPECT_TRUE(live.panels.shares_chunk(published.panels, 0));
    EXPECT_FALSE(live.panels.shares_chunk(published.panels, 1)) << "the written chunk is a copy";
    EXPECT_TRUE(live.panels.shares_chunk(published.panels, 2));
    EXPECT_EQ(old_content.use_count(), 2u) << "the older scene's chunk alone still holds the old content";

    // A list cut back within a chunk lets go of what it dropped at once.
    const RasterHandle last = std::as_const(live).panels[kPanels - 1].content_raster;
    live.panels.resize(kPanels - 1);
    EXPECT_EQ(last.use_count(), 2u) << "held by `last` and the published scene";
    EXPECT_EQ(published.panels.size(), kPanels);
}

TEST(SceneChunks, TheGateDecidesAsOverScenesBuiltAfresh) {
    // Each step writes the kept ring as the viewer would, then two gates see it: one the scene
    // that shares the ring's chunks, the other the same scene in chunks of its own.
    const std::function<void(Scene&)> kNothing = [](Scene&) {};
    const std::vector<std::tuple<std::string, std::function<void(Scene&)>, bool>> kSteps = {
        {"first", kNothing, true},
        {"nothing changed", kNothing, false},
        {"a label width in the middle chunk", [](Scene& s) { s.panels.edit(70).label_width = 3.0f; }, true},
        {"the same again", kNothing, false},
        {"a raster replaced in a chunk no scene holds", [](Scene& s) { s.panels.edit(3).content_raster = raster(); }, true},
        {"a band recorded in the last chunk",
         [](Scene& s) { s.panels.edit(140).band_rasters = std::array{raster(), raster(), raster()}; }, true},
        {"-0.0 for 0.0", [](Scene& s) { s.panels.edit(10).label_width = -0.0f; }, false},
        {"a NaN", [](Scene& s) { s.panels.edit(5).label_width = std::nanf(""); }, true},
        {"the NaN stands in a chunk the last scene shared", kNothing, true},
        {"the NaN gone", [](Scene& s) { s.panels.edit(5).label_width = 1.0f; }, true},
        {"a pose moved", [](Scene& s) { s.motion.poses.edit(100).to.position.y = 1.0f; }, true},
        {"a NaN pose", [](Scene& s) { s.motion.poses.edit(120).to.position.z = std::nanf(""); }, true},
        {"the NaN pose stands", kNothing, true},
        {"the pose made whole", [](Scene& s) { s.motion.poses.edit(120).to.position.z = 0.0f; }, true},
        {"one panel more", [](Scene& s) { s.panels.push_back(s.panels[0]); }, true},
        {"a panel less", [](Scene& s) { s.panels.resize(s.panels.size() - 1); }, true},
        {"the preview moved to the next panel across a chunk's end",
         [](Scene& s) {
             s.panels.edit(64).preview_raster = std::as_const(s).panels[63].preview_raster;
             s.panels.edit(63).preview_raster = {};
         },
         true},
        {"nothing again", kNothing, false},
    };
    Scene live = ring();
    SceneChangeTest sharing, fresh;
    for (const auto& [what, step, publishes] : kSteps) {
        SCOPED_TRACE(what);
        step(live);
        EXPECT_EQ(fresh.should_publish(afresh(live), false), publishes);
        EXPECT_EQ(sharing.should_publish(Scene(live), false), publishes);
    }
}

TEST(SceneChunks, AReleaseHandsBackWhatOnlyTheChangedChunksHeld) {
    Scene live = ring();
    Scene outgoing = live;  // the frame on screen
    Scene older = live;     // a frame kept besides it (as a partial redraw keeps one)
    const RasterHandle viewer_preview = std::as_const(live).panels[130].preview_raster;  // the viewer's own
    const auto* replaced = std::as_const(live).panels[70].content_raster.content();
    live.panels.edit(70).content_raster = raster();  // the old content left the ring
    live.panels.edit(130).preview_raster = {};       // the preview left the ring; the viewer holds it
    const Scene incoming = live;

    const ReleasedRasters held = scene_release_rasters(std::move(outgoing), &incoming);
    EXPECT_TRUE(held.released.empty()) << "the older frame still holds the changed chunks";
    EXPECT_EQ(held.kept, 2u) << "the old content and the preview";

    const ReleasedRasters result = scene_release_rasters(std::move(older), &incoming);
    ASSERT_EQ(result.released.size(), 1u);
    EXPECT_EQ(result.released[0].get(), replaced);
    EXPECT_EQ(result.kept, 1u) << "the viewer's preview";
    EXPECT_EQ(viewer_preview.use_count(), 1u);
    for (std::size_t index = 0; index < kPanels; ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(incoming.panels[index].content_raster.use_count(), 1u)
            << "one chunk, shared by the live ring and the incoming scene, holds each";
    }
}

}  // namespace
}  // namespace velmar::dashboard::scene_chunks_test
