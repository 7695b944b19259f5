// The gallery's person rows and its sample versions.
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

TEST(GalleryVersions, NineVersionsAlternateTheTwoSampleAuthors) {
    const auto versions = gallery_sample_versions();
    ASSERT_EQ(versions.size(), 9u);
    for (std::uint32_t n = 1; n <= 9; ++n) {
        SCOPED_TRACE(n);
        const dashboard_view::VersionRow& version = versions[n - 1];
        EXPECT_EQ(version.number, n);
        EXPECT_EQ(version.author, n % 2 == 0 ? "Ilvarde" : "Tamsorin");
        EXPECT_EQ(version.avatar, versions[n % 2 == 0 ? 1 : 0].avatar) << "one fixed key an author";
    }
    EXPECT_NE(versions[0].avatar, versions[1].avatar);
    EXPECT_EQ(versions.front().saved_at, "2026-08-01 01:15");
    EXPECT_EQ(versions.back().saved_at, "2026-08-09 09:15");
    EXPECT_EQ(gallery_sample_rows().front().version, 9u) << "the listed row's latest version";
}
