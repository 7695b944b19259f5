// The configure dialog's palette follows the theme: white under a light background, the theme's
// own panel colour under a dark one.
#include <gtest/gtest.h>

#include "dataview/field_lists/config_look.hpp"

namespace velmar::configure {
namespace {

TEST(ConfigColours, TheBaseFollowsTheThemesBackground) {
    ui_paint::Theme dark = ui_paint::Theme::light();
    dark.background = {0.01f, 0.012f, 0.016f, 1.0f};
    dark.panel = {0.03f, 0.02f, 0.05f, 1.0f};
    ui_paint::Theme other_dark = dark;
    other_dark.panel = {0.06f, 0.07f, 0.02f, 1.0f};
    struct Case {
        const char* what;
        ui_paint::Theme theme;
        ui_paint::Rgba base;
        bool light;
    };
    const Case cases[] = {
        {"light", ui_paint::Theme::light(), {255, 255, 255, 1.0f}, true},
        {"dark", dark, ui_paint::from_linear(dark.panel), false},
        {"another dark", other_dark, ui_paint::from_linear(other_dark.panel), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ConfigColours colours = ConfigColours::for_theme(c.theme);
        EXPECT_EQ(colours.light_look, c.light);
        EXPECT_EQ(colours.surface(false), c.base);
        EXPECT_EQ(colours.surface(true), colours.window_bg) << "the window keeps its own ground";
    }
}

}  // namespace
}  // namespace velmar::configure
