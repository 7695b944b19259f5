// The root viewer's own stage under the dashboard keys: A adopts the dividers only of the panel
// shown docked, G switches the arrangement through the viewer's own switch both ways, Escape zooms
// out once no pane holds the keys, and Escape in the middle of a pane drag lands the pane where the
// pointer holds it.
#include <gtest/gtest.h>

#include <sstream>

#include "app/velmar_client/tests/windows_fakes.hpp"
#include "app/velmar_client/viewer/root_stage.hpp"
#include "app/velmar_client/viewer/root_viewer.hpp"
#include "app/velmar_client/viewer/tests/readable_dashboards.hpp"
#include "app/velmar_client/viewer/stage_keys.hpp"
#include "dashboard/dashboard/layout/arrangement.hpp"
#include "dashboard/dashboard_persist/mock_store.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "shell/ui_shell_gfx/shell_types.hpp"
#include "ui/tabpane/registry.hpp"

namespace velmar::velmar_client {
namespace {

using namespace window_fakes;

// The tests construct this by hand inside their bodies, so a table of cases gets a fresh
// application, viewer and key state for each row.
struct RootStageKeys : WindowsFixture {
    RootStageKeys() {
        auto owned = std::make_unique<RootViewer>(Fonts(Fonts{}, &ui_paint::testing_fonts::fonts()),
                                                  dashboard_view::ViewerSettings{.cuts_inline = true}, nullptr, said);
        // Ownership goes to the first window further down, so this plain pointer is what the tests
        // reach the viewer by. It stays valid as long as that window keeps the viewer.
        viewer = owned.get();
        for (const DashboardBuild& placement : readable_dashboards(dashboard_persist::seed_corpus()))
            viewer->place_dashboard(placement);
        app.windows.front().viewer = std::move(owned);
        root = nullptr;
        with_host();
    }
    // The stage and context are built anew for each press, while `state` belongs to the fixture
    // and carries over from one press to the next. The key goes straight to `stage_key`, without
    // being offered to the docked dashboard first.
    void press(const char* name) {
        RootStage stage(*viewer);
        StageKeyContext context{app, 0, stage, state};
        stage_key(context, key(name), 0);
    }
    // Looks the arrangement up on each call, so a test that has pressed G must call it again
    // rather than keep an earlier reference.
    const dashboard::Arrangement& arrangement() { return *viewer->stage().viewer().arrangement; }

    std::ostringstream said;
    RootViewer* viewer = nullptr;
    StageKeyState state;
};

TEST(RootStageKeysTest, AAdoptsTheDividersOfTheDockedPanelOnly) {
    struct Case {
        const char* label;
        bool selected, docked, filed;
    };
    const Case cases[] = {
        {"the bare ring", false, false, false},
        {"raised, still on its way in", true, false, false},
        {"shown docked", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RootStageKeys f;
        // The selected row uses index 1, so a second panel has to exist. Index 1 rather than 0
        // also shows up a request that always names the first panel.
        ASSERT_GE(f.viewer->panel_count(), 2u);
        dashboard::Viewer& state = f.viewer->stage().viewer();
        // Selection and docking are written directly because the middle row needs a panel that is
        // selected but not yet docked.
        state.selected = c.selected ? std::optional<std::size_t>(1) : std::nullopt;
        state.docked = c.docked;
        f.press("A");
        // This has to be an ASSERT: the lines below dereference the request, and a row that
        // expects none stops at the `continue`.
        ASSERT_EQ(f.app.pending_persist_request.has_value(), c.filed);
        if (!c.filed) continue;
        EXPECT_EQ(f.app.pending_persist_request->kind, PersistRequest::Kind::kAdoptDividers);
        EXPECT_EQ(f.app.pending_persist_request->panel_id, f.viewer->panel_id(1));
        EXPECT_EQ(f.app.pending_persist_request->title, f.viewer->panel_caption(1));
    }
}

TEST(RootStageKeysTest, EscapeZoomsOutOnceTheLitPaneNoLongerHoldsTheKeys) {
    // However the dashboard lost its focused pane, the next Escape has nothing to let go first.
    struct Case {
        const char* label;
        bool pane_leaves;
    };
    for (const Case& c : {Case{"the content let its focus go", false}, Case{"the lit pane left", true}}) {
        SCOPED_TRACE(c.label);
        RootStageKeys f;
        f.viewer->focus_panel(1);
        dashboard_view::DashSurface& surface = *f.viewer->stage().panels()[1].surface;
        const docking::PanelId leaf = surface.pane_ids().front();
        // Lighting the pane makes it the first thing an Escape would let go, which the next check
        // confirms before the pane loses its focus.
        ASSERT_TRUE(f.viewer->light_spotlight(f.viewer->panel_id(1), leaf));
        EXPECT_EQ(f.viewer->first_escape_target(), (Spotlight{f.viewer->panel_id(1), leaf}));
        // Two ways to lose the focus: `remove_pane` takes the pane out of the dashboard, while
        // `blur` leaves it there without the keys.
        if (c.pane_leaves) surface.remove_pane(leaf);
        else surface.blur();
        // Checked before the key is pressed, so it is the loss of focus itself that clears the
        // target and not the Escape.
        EXPECT_EQ(f.viewer->first_escape_target(), std::nullopt);
        f.press("Escape");
        EXPECT_FALSE(f.viewer->stage().viewer().docked) << "the Escape zoomed out";
        EXPECT_EQ(f.viewer->stage().viewer().escape_target, f.viewer->panel_id(1));
    }
}

TEST(RootStageKeysTest, GGoesThroughTheViewersArrangementSwitchBothWays) {
    RootStageKeys f;
    // Built with other thresholds: the way back must stand in the switch's own 10 and 19.
    f.viewer->set_layout_mode(false, 3, 5);
    f.press("G");
    EXPECT_TRUE(f.viewer->grid());
    f.press("G");
    EXPECT_FALSE(f.viewer->grid());
    // Read after both presses. The cast gives null while the grid is still in place, so the ASSERT
    // guards the threshold reads.
    const auto* cylinder = dynamic_cast<const dashboard::Cylinder*>(&f.arrangement());
    ASSERT_NE(cylinder, nullptr);
    EXPECT_EQ(cylinder->two_rows_from, 10u);
    EXPECT_EQ(cylinder->three_rows_from, 19u);
    // Comparing the whole list also shows that the `set_layout_mode` call above left no line of
    // its own here; the two presses account for both.
    EXPECT_EQ(f.lines, (std::vector<std::string>{"[viewer] arrangement: 2D grid (camera locked; G returns to the cylinder)",
                                                 "[viewer] arrangement: cylinder"}));
}

// A tab that takes its presses and nothing else.
class PlainTab final : public tabpane::Component {
public:
    bool press(tabpane::Point, std::uint32_t) override { return true; }
    bool release() override { return true; }
    bool is_animating() const override { return false; }
};

// Runs a whole drag: a new dashboard gets a second pane on the right, that pane is carried to the
// left edge of the first, and Escape ends the carry while the button is still down.
TEST(RootStageKeysTest, EscapeInAPaneDragLandsThePaneWhereThePointerHoldsIt) {
    WindowsFixture f;
    std::ostringstream said;
    auto owned = std::make_unique<RootViewer>(Fonts(Fonts{}, &ui_paint::testing_fonts::fonts()),
                                              dashboard_view::ViewerSettings{.cuts_inline = true}, nullptr, said);
    // Taken before `owned` is moved into the window; afterwards `owned` is null and this reference
    // is the way to the viewer.
    RootViewer& viewer = *owned;
    viewer.stage().set_texture_cap(4096, true);  // as the application does once its renderer stands
    PaneKinds kinds;
    kinds.kinds = std::make_shared<const tabpane::ComponentRegistry>();
    // The registry stays empty, so the panes of this test get their content from this factory,
    // including the one that `insert_from_factory` adds below.
    kinds.new_tab = [](tabpane::FontSystem&, const tabpane::TabStyle&) {
        return tabpane::Tab{"Plain", std::make_unique<PlainTab>()};
    };
    viewer.use_pane_kinds(std::move(kinds));
    viewer.focus_panel(viewer.new_dashboard("Dashboard 1"));
    f.app.windows.front().viewer = std::move(owned);
    f.root = nullptr;
    f.with_host();
    dashboard_view::DashSurface& surface = *viewer.stage().panels()[0].surface;
    const std::vector<docking::PanelId> first = surface.pane_ids();
    ASSERT_EQ(first.size(), 1u);
    const std::optional<docking::PanelId> second = surface.insert_from_factory(first[0], docking::Side::kRight);
    ASSERT_TRUE(second);
    // The frame is laid out at 1280 by 720 before any rectangle is read, since the pointer
    // positions below are worked out from those rectangles.
    viewer.advance(1.0f / 60.0f, 1280.0f, 720.0f);
    ASSERT_TRUE(viewer.build_frame(1, 1280, 720, 1.0f, true));
    ASSERT_TRUE(viewer.stage().is_flat());

    docking::Rect left{}, right{};
    // Whatever is not the first pane counts as the right one, which holds because the dashboard
    // has exactly two panes here.
    for (const docking::PaneRect& pane : surface.panel_rects()) (pane.id == first[0] ? left : right) = pane.rect;
    const auto send = [&](ui_shell_gfx::RunnerEvent event) {
        event.window = 1;
        viewer.handle_input(event);
    };
    using ui_shell_gfx::RunnerKind;
    // The right pane's header, past its tabs and before its buttons, picks the pane up; held over
    // the left pane's left edge it leaves the layout.
    const float grab_x = right.x + right.width * 0.6f, grab_y = right.y + 12.0f;
    send({.kind = RunnerKind::kPointerMoved, .x = grab_x, .y = grab_y});
    send({.kind = RunnerKind::kPressed, .x = grab_x, .y = grab_y, .button = 0});
    send({.kind = RunnerKind::kPointerMoved, .x = grab_x - 40.0f, .y = grab_y + 40.0f});
    send({.kind = RunnerKind::kPointerMoved, .x = left.x + 20.0f, .y = left.y + left.height / 2.0f});
    ASSERT_TRUE(surface.is_carrying());
    // `first` still holds the one original id, so equality means that `second` is the pane being
    // carried.
    ASSERT_EQ(surface.pane_ids(), first) << "the dragged pane is out of the layout";

    // Escape as the root window hands it on: the docked dashboard first, then the window's steps.
    RootStage stage(viewer);
    StageKeyState state;
    StageKeyContext context{f.app, 0, stage, state};
    const ui_shell_gfx::RunnerEvent escape = key("Escape");
    // The dashboard is offered the key first, and `stage_key` runs when it declines. The loop
    // stops as soon as the surface wants no more events; the limit of two keeps a drag that never
    // ends from hanging the test, and the check below then reports it.
    for (int press = 0; press < 2 && surface.wants_events(); ++press)
        if (!viewer.forward_to_flat_view(escape)) stage_key(context, escape, 0);
    EXPECT_FALSE(surface.wants_events()) << "the drag ended";
    // The right pane was inserted after `first[0]`; now its id comes first, so the order of the
    // ids shows the new place.
    EXPECT_EQ(surface.pane_ids(), (std::vector<docking::PanelId>{*second, first[0]})) << "it landed left of the other";
    EXPECT_TRUE(viewer.stage().is_flat()) << "the dashboard stays docked";
    // The button comes up after the drag is already over. This late release must neither move the
    // pane again nor add another.
    send({.kind = RunnerKind::kReleased, .x = left.x + 20.0f, .y = left.y + left.height / 2.0f, .button = 0});
    EXPECT_EQ(surface.pane_ids(), (std::vector<docking::PanelId>{*second, first[0]}));
}

}  // namespace
}  // namespace velmar::velmar_client
