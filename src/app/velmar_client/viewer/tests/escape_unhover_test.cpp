// An Escape over a docked dashboard that no pane takes: the dock lets it take the hover off the
// pane under the pointer when that pane's tab allows it and nothing holds the pointer; otherwise it
// goes on to the window's own Escape steps.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <vector>

#include "app/velmar_client/viewer/root_viewer.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "shell/ui_shell_gfx/shell_types.hpp"
#include "ui/tabpane/registry.hpp"

namespace velmar::velmar_client {
namespace {

using ui_shell_gfx::RunnerEvent;
using ui_shell_gfx::RunnerKind;

// A tab that takes presses and no keys, and says whether an unhandled Escape may unhover it.
class HoverProbe final : public tabpane::Component {
public:
    HoverProbe(bool unhovers, std::vector<bool>& told) : unhovers_(unhovers), told_(told) {}
    void set_hovered(bool on) override { told_.push_back(on); }
    bool escape_unhovers() override { return unhovers_; }
    bool press(tabpane::Point, std::uint32_t) override { return true; }
    bool release() override { return true; }
    bool is_animating() const override { return false; }

private:
    bool unhovers_;
    std::vector<bool>& told_;
};

struct Case {
    const char* what;
    bool unhovers;
    bool press;    // a primary press in the content first (it lights the pane's spotlight)
    bool release;  // and its release
    bool taken;    // the Escape stops at the dashboard
    bool hovered;  // the tab is still told hovered afterwards
};

TEST(EscapeUnhover, AnEscapeNoPaneTakesClearsTheHoverOnlyWhereTheTabLetsIt) {
    const Case cases[] = {
        {"hovered, the tab lets Escape unhover", true, false, false, true, false},
        {"hovered, the tab keeps its hover", false, false, false, false, true},
        {"pressed and held: the press holds the pointer", true, true, false, false, true},
        // The first Escape lets the focus go (the pane is still hovered); the next one unhovers.
        {"clicked: the focused pane declines and lets the keys go", true, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ostringstream lines;
        RootViewer viewer(Fonts(Fonts{}, &ui_paint::testing_fonts::fonts()),
                          dashboard_view::ViewerSettings{.cuts_inline = true}, nullptr, lines);
        std::vector<bool> told;
        PaneKinds kinds;
        kinds.kinds = std::make_shared<const tabpane::ComponentRegistry>();
        kinds.new_tab = [&](tabpane::FontSystem&, const tabpane::TabStyle&) {
            return tabpane::Tab{"Probe", std::make_unique<HoverProbe>(c.unhovers, told)};
        };
        viewer.use_pane_kinds(std::move(kinds));
        viewer.focus_panel(viewer.new_dashboard("Dashboard 1"));
        viewer.advance(1.0f / 60.0f, 1280.0f, 720.0f);
        ASSERT_TRUE(viewer.build_frame(1, 1280, 720, 1.0f, true));
        ASSERT_TRUE(viewer.stage().is_flat());

        dashboard_view::DashSurface& surface = *viewer.stage().panels()[0].surface;
        const auto send = [&](RunnerEvent event) {
            event.window = 1;
            return viewer.handle_input(event);
        };
        // Into the pane's content, well below its header.
        send({.kind = RunnerKind::kPointerMoved, .x = 640.0f, .y = 100.0f});
        const std::vector<docking::PaneRect> panes = surface.panel_rects();
        ASSERT_EQ(panes.size(), 1u);
        const float x = panes[0].rect.x + panes[0].rect.width / 2.0f;
        const float y = panes[0].rect.y + panes[0].rect.height / 2.0f;
        send({.kind = RunnerKind::kPointerMoved, .x = x, .y = y});
        ASSERT_FALSE(told.empty());
        ASSERT_TRUE(told.back()) << "the pointer over the pane hovers its selected tab";
        if (c.press) send({.kind = RunnerKind::kPressed, .x = x, .y = y, .button = 0});
        if (c.release) send({.kind = RunnerKind::kReleased, .x = x, .y = y, .button = 0});
        ASSERT_EQ(surface.focus().has_value(), c.press) << "a press gives its pane the keys";

        const RunnerEvent escape{.kind = RunnerKind::kKey, .window = 1, .flag = true, .text = "Escape"};
        EXPECT_EQ(viewer.forward_to_flat_view(escape), c.taken);
        EXPECT_EQ(told.back(), c.hovered);
        if (c.press && c.release) {
            EXPECT_FALSE(surface.focus().has_value()) << "the Escape let the focus go";
            EXPECT_TRUE(viewer.forward_to_flat_view(escape)) << "the next Escape takes the hover away";
            EXPECT_FALSE(told.back());
        }
        if (c.taken)
            EXPECT_FALSE(viewer.forward_to_flat_view(escape)) << "with the hover gone the next Escape goes on";
    }
}

}  // namespace
}  // namespace velmar::velmar_client
