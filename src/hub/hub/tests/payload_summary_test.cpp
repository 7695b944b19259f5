/*
 * Checks the one-line summary of a JSON payload, the search for a data view name inside parsed
 * JSON, and the display name of a directory user. Each is a function of its arguments alone, so
 * the cases are independent tables of input and expected text.
 */
#include "hub/hub/payload_summary.hpp"

#include <gtest/gtest.h>

#include "hub/hub/session.hpp"

namespace velmar::hub {
namespace {

TEST(PayloadSummary, OneLinePerKind) {
    // Sizes count the bytes of the text as given, and "1.50" keeps its final zero because the
    // number is not reformatted. An array says "numbers" when its elements are all numeric,
    // otherwise "items"; an object names at most three keys before the dots.
    constexpr std::pair<const char*, const char*> kCases[] = {
        {"   ", "(empty)"},
        {"x", "(invalid JSON, 1 chars)"},
        {"null", "null, 4 B"},
        {"true", "true, 4 B"},
        {"1.50", "1.50, 4 B"},
        {"\"word\"", "word"},
        {"[1,2,3]", "[3 numbers] 7 B"},
        {"[null,1]", "[2 items] 8 B"},
        {"[]", "[0 items] 2 B"},
        {R"({"a":1,"b":2,"c":3,"d":4})", "{a, b, c, ...} 4 keys, 25 B"},
        {R"({"a":1})", "{a} 1 keys, 7 B"},
    };
    for (auto [text, summary] : kCases) EXPECT_EQ(summarize_json_payload(text), summary) << text;
}

TEST(PayloadSummary, SizesInKilobytesAndMegabytes) {
    constexpr std::pair<std::size_t, const char*> kCases[] = {
        {1023, "1023 B"}, {1024, "1.0 KB"}, {1536, "1.5 KB"}, {1048576, "1.0 MB"}};
    for (auto [bytes, size] : kCases) {
        // The two brackets take up the missing 2 bytes, so the text is exactly as long as the case
        // says: 1536 bytes are 1.5 times 1024.
        const std::string text = "[" + std::string(bytes - 2, ' ') + "]";
        EXPECT_EQ(summarize_json_payload(text), std::string("[0 items] ") + size) << bytes;
    }
}

TEST(DataViewName, FirstSpecificationDepthFirst) {
    struct Case {
        const char* json;
        std::optional<std::string> name;
    };
    // A specification whose name is not a string does not end the search: with the name 1 it goes
    // on into "inner" and finds "Deep".
    const Case cases[] = {
        {R"({"dataViewSpecDTO":{"name":"Prices"}})", "Prices"},
        {R"({"dataViewSpecDTO":{"name":1,"inner":{"dataViewSpecDTO":{"name":"Deep"}}}})", "Deep"},
        {R"([{"dataViewSpecDTO":{"name":"First"}},{"dataViewSpecDTO":{"name":"Second"}}])", "First"},
        {R"({"other":[1,{"x":{"dataViewSpecDTO":{"name":"Nested"}}}]})", "Nested"},
        {R"({"dataViewSpecDTO":"Prices"})", std::nullopt},
        {"42", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(find_data_view_name(*json::parse(c.json)), c.name) << c.json;
}

TEST(DirectoryUserEntry, DisplayNameIsTheTrimmedNameElseTheId) {
    const principals::User padded = directory_user_entry("u1", "  Ann  ");
    // The name is kept as received; trimming applies to the display text.
    EXPECT_EQ(padded.name, "  Ann  ");
    EXPECT_EQ(padded.display, "Ann");
    EXPECT_EQ(directory_user_entry("u1", "   ").display, "u1");
    EXPECT_FALSE(padded.id);
    EXPECT_EQ(padded.photo, principals::PhotoState::kUnknown);
}

}  // namespace
}  // namespace velmar::hub
