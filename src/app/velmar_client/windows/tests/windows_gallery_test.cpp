// The gallery's person rows and the sample versions built from them.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "access/principals/principal.hpp"
#include "app/velmar_client/slots/demo_seed.hpp"
#include "app/velmar_client/windows/gallery.hpp"

using namespace velmar;
using namespace velmar::velmar_client;

TEST(GalleryPersonRows, AlternateTheDemoPeopleFromTheSecondOnRowOne) {
    // Odd rows are the second person's (keyed by the e-mail address), even rows the first's
    // (keyed by the handle).
    constexpr std::tuple<std::uint32_t, const DemoPerson*, const char*> kCases[] = {
        {1, &kDemoSecond, "2026-08-01 01:15"},
        {2, &kDemoFirst, "2026-08-02 02:15"},
        {3, &kDemoSecond, "2026-08-03 03:15"},
        {8, &kDemoFirst, "2026-08-08 08:15"},
    };
    for (const auto& [n, person, time] : kCases) {
        SCOPED_TRACE(n);
        const PersonSampleRow row = gallery_sample_row(n);
        EXPECT_TRUE(row.present);
        EXPECT_EQ(row.display_name, person->name);
        EXPECT_EQ(row.time_text, time);
        EXPECT_EQ(row.n, n);
        EXPECT_EQ(row.alternate, n % 2 == 0);
        const std::string_view id = n % 2 == 0 ? person->handle : person->email;
        EXPECT_EQ(row.avatar, principals::AvatarKey::hash(principals::PrincipalKind::kUser, id));
    }
}

TEST(GalleryPersonRows, TheSampleVersionsAreRowsOneToEightAtTheirTimes) {
    const auto versions = gallery_sample_versions();
    ASSERT_EQ(versions.size(), 8u);
    for (std::uint32_t n = 1; n <= 8; ++n) {
        SCOPED_TRACE(n);
        const dashboard_persist::VersionInfo& version = versions[n - 1];
        EXPECT_EQ(version.number, n);
        EXPECT_EQ(version.created_by, gallery_sample_row(n).display_name);
        // 1 August 2026 00:00 UTC, then n - 1 days and n hours 15 minutes on.
        constexpr std::uint64_t kAugustFirst = 1785542400000;
        EXPECT_EQ(version.created, kAugustFirst + (n - 1) * 86'400'000ull + n * 3'600'000ull + 15 * 60'000ull);
    }
    EXPECT_EQ(gallery_sample_rows().front().version, 8u) << "the listed row's latest version";
}
