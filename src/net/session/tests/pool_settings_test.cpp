/*
 * Checks the two limits of the data pool that are read from text, where the worker count is forced
 * into range and the preparation limit is refused when out of range.
 */
#include <gtest/gtest.h>

#include "net/session/pool_settings.hpp"

namespace velmar::session {
namespace {

TEST(DataPoolSettings, WorkerCountIsClampedWithADefaultOfAHundred) {
    // Surrounding blanks are trimmed, then numbers are clamped to 1 to 128, so "0" becomes 1 and a
    // number too long for any integer type becomes 128. Negative or non-numeric text gives the
    // default of 100.
    const std::pair<std::optional<std::string_view>, std::size_t> kCases[] = {
        {std::nullopt, 100}, {"8", 8}, {" +16 ", 16}, {"0", 1}, {"129", 128}, {"99999999999999999999", 128},
        {"many", 100},       {"-3", 100},
    };
    for (const auto& [text, workers] : kCases) {
        SCOPED_TRACE(std::string(text.value_or("<unset>")));
        EXPECT_EQ(data_workers_from_text(text), workers);
    }
}

TEST(DataPoolSettings, PrepLimitAcceptsOneToOneTwentyEightOrMinusOneAndBlankAsUnset) {
    // An empty optional means two things here: as input the variable is unset, which gives 4, and
    // as a result the limit is switched off, which "-1" asks for.
    const std::pair<std::optional<std::string_view>, std::optional<std::size_t>> kAccepted[] = {
        {std::nullopt, 4}, {"", 4}, {" ", 4}, {"1", 1}, {" +128 ", 128}, {"-1", std::nullopt}, {" -1\t", std::nullopt},
    };
    for (const auto& [text, limit] : kAccepted) {
        SCOPED_TRACE(std::string(text.value_or("<unset>")));
        const auto read = data_prep_limit_from_text(text);
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, limit);
    }
    for (const std::string_view refused : {"0", "129", "-2", "four", "1.5"}) {
        SCOPED_TRACE(std::string(refused));
        const auto read = data_prep_limit_from_text(refused);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error(), kPrepLimitRefusal);
    }
    EXPECT_EQ(data_prep_limit_line(4), "[rest] data response admission: 4 (DASH_DATA_PREP_LIMIT; default 4)");
    EXPECT_EQ(data_prep_limit_line(std::nullopt), "[rest] data response admission: unlimited (DASH_DATA_PREP_LIMIT=-1)");
}

}  // namespace
}  // namespace velmar::session
