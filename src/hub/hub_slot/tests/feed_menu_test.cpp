#include <gtest/gtest.h>

#include "hub/hub_slot/feed_menu.hpp"

namespace velmar::hub_slot {
namespace {

TEST(FeedMenu, PublishAndShowFirstThenChangesByName) {
    FeedMenuInputs inputs;
    inputs.channel = "desk";
    inputs.views = {{"v1", "Curve"}};
    inputs.publishing = {{"desk", "prices"}, {"desk", "zeta"}};
    inputs.indexed = {hub::FeedTopic{"prices", "Show changes · prices", 2}};
    inputs.seeded = {{"marks", 1}, {"prices", 1}};
    const std::vector<hub::MenuExtra> entries = feed_menu_entries(inputs);

    struct Expected {
        std::string key, label;
        bool enabled;
    };
    const std::vector<Expected> expected = {
        {"publish\x1fv1", "Publish signal · Curve", true},
        {"show\x1f" "desk\x1fprices", "Show on dashboard · prices", true},
        {"show\x1f" "desk\x1fzeta", "Show on dashboard · zeta", true},
        {"changes\x1f" "desk\x1fmarks", "Show changes · marks — two events needed", false},
        {"changes\x1f" "desk\x1fprices", "Show changes · prices", true},  // the index's entry stays
        {"changes\x1f" "desk\x1fzeta", "Show changes · zeta — two events needed", false},
    };
    ASSERT_EQ(entries.size(), expected.size());
    for (std::size_t at = 0; at < expected.size(); ++at) {
        SCOPED_TRACE(expected[at].label);
        EXPECT_EQ(entries[at].name, expected[at].key);
        EXPECT_EQ(entries[at].label, expected[at].label);
        EXPECT_EQ(entries[at].enabled, expected[at].enabled);
    }

    inputs = {};
    inputs.channel = "desk";
    inputs.seeded = {{"marks", 2}};
    ASSERT_EQ(feed_menu_entries(inputs).size(), 1u);
    EXPECT_EQ(feed_menu_entries(inputs)[0].label, "Show changes · marks");
    EXPECT_TRUE(feed_menu_entries(inputs)[0].enabled);
}

}  // namespace
}  // namespace velmar::hub_slot
