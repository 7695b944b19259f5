/*
 * Checks a comparison of two parsed trees that disregards the order of object members and nothing
 * else: array order, the spelling of numbers and the bytes of strings still count. One table of
 * text pairs drives a single loop, which parses both sides and then compares the trees in both
 * directions.
 */
#include <string_view>
#include <tuple>

#include <gtest/gtest.h>

#include "base/json/json.hpp"

namespace velmar::json {
namespace {

TEST(EqualIgnoringOrder, NumbersByTextArraysInOrderObjectsAsSets) {
    constexpr std::tuple<std::string_view, std::string_view, bool> kCases[] = {
        // left                            right                              equal
        {R"({"a":1,"b":[1,"x"]})", R"({"b":[1,"x"],"a":1})", true},
        {R"({"o":{"p":1,"q":2}})", R"({"o":{"q":2,"p":1}})", true},
        {"[]", "[]", true},
        {"{}", "{}", true},
        {"null", "null", true},
        {"-0", "0", true},  // both read as the integer 0
        {"1", "1.0", false},
        {"1.5", "1.50", false},
        {"[1,2]", "[2,1]", false},
        {"[1,2]", "[1,2,3]", false},
        {R"({"a":1})", R"({"a":1,"b":2})", false},
        {R"({"a":1,"b":2})", R"({"a":1,"c":2})", false},
        {R"({"a":[{"b":1}]})", R"({"a":[{"b":2}]})", false},
        {"null", "false", false},
        {"true", "false", false},
        {R"("1")", "1", false},
        {R"("caf\u00e9")", R"("café")", true},
        {R"("e\u0301")", R"("é")", false},  // strings compare by bytes, not by normal form
        {"[]", "{}", false},
    };
    for (auto [left, right, equal] : kCases) {
        SCOPED_TRACE(std::string(left) + " vs " + std::string(right));
        auto a = parse(left);
        auto b = parse(right);
        ASSERT_TRUE(a && b);
        // A lookup of only one side's members would call {"a":1} equal to {"a":1,"b":2} in one
        // direction and not in the other, so both directions must give the listed answer.
        EXPECT_EQ(equal_ignoring_order(*a, *b), equal);
        EXPECT_EQ(equal_ignoring_order(*b, *a), equal);
    }
}

}  // namespace
}  // namespace velmar::json
