/*
 * Covers the path from typed text to a picked handle: finding the query after a trailing @,
 * matching it against a member, and the popup that joins the two. The popup test feeds one
 * MentionPopup a chain of texts, so each step starts from the selection or dismissal left by the
 * step before, and moving a step changes what is proved.
 */
#include "hub/hub/mention.hpp"

#include <gtest/gtest.h>

namespace velmar::hub {
namespace {

using principals::PrincipalId;

MemberRow mention_member(std::string id, std::string name, std::string handle) {
    return MemberRow{PrincipalId::user(std::move(id)), std::nullopt, std::move(name), std::move(handle), false, false};
}

TEST(MentionDetect, LastAtStartingAWordWithNameCharacters) {
    // No value means that no mention is being typed, which differs from an empty query: a lone @
    // yields "" and matches members.
    constexpr std::pair<std::string_view, std::optional<std::string_view>> kTexts[] = {
        {"@", ""},
        {"hi @an", "an"},
        {"mail ana@desk", std::nullopt},
        {"@ana hello", std::nullopt},
        {"@bo and @ca", "ca"},
        {"x\xC2\xA0@d.e-f_1", "d.e-f_1"},  // no-break space starts a word
        {"@a@b", std::nullopt},
        {"no mention", std::nullopt},
    };
    for (auto [text, query] : kTexts) {
        const std::optional<std::string> got = Mention::detect(text);
        EXPECT_EQ(got.has_value(), query.has_value()) << text;
        if (got && query) EXPECT_EQ(*got, *query) << text;
    }
}

TEST(MentionDetect, MatchesHandleNameWordOrIdPrefix) {
    // "zed" starts the id and "lin" the second word of the name, while "desk" and "nd" sit inside
    // the id and the name, so a plain substring hit must not count.
    const MemberRow member = mention_member("zed@desk.io", "Ana Lind", "al");
    for (std::string_view query : {"", "a", "al", "lin", "ana", "zed"}) EXPECT_TRUE(member_matches(query, member)) << query;
    for (std::string_view query : {"desk", "nd", "x"}) EXPECT_FALSE(member_matches(query, member)) << query;
}

TEST(MentionPopup, OffersSixFiltersAndStaysClosedOnceDismissed) {
    std::vector<MemberRow> members;
    // With bb added below, eight members match the empty query, two more than the rows expected.
    for (char c = 'a'; c <= 'g'; ++c) members.push_back(mention_member(std::string(1, c) + "@x.io", "Member", std::string(1, c) + "x"));
    members.push_back(mention_member("bb@x.io", "Bea", "bb"));

    MentionPopup list;
    list.update("@", members);
    ASSERT_TRUE(list.open());
    EXPECT_EQ(list.rows().size(), 6u);
    EXPECT_EQ(list.rows().front().handle, "ax");

    list.update("@b", members);
    ASSERT_EQ(list.rows().size(), 2u);
    list.select(1);
    EXPECT_EQ(list.pick(5), "bb");  // clamped to the last row

    list.update("@b ", members);  // a space ends the mention
    EXPECT_FALSE(list.open());

    list.update("@b", members);
    EXPECT_EQ(list.selected(), 0u);
    // Picking nothing dismisses the popup for this text: the same "@b" keeps it closed, and the
    // changed query "bb" opens it again at the first row.
    EXPECT_EQ(list.pick(std::nullopt), std::nullopt);
    list.update("@b", members);
    EXPECT_FALSE(list.open());
    list.update("@bb", members);
    EXPECT_TRUE(list.open());
    EXPECT_EQ(list.selected(), 0u);
    list.update("@q", members);
    EXPECT_FALSE(list.open());
}

}  // namespace
}  // namespace velmar::hub
