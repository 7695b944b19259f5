// The Teams window's look is read from its size presets by the places of the look record.
#include <gtest/gtest.h>

#include <tuple>

#include "access/access_pane/team_admin_paint.hpp"

using namespace velmar::access_pane;

TEST(TeamAdminLookPresets, EachSizeTakesItsNumbersFromTheRecordsPlaces) {
    // The band, the section / body / small text pairs, the spacing steps, the list and its avatars,
    // buttons and fields, the remove icon and the prompt's error gap, size by size.
    const std::tuple<const char*, TeamAdminLook, TeamAdminLook> kCases[] = {
        {"S", TeamAdminLook::small(), {11, 14, 12, 16, 10, 13, 7, 11, 14, 24, 34, 32, 240, 26, 26, 26, 12, 3}},
        {"M", TeamAdminLook::medium(), {12, 16, 13, 18, 11, 14, 8, 12, 16, 28, 40, 36, 280, 28, 28, 30, 14, 4}},
        {"L", TeamAdminLook::large(), {13, 18, 14, 20, 12, 16, 9, 14, 18, 32, 46, 40, 320, 30, 30, 34, 16, 5}},
    };
    for (const auto& [size, look, expected] : kCases) {
        SCOPED_TRACE(size);
        EXPECT_EQ(look, expected);
    }
    EXPECT_EQ(kTeamAdminSmall[7], 600.0f) << "the eighth number is the title's weight";
}
