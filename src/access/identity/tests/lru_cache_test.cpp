/*
 * Runs a two-entry cache through eviction, replacement, iteration and erasure; each step relies on
 * the order of use the earlier calls left.
 */
#include "access/identity/lru_cache.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmar::identity::lru_tests {

TEST(LruCache, DropsTheLeastRecentlyUsedWhenFull) {
    LruCache<int, std::string> cache(2);
    cache.put(1, "one");
    cache.put(2, "two");
    ASSERT_NE(cache.find(1), nullptr);  // 2 is now the oldest
    cache.put(3, "three");
    EXPECT_FALSE(cache.contains(2));
    EXPECT_EQ(*cache.find(1), "one");
    cache.put(1, "uno");  // a replacement takes no room
    EXPECT_EQ(cache.size(), 2u);
    std::vector<int> order;
    // Iteration starts at the most recently used entry; 1 leads because it was touched after 3
    // went in.
    for (const auto& [key, value] : cache) order.push_back(key);
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
    EXPECT_TRUE(cache.erase(3));
    EXPECT_FALSE(cache.erase(3));
}

}  // namespace velmar::identity::lru_tests
