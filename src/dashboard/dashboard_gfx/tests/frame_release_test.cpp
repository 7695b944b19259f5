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

}  // namespace
}  // namespace velmar::dashboard_gfx
