// What the docked surface hands every pane or asks of it: the background flag, a refit after a
// change of fonts, whether its tabs animate, and the closing of a transient a pane left open when
// a press lands in another pane.
#include <gtest/gtest.h>

#include <vector>

#include "dashboard/dashboard_view/surface/dash_surface.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::dashboard_view {
namespace {

// A pane that records what the surface told it; `menu_open` is its transient.
class ListeningPane : public docking::DockPanel {
public:
    void broadcast_component_flag(bool value) override { flags.push_back(value); }
    void refit_labels(docking::FontSystem&) override { ++refits; }
    bool has_transient() const override { return menu_open; }
    bool dismiss_transient(std::uint64_t) override {
        const bool was = menu_open;
        menu_open = false;
        return was;
    }
    bool is_animating() const override { return ++asked, animating; }
    std::vector<bool> flags;
    int refits = 0;
    bool menu_open = false;
    bool animating = false;
    mutable int asked = 0;  // times is_animating was asked
};

struct TwoPanes {
    TwoPanes() : surface([](std::uint64_t, const docking::DockStyle&) { return std::make_unique<ListeningPane>(); }) {
        surface.set_rect({0, 0, 800, 600});
        left = *surface.insert(std::make_unique<ListeningPane>(), std::nullopt, docking::Side::kLeft);
        right = *surface.insert(std::make_unique<ListeningPane>(), left, docking::Side::kRight);
        for (int frame = 0; frame < 120; ++frame) surface.update(1.0f / 60.0f);
    }
    ListeningPane& pane(PanelId id) { return dynamic_cast<ListeningPane&>(*surface.content_of(id)); }
    docking::Point centre(PanelId id) const {
        for (const docking::PaneRect& pane : surface.panel_rects())
            if (pane.id == id) return {pane.rect.x + pane.rect.width / 2, pane.rect.y + pane.rect.height / 2};
        return {};
    }
    DockSurface surface;
    PanelId left = 0, right = 0;
};

TEST(SurfaceBroadcasts, TheBackgroundFlagAndTheRefitReachEveryPane) {
    TwoPanes rig;
    rig.surface.set_background(true);
    rig.surface.set_background(false);
    rig.surface.broadcast_word(ui_paint::testing_fonts::fonts());
    for (const PanelId id : {rig.left, rig.right}) {
        EXPECT_EQ(rig.pane(id).flags, (std::vector<bool>{true, false}));
        EXPECT_EQ(rig.pane(id).refits, 1);
    }
}

TEST(SurfaceBroadcasts, SettlingAsksEveryPaneEvenAfterOneAnimates) {
    TwoPanes rig;
    EXPECT_FALSE(rig.surface.settle());
    rig.pane(rig.left).animating = true;
    rig.pane(rig.left).asked = rig.pane(rig.right).asked = 0;
    EXPECT_TRUE(rig.surface.settle());
    EXPECT_EQ(rig.pane(rig.left).asked, 1);
    EXPECT_EQ(rig.pane(rig.right).asked, 1) << "the pane after the first yes is asked too";
}

TEST(SurfaceBroadcasts, APressInAnotherPaneClosesATransientLeftOpen) {
    TwoPanes rig;
    rig.pane(rig.left).menu_open = true;
    rig.pane(rig.right).menu_open = true;
    const docking::Point at = rig.centre(rig.right);
    rig.surface.pointer_pressed(at.x, at.y, ui_paint::testing_fonts::fonts());
    rig.surface.release(ui_paint::testing_fonts::fonts());
    EXPECT_FALSE(rig.pane(rig.left).menu_open);
    EXPECT_TRUE(rig.pane(rig.right).menu_open) << "the pane pressed in handles its own transient";
}

// The factory is asked only for content that can be placed: the root of an empty surface, or a
// pane beside one the surface holds.
TEST(SurfaceBroadcasts, NewContentComesFromTheFactoryOnlyWhereItFits) {
    int made = 0;
    DockSurface surface([&made](std::uint64_t, const docking::DockStyle&) {
        ++made;
        return std::make_unique<ListeningPane>();
    });
    surface.set_rect({0, 0, 800, 600});
    EXPECT_FALSE(surface.insert_from_factory(7, docking::Side::kRight)) << "nothing to go beside";
    const std::optional<PanelId> root = surface.insert_from_factory(std::nullopt, docking::Side::kLeft);
    ASSERT_TRUE(root);
    EXPECT_FALSE(surface.insert_from_factory(std::nullopt, docking::Side::kLeft)) << "the root is taken";
    EXPECT_TRUE(surface.insert_from_factory(root, docking::Side::kRight));
    EXPECT_EQ(made, 2);
    EXPECT_EQ(surface.pane_ids().size(), 2u);
}

}  // namespace
}  // namespace velmar::dashboard_view
