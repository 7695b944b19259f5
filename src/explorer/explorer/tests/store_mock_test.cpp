/*
 * Drives the in-memory ExplorerStore through loads, saves, history requests and seeding, and
 * compares the exact answers it queues. Requests return a job number at once, while their answers
 * appear in store.ready only after the next pump(). Tests therefore issue requests, pump, then
 * drain the queue, and the order of the answers is checked too.
 */
#include <gtest/gtest.h>

#include "explorer/explorer/store_mock.hpp"

namespace velmar::explorer {
namespace {

constexpr std::uint64_t kSeededAt = 1785196800000;

// Empties the queue while reading it, so the next check sees only answers that arrived since this
// one.
std::vector<StoreAnswer> take(ExplorerStore& store) { return std::exchange(store.ready, {}); }

TEST(ExplorerStore, AnswersOnePumpLaterAndDetectsConflicts) {
    ExplorerStore store("demo");
    store.seed_asset("role/a", "system", kSeededAt, "first");
    EXPECT_EQ(store.load("role/a", false, 0), 1u);  // seeding takes no job number
    EXPECT_TRUE(store.ready.empty());
    store.pump(1000);
    // The load didn't ask for a particular version, so the answer reports the one it found: job 1,
    // version 1.
    EXPECT_EQ(take(store), (std::vector<StoreAnswer>{LoadedAnswer{1, 1, std::string("first")}}));

    EXPECT_EQ(store.save("role/a", 1, "second"), 2u);
    // The base version is 1, but the save before it has already made version 2, so this one is
    // refused with the latest number. Refused saves still use up job numbers and announce no
    // change.
    EXPECT_EQ(store.save("role/a", 1, "stale"), 3u);
    EXPECT_EQ(store.save("role/none", 0, "x"), 4u);
    store.pump(2000);
    EXPECT_EQ(take(store), (std::vector<StoreAnswer>{
                               SavedAnswer{2, VersionInfo{"demo", 2, 1000}},  // the last pump's clock
                               ChangedAnswer{"role/a"},
                               SavedAnswer{3, AssetStoreError{StoreConflict{2}}},
                               SavedAnswer{4, AssetStoreError{StoreNotFound{}}},
                           }));

    store.history("role/a");
    store.load("role/a", true, 2);
    store.load("role/a", true, 3);
    // An explicit request for version 0 is not a request for the latest: it finds nothing, unlike
    // the first load, which passed 0 with false.
    store.load("role/a", true, 0);
    store.history("nope");
    store.pump(3000);
    // History lists the newest version first, and the answers follow the order of the requests,
    // jobs 5 to 9.
    EXPECT_EQ(take(store), (std::vector<StoreAnswer>{
                               HistoryAnswer{5, std::vector<VersionInfo>{{"demo", 2, 1000}, {"system", 1, kSeededAt}}},
                               LoadedAnswer{6, 2, std::string("second")},
                               LoadedAnswer{7, 3, AssetStoreError{StoreNotFound{}}},
                               LoadedAnswer{8, 0, AssetStoreError{StoreNotFound{}}},
                               HistoryAnswer{9, AssetStoreError{StoreNotFound{}}},
                           }));
}

TEST(ExplorerStore, SaveBeforeAnyPumpIsDatedNow) {
    // Declared before the store, so it is destroyed after it.
    ManualClock clock(std::chrono::system_clock::time_point{std::chrono::milliseconds(1786000000123)});
    ExplorerStore store("demo", clock);
    store.seed_asset("p", "system", kSeededAt, "v1");
    store.save("p", 1, "v2");
    store.pump(0);  // a clock before the epoch reads 0; the save keeps its own time
    const auto answers = take(store);
    ASSERT_FALSE(answers.empty());
    // Only the first answer is compared, since a successful save also queues a change notice
    // behind it.
    EXPECT_EQ(answers[0], (StoreAnswer{SavedAnswer{1, VersionInfo{"demo", 2, 1786000000123}}}));
}

TEST(ExplorerStore, SeedVersionAnnouncesAtOnceAndRefusesUnknownIds) {
    ExplorerStore store("demo");
    store.seed_asset("role/a", "system", kSeededAt, "v1");
    store.seed_version("role/a", "ana", 1785888000000, "v2");
    // No pump was needed, and seed_asset itself left no notice in the queue.
    EXPECT_EQ(take(store), (std::vector<StoreAnswer>{ChangedAnswer{"role/a"}}));

    testing::internal::CaptureStderr();
    store.seed_version("role/zz", "ana", 1, "v");
    // Ends the capture begun above, so the two calls must stay paired.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "explorer-store mock: seed_version(role/zz) ignored \u2014 unknown asset\n");
    EXPECT_TRUE(store.ready.empty());

    store.seed_asset("role/a", "system", 5, "reset");  // replaces the whole history
    store.load("role/a", false, 0);
    store.pump(1);
    // Numbering restarts at version 1 after the reset, and this is job 1 because none of the
    // seeding calls took a number.
    EXPECT_EQ(take(store), (std::vector<StoreAnswer>{LoadedAnswer{1, 1, std::string("reset")}}));
}

TEST(ExplorerStore, ErrorTexts) {
    EXPECT_EQ(error_text(StoreConflict{3}), "Conflict { latest: 3 }");
    EXPECT_EQ(error_text(StoreNotFound{}), "NotFound");
    EXPECT_EQ(error_text(StoreUnavailable{}), "Unavailable");
}

}  // namespace
}  // namespace velmar::explorer
