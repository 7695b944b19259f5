// A replaced frame gives back what only it held: its panel records (to the pool) and its scene's
// rasters, against the frame that replaces it and whatever the viewer still holds.
#include <gtest/gtest.h>

#include "dashboard/dashboard_gfx/exec/published_frame.hpp"

namespace velmar::dashboard_gfx {
namespace {

struct FakeContent final : dashboard::RasterContent {
    int pixel = 0;
    const void* buffer() const override { return &pixel; }
};

dashboard::RasterHandle raster() { return dashboard::RasterHandle::make(std::make_unique<FakeContent>()); }

PublishedFrame staged(std::vector<dashboard::RasterHandle> contents) {
    auto scene = std::make_shared<dashboard::Scene>();
    std::uint64_t id = 0;
    for (dashboard::RasterHandle& content : contents) {
        dashboard::ScenePanel panel;
        panel.id = ++id;
        panel.content_raster = std::move(content);
        scene->panels.push_back(std::move(panel));
    }
    PublishedFrame frame;
    frame.scene = std::move(scene);
    return frame;
}

TEST(FrameRelease, SceneRastersOnlyTheOldFrameHeldAreFreed) {
    const dashboard::RasterHandle shared = raster(), viewer_holds = raster();
    PublishedFrame standing = staged({shared});
    {
        // Built apart, so no temporary of the building holds a raster during the release.
        PublishedFrame old = staged({shared, viewer_holds, raster()});
        Leftovers left = release_frame_records(std::move(old), &standing);
        EXPECT_EQ(left.rasters_freed, 1u);  // the third panel's raster
        EXPECT_EQ(left.rasters_kept, 1u);   // the viewer's
        EXPECT_EQ(shared.use_count(), 2u);  // here and in the standing scene
        EXPECT_EQ(viewer_holds.use_count(), 1u);
    }
    {
        // A scene someone else still holds is left to them whole.
        PublishedFrame old = staged({raster()});
        const std::shared_ptr<const dashboard::Scene> elsewhere = old.scene;
        Leftovers left = release_frame_records(std::move(old), nullptr);
        EXPECT_EQ(left.rasters_freed, 0u);
        EXPECT_EQ(left.rasters_kept, 0u);
        EXPECT_NE(elsewhere->panels[0].content_raster.content(), nullptr);
    }
    {
        // Against no standing frame every sole raster comes back.
        PublishedFrame old = staged({raster(), raster()});
        Leftovers left = release_frame_records(std::move(old), nullptr);
        EXPECT_EQ(left.rasters_freed, 2u);
    }
}

TEST(SceneKeyMap, FindsEachBodyByItsPanelIdAndSeedsEveryMapApart) {
    const auto first = std::make_shared<Retained>(), second = std::make_shared<Retained>();
    const std::vector<PanelEntry> entries = {{.id = 4, .body = first}, {.id = 9}, {.id = 11, .body = second}};
    const SceneKeyMap map = scene_key_map(entries);
    EXPECT_EQ(map.size(), 2u) << "an entry without a body has nothing to look up";
    EXPECT_EQ(map.at(SceneKey{0, 4}), first.get());
    EXPECT_EQ(map.at(SceneKey{0, 11}), second.get());
    EXPECT_FALSE(map.contains(SceneKey{1, 4})) << "another kind under the same id is another key";
    EXPECT_EQ(first.use_count(), 2) << "here and in the entry: the map holds no reference";
    EXPECT_NE(SceneKeyHash{}(SceneKey{0, 4}), SceneKeyHash{}(SceneKey{0, 4}));
}

}  // namespace
}  // namespace velmar::dashboard_gfx
