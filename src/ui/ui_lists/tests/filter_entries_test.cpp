#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "ui/ui_lists/filter_entries.hpp"

namespace velmar::ui_lists {
namespace {

TEST(FilterEntries, KeepsEntriesWhoseLoweredTextHoldsTheQuery) {
    // Entries without a text (none here) are never kept, whatever the query.
    const std::vector<std::optional<std::string>> entries = {"Fund ID", std::nullopt, "fund name", "", "RÉGION"};
    const auto text_of = [](const std::optional<std::string>& entry) -> std::optional<std::string_view> {
        if (!entry) return std::nullopt;
        return std::string_view(*entry);
    };
    const std::tuple<std::string_view, std::vector<std::uint64_t>> kCases[] = {
        {"", {0, 2, 3, 4}},      // an empty query keeps every entry that has a text, the empty one too
        {"fund", {0, 2}},        // the entry texts are lowered, not the query
        {"Fund", {}},            // a query with an upper-case letter keeps nothing
        {"région", {4}},         // the lowering is Unicode's, not only ASCII's
        {" fund", {}},           // the query is compared as given: lists trim it first
    };
    for (const auto& [query, kept] : kCases) {
        SCOPED_TRACE(std::string(query));
        EXPECT_EQ(filter_entries(entries, text_of, query), kept);
    }
    EXPECT_EQ(filter_entries(entries, text_of, filter_key("  FUND ")), (std::vector<std::uint64_t>{0, 2}))
        << "a typed query reaches the entries trimmed and lowered";
}

}  // namespace
}  // namespace velmar::ui_lists
