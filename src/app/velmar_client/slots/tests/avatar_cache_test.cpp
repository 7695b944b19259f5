/*
 * Checks that AvatarCache fetches a tile once for each key and size it lacks, and leaves pending
 * keys alone.
 */
#include <gtest/gtest.h>

#include "app/velmar_client/slots/avatar_cache.hpp"

namespace velmar::velmar_client {
namespace {

TEST(AvatarCache, FetchesOnlyWhatIsNeitherPendingNorHeld) {
    const principals::AvatarKey ann = principals::AvatarKey::of(principals::PrincipalId::user("ann@example.com"));
    const principals::AvatarKey bo = principals::AvatarKey::of(principals::PrincipalId::user("bo@example.com"));
    std::vector<std::pair<std::uint64_t, std::uint32_t>> fetched;
    const AvatarCache::FetchFn fetch = [&](principals::AvatarKey key, std::uint32_t size) {
        fetched.emplace_back(key.value, size);
        return principals::AvatarTile::make(size, 0x336699);
    };
    AvatarCache cache;
    cache.mark_pending(bo);
    // Four asks give two fetches: the second repeats the first, and the last has a pending key.
    // The size is part of the identity, so 24 and 48 are fetched separately.
    EXPECT_TRUE(cache.request_missing(fetch, {{ann, 24}, {ann, 24}, {ann, 48}, {bo, 24}}));
    EXPECT_EQ(fetched, (std::vector<std::pair<std::uint64_t, std::uint32_t>>{{ann.value, 24}, {ann.value, 48}}));
    ASSERT_NE(cache.find(ann, 48), nullptr);
    EXPECT_EQ(cache.find(ann, 48)->side, 48u);
    EXPECT_EQ(cache.find(bo, 24), nullptr);

    EXPECT_FALSE(cache.request_missing(fetch, {{ann, 24}}));  // everything held: nothing stored
    cache.clear_pending(bo);
    // Clearing the mark fetches nothing by itself; this request makes the third fetch.
    EXPECT_TRUE(cache.request_missing(fetch, {{bo, 24}}));
    EXPECT_EQ(fetched.size(), 3u);
}

}  // namespace
}  // namespace velmar::velmar_client
