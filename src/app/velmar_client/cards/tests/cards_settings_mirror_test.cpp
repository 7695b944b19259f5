// A dashboard window's settings pop-over follows the look and theme the App applied from any
// window's pop-over; a new font measures its labels again whether or not it is open.
#include <gtest/gtest.h>

#include "app/velmar_client/cards/card_host.hpp"

namespace velmar::velmar_client {
namespace {

TEST(CardHostSettings, MirrorsWhatTheAppApplied) {
    DvHost host(nullptr, 1);
    Settings& settings = host.settings();
    settings.layout_dirty = false;
    host.select_look(2, 1, true);
    host.select_theme(2);
    const auto selected = [&](SettingsRow row) { return settings.rows[static_cast<std::size_t>(row)].control.selected; };
    EXPECT_EQ(selected(SettingsRow::kSize), 2u);
    EXPECT_EQ(selected(SettingsRow::kFont), 1u);
    EXPECT_EQ(selected(SettingsRow::kMotion), 1u);
    EXPECT_EQ(selected(SettingsRow::kTheme), 2u);
    EXPECT_FALSE(settings.layout_dirty) << "no font change yet";
    host.relayout_fonts(Fonts{});
    EXPECT_TRUE(settings.layout_dirty);
    EXPECT_FALSE(settings.is_open());
}

}  // namespace
}  // namespace velmar::velmar_client
