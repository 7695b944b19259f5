// The main window's browser layer speaks only for a browser shown on the stage: a browser in its
// own window keeps its hover and its drags when the main window loses the pointer or the focus.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "app/velmar_client/persist/root_browser.hpp"
#include "app/velmar_client/viewer/root_layers.hpp"
#include "app/velmar_client/viewer/root_viewer.hpp"
#include "paint/ui_icons/icon_set.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::velmar_client {
namespace {

std::shared_ptr<platform::FontSystem> borrowed_fonts() {
    return std::shared_ptr<platform::FontSystem>(&ui_paint::testing_fonts::fonts(), [](platform::FontSystem*) {});
}

dashboard_browser::BrowserRow listed(std::string id, std::string name) {
    dashboard_browser::BrowserRow row;
    row.id = std::move(id);
    row.name = std::move(name);
    row.owner = "Me";
    row.mine = true;
    row.latest_version = 3;
    return row;
}

TEST(BrowserLayer, TheMainWindowLosingTheFocusEndsTheDividerDragOnlyOfABrowserOnTheStage) {
    std::ostringstream lines;
    const RootViewer viewer(Fonts(Fonts{}, &ui_paint::testing_fonts::fonts()),
                            dashboard_view::ViewerSettings{.cuts_inline = true}, nullptr, lines);
    constexpr struct {
        bool own_window;
        bool drag_goes_on;
    } kCases[] = {{false, false}, {true, true}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.own_window ? "in its own window" : "on the stage");
        RootBrowser root(borrowed_fonts(), std::make_shared<const ui_icons::IconSet>(ui_icons::IconSet::build()));
        root.browser().set_rows({listed("d-1", "Rates desk"), listed("d-2", "FX overview")});
        root.set_windowed(c.own_window);
        root.set_open(true);
        root.advance(1.0f);
        const FrameRect bounds{0, 0, 932, 720};
        root.hover(-100, -100, bounds);
        const std::optional<dashboard_browser::Rect> divider =
            root.browser().layout({bounds.x, bounds.y, bounds.width, bounds.height}).divider;
        ASSERT_TRUE(divider);
        const float width = root.browser().preview_width(), y = divider->y + 40.0f;
        ASSERT_TRUE(root.press(divider->x + 5.0f, y));

        const ui_paint::Rect host{0, 0, 1600, 900};
        BrowserLayer layer(root, host, viewer);
        // The stage keeps the sheet's press past the window's edge only while such a drag goes on.
        EXPECT_TRUE(layer.dragging());
        layer.cancel_pointer();
        layer.end_drags();
        root.hover(2000.0f, y, bounds);
        root.release(2000.0f, y);
        EXPECT_EQ(root.browser().preview_width() != width, c.drag_goes_on);
        EXPECT_FALSE(layer.dragging()) << "the release ended it";
    }
}

}  // namespace
}  // namespace velmar::velmar_client
