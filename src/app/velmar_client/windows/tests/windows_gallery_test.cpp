// The gallery's sample versions.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "app/velmar_client/windows/gallery.hpp"

using namespace velmar;
using namespace velmar::velmar_client;

TEST(GalleryVersions, EachRowAlternatesTheTwoSampleAuthorsAndMarksTheEvenOnes) {
    constexpr std::tuple<std::uint32_t, const char*, const char*> kCases[] = {
        {1, "Tamsorin", "2026-08-01 01:15"},
        {2, "Ilvarde", "2026-08-02 02:15"},
        {3, "Tamsorin", "2026-08-03 03:15"},
        {8, "Ilvarde", "2026-08-08 08:15"},
    };
    for (const auto& [n, author, time] : kCases) {
        SCOPED_TRACE(n);
        const Gallery::VersionRow row = gallery_sample_row(n);
        EXPECT_EQ(row.tag, 1u);
        EXPECT_EQ(row.author, author);
        EXPECT_EQ(row.saved_at, time);
        EXPECT_EQ(row.number, n);
        EXPECT_EQ(row.even, n % 2 == 0);
        EXPECT_EQ(row.avatar, gallery_sample_row(n % 2 == 0 ? 2 : 1).avatar) << "one fixed key an author";
    }
    EXPECT_NE(gallery_sample_row(1).avatar, gallery_sample_row(2).avatar);
}

TEST(GalleryVersions, TheDrawerIsHandedNineOfThemOldestFirst) {
    const auto versions = gallery_sample_versions();
    ASSERT_EQ(versions.size(), 9u);
    for (std::uint32_t n = 1; n <= 9; ++n) {
        SCOPED_TRACE(n);
        const dashboard_view::VersionRow& version = versions[n - 1];
        const Gallery::VersionRow row = gallery_sample_row(n);
        EXPECT_EQ(version.number, n);
        EXPECT_EQ(version.author, row.author);
        EXPECT_EQ(version.saved_at, row.saved_at);
        EXPECT_EQ(version.avatar, row.avatar);
    }
    EXPECT_EQ(versions.back().saved_at, "2026-08-09 09:15");
    EXPECT_EQ(gallery_sample_rows().front().latest_version, 9u) << "the listed row's latest version";
}
