// Detail away from view: on a ring of many panels, the panels near view keep their cuts, of the
// rest only a few do (those near view last), the others show a stand-in of their cut's tone, and
// one that comes near view again is recorded afresh. A ring with room for every cut keeps them all.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "dashboard/dashboard_view/tests/fake_surface.hpp"
#include "dashboard/dashboard_view/tests/stage_time.hpp"
#include "dashboard/dashboard_view/viewer/stage.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::dashboard_view {
namespace {

constexpr SurfaceRect kFarWindow{0, 0, 1280, 800};

struct FarRing {
    std::ostringstream lines;
    Stage stage;
    FarRing(std::size_t count, std::size_t far_detail)
        : stage(ViewerSettings{.raster_ms = 1e6f, .cuts_inline = true, .far_detail = far_detail},
                std::make_shared<RetainedPool>(), ui_paint::testing_fonts::fonts()) {
        for (std::size_t index = 0; index < count; ++index) {
            fakes::FakeSurface* surface = nullptr;
            Panel panel = fakes::fake_panel("p" + std::to_string(index), &surface);
            surface->rects = {{0, 0, 200, 60}};
            stage.add_panel(ui_paint::testing_fonts::fonts(), std::move(panel));
        }
    }
    void frames(int count) {
        for (int frame = 0; frame < count; ++frame) {
            stage.advance(1.0f / 60.0f, kFarWindow);
            stage.frame(kFarWindow, 1.0f, lines);
        }
    }
    // Frames until every panel the budget serves has a record (at most `limit`).
    void settle(int limit = 400) {
        frames(1);
        fakes::wait_for_presence_fades(stage);  // a panel fading in is not served yet
        frames(1);
        for (int frame = 0; frame < limit && stage.owes_record(); ++frame) frames(1);
        frames(2);
    }
    bool detailed(std::size_t index) {
        const PanelKit& kit = stage.panel_kits()[index];
        return kit.has_records && !kit.stand_in && !kit.layers[0].cut_geometry->opaque_rects.empty();
    }
    std::size_t far_detailed() {
        std::size_t count = 0;
        for (std::size_t index = 0; index < stage.panels().size(); ++index)
            count += !stage.panel_kits()[index].near && detailed(index);
        return count;
    }
    std::size_t stand_ins() {
        return static_cast<std::size_t>(std::ranges::count_if(stage.panel_kits(), &PanelKit::stand_in));
    }
};

TEST(FarDetail, ARingWithRoomForEveryCutKeepsThemAll) {
    FarRing ring(300, 1024);
    ring.settle();
    EXPECT_EQ(ring.stand_ins(), 0u);
    for (std::size_t index = 0; index < ring.stage.panels().size(); ++index)
        if (ring.stage.panel_kits()[index].has_records) EXPECT_TRUE(ring.detailed(index)) << index;
}

TEST(FarDetail, AFittedRingOfManyKeepsTheDetailOfAFewAwayFromView) {
    FarRing ring(3000, 40);
    ring.settle();
    std::size_t recorded = 0, near = 0;
    for (std::size_t index = 0; index < ring.stage.panels().size(); ++index) {
        const PanelKit& kit = ring.stage.panel_kits()[index];
        recorded += kit.has_records;
        if (kit.near) {
            ++near;
            EXPECT_TRUE(!kit.has_records || ring.detailed(index)) << "a panel near view keeps its detail: " << index;
        }
        if (kit.stand_in) {
            EXPECT_TRUE(kit.layers[0].cut_geometry->opaque_rects.empty()) << index;
            EXPECT_GT(kit.layers[0].cut_geometry->generation, 0u) << "a stand-in is a record shown: " << index;
        }
    }
    ASSERT_GT(recorded, 200u) << "the budget records the panels the ring shows";
    EXPECT_EQ(ring.far_detailed(), 40u);
    EXPECT_EQ(ring.stand_ins(), recorded - 40u - near);

}

// Turned round, the ring brings panels near view and takes them away again: the stand-ins that
// come round to the front are recorded again with their detail, and the detail held away from
// view stays within its bound, the panels near view last keeping theirs.
TEST(FarDetail, TurningTheRingRecordsTheStandInsItBringsRoundAndKeepsTheLatestDetail) {
    FarRing ring(400, 5);
    ring.settle();
    std::vector<std::uint64_t> stood_in;
    std::optional<std::uint64_t> first_near;
    for (std::size_t index = 0; index < ring.stage.panels().size(); ++index) {
        const PanelKit& kit = ring.stage.panel_kits()[index];
        if (kit.stand_in) stood_in.push_back(ring.stage.panels()[index].id);
        if (kit.near && !first_near) first_near = ring.stage.panels()[index].id;
    }
    ASSERT_FALSE(stood_in.empty()) << "the far side's panels, recorded, stand in";
    ASSERT_TRUE(first_near) << "a fitted ring of 400 shows panels tall enough";

    std::size_t came_round = 0;
    for (int turn = 1; turn <= 6; ++turn) {
        ring.stage.spin_to(ring.stage.camera_now().yaw + 1.05f, ring.stage.viewer().now_ms());
        ring.settle();
        EXPECT_LE(ring.far_detailed(), 5u) << "turn " << turn;
        for (std::size_t index = 0; index < ring.stage.panels().size(); ++index) {
            const PanelKit& kit = ring.stage.panel_kits()[index];
            if (!kit.near || !kit.has_records) continue;
            // Near view but at the ring's edge, facing away, a stand-in is owed its record until it turns to the eye.
            EXPECT_TRUE(ring.detailed(index) || (kit.stand_in && ring.stage.panels()[index].dirty))
                << "near view, turn " << turn << ": " << index;
            if (!ring.detailed(index)) continue;
            came_round += std::ranges::count(stood_in, ring.stage.panels()[index].id);
        }
    }
    EXPECT_GT(came_round, 0u);
    for (std::size_t index = 0; index < ring.stage.panels().size(); ++index)
        if (ring.stage.panels()[index].id == *first_near && !ring.stage.panel_kits()[index].near)
            EXPECT_TRUE(ring.stage.panel_kits()[index].stand_in) << "near view longest ago, it stands in";
}

}  // namespace
}  // namespace velmar::dashboard_view
