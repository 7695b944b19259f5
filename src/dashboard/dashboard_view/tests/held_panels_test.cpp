// Held panels on the ring: the stage lets go of the ones near view, a few a frame, the selected
// first; the ones drawn too small to show a row stay held; one that leaves the stage goes unheld.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "dashboard/dashboard_view/tests/fake_surface.hpp"
#include "dashboard/dashboard_view/viewer/stage.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::dashboard_view {
namespace {

constexpr SurfaceRect kWindow{0, 0, 1280, 800};

struct HeldRing {
    std::ostringstream lines;
    Stage stage;
    explicit HeldRing(std::size_t count, ViewerSettings settings = {.cuts_inline = true})
        : stage(settings, std::make_shared<RetainedPool>(), ui_paint::testing_fonts::fonts()) {
        for (std::size_t index = 0; index < count; ++index) {
            Panel panel = fakes::fake_panel("p" + std::to_string(index));
            panel.held = true;
            stage.add_panel(ui_paint::testing_fonts::fonts(), std::move(panel));
        }
    }
    // The frame's records that were first pictures: panels with no landed record before it.
    std::size_t frame() {
        std::vector<bool> glass;
        for (const PanelKit& kit : stage.panel_kits()) glass.push_back(!kit.has_records);
        stage.advance(1.0f / 60.0f, kWindow);
        const ViewerFrame out = stage.frame(kWindow, 1.0f, lines);
        return static_cast<std::size_t>(std::ranges::count_if(out.recorded, [&](std::size_t index) { return glass[index]; }));
    }
    std::size_t held() const { return static_cast<std::size_t>(std::ranges::count_if(stage.panels(), &Panel::held)); }
};

TEST(HeldPanels, ASmallRingIsLetGoAtItsFirstFrameAndOwesContentUntilThen) {
    HeldRing ring(4);
    EXPECT_TRUE(ring.stage.content_owed()) << "held panels the stage has not looked at yet keep the window drawing";
    ring.frame();
    EXPECT_EQ(ring.held(), 0u) << "every panel of a small ring is in view and large enough";
    EXPECT_FALSE(ring.stage.content_owed()) << "fake surfaces owe nothing once let go";
    EXPECT_NE(ring.lines.str().find("[viewer] held dashboards: 4 let go near view, 0 still held\n"), std::string::npos)
        << ring.lines.str();
}

// The panels on the ring's far side face away: held until a turn brings them round.
TEST(HeldPanels, TheRingTurnedLetsGoOfThePanelsItBringsRound) {
    HeldRing ring(120);
    for (int frame = 0; frame < 20; ++frame) ring.frame();
    std::vector<std::size_t> behind;
    for (std::size_t index = 0; index < ring.stage.panels().size(); ++index)
        if (ring.stage.panels()[index].held) behind.push_back(index);
    ASSERT_FALSE(behind.empty()) << "the far side faces away";
    ASSERT_LT(behind.size(), 120u);

    ring.stage.spin_to(ring.stage.camera_now().yaw + 3.14159265f, ring.stage.viewer().now_ms());
    for (int frame = 0; frame < 20; ++frame) ring.frame();
    const auto still = std::ranges::count_if(behind, [&](std::size_t index) { return ring.stage.panels()[index].held; });
    EXPECT_EQ(still, 0) << "the far side turned to the eye was let go, " << still << " of " << behind.size() << " still held";
}

TEST(HeldPanels, AFittedRingOfManyKeepsTheTinyOnesHeldAndTheSelectedGoesFirst) {
    HeldRing ring(3000);
    std::size_t before = ring.held();
    for (int frame = 0; frame < 40; ++frame) {
        ring.frame();
        const std::size_t now = ring.held();
        EXPECT_LE(before - now, 8u) << "a few a frame, frame " << frame;
        before = now;
    }
    EXPECT_GT(ring.held(), 2500u) << "panels too small to show a row need no data yet";
    EXPECT_FALSE(ring.stage.content_owed()) << "held panels out of reach keep nothing drawing";

    // One of the held ones selected (a search, a switch, a click): it goes with the next frame.
    const auto held = std::ranges::find_if(ring.stage.panels(), &Panel::held);
    ASSERT_NE(held, ring.stage.panels().end());
    const auto index = static_cast<std::size_t>(held - ring.stage.panels().begin());
    ring.stage.focus_panel(index);
    ring.frame();
    EXPECT_FALSE(ring.stage.panels()[index].held);
    for (int frame = 0; frame < 4; ++frame) ring.frame();
    for (const std::size_t near : {(index + 1) % 3000, (index + 2999) % 3000})
        EXPECT_FALSE(ring.stage.panels()[near].held) << "its neighbours are one step away: " << near;

    // A panel taken off the stage (to a window of its own) is held nowhere.
    const std::size_t other = static_cast<std::size_t>(
        std::ranges::find_if(ring.stage.panels(), &Panel::held) - ring.stage.panels().begin());
    const std::optional<Panel> removed = ring.stage.remove_panel(other);
    ASSERT_TRUE(removed);
    EXPECT_FALSE(removed->held);
}

// The budget takes a few first pictures a frame; a ring standing at rest goes on taking them,
// nearest first, for as long as the frame's allowance lasts (here, more than they all cost), and
// one a person turns keeps to the budget's few so that its frames cost what they did.
TEST(HeldPanels, ARingAtRestTakesItsFirstPicturesWithinTheAllowanceAndATurningOneAFewAFrame) {
    HeldRing ring(3000, ViewerSettings{.raster_ms = 1e6f, .cuts_inline = true});
    const std::size_t cap = ring.stage.viewer().glass_cap;
    ring.stage.pointer_down = true;  // the ring held to be turned
    ring.stage.pointer_phase = 0;
    for (int frame = 0; frame < 30; ++frame) EXPECT_LE(ring.frame(), cap) << "turning, frame " << frame;
    const std::string turning = ring.lines.str();
    ASSERT_NE(turning.rfind("[viewer] first pictures owed: "), std::string::npos) << turning;
    EXPECT_EQ(turning.find(" legible and 0 facing", turning.rfind("[viewer] first pictures owed: ")), std::string::npos)
        << "thirty frames of a few each leave most of the facing panels glass";

    ring.stage.pointer_down = false;
    ring.stage.pointer_phase = 3;
    std::size_t most = 0;
    for (int frame = 0; frame < 240 && ring.lines.str().find("0 legible and 0 facing panel(s)") == std::string::npos; ++frame)
        most = std::max(most, ring.frame());
    EXPECT_NE(ring.lines.str().find("[viewer] first pictures owed: 0 legible and 0 facing panel(s)\n"), std::string::npos)
        << ring.lines.str();
    EXPECT_GT(most, 10 * cap) << "at rest, the allowance and not the count bounds a frame's first pictures";
    for (std::size_t index = 0; index < ring.stage.panels().size(); ++index)
        EXPECT_TRUE(ring.stage.panel_kits()[index].has_records || ring.stage.panels()[index].held)
            << "a panel let go near view has its picture: " << index;
}

// A held panel is recorded again only once it is let go: its picture stands, and the buffers a
// layer keeps for its next record and cut are not kept for it.
TEST(HeldPanels, AHeldPanelsPictureStandsWithoutTheBuffersForItsNextRecord) {
    HeldRing ring(3000);
    for (int frame = 0; frame < 60; ++frame) ring.frame();
    std::size_t held_pictures = 0;
    for (std::size_t index = 0; index < ring.stage.panels().size(); ++index) {
        const PanelKit& kit = ring.stage.panel_kits()[index];
        if (!kit.has_records) continue;
        const DirectLayer& layer = kit.layers[0];
        const bool spares = layer.spare_vertices.capacity() > 0 || !layer.vertex_pool.empty() || layer.spare_lanes ||
                            layer.spare_glyphs.capacity() > 0 || !layer.geometry_pool.empty();
        if (!ring.stage.panels()[index].held) continue;
        ++held_pictures;
        EXPECT_TRUE(layer.cut_geometry) << "the held panel " << index << " shows its picture";
        EXPECT_FALSE(spares) << "the held panel " << index << " keeps buffers for a record it will not make";
    }
    EXPECT_GT(held_pictures, 0u) << "the budget records held panels shown on the ring";
}

}  // namespace
}  // namespace velmar::dashboard_view
