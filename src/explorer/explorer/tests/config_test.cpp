/*
 * Checks the explorer's configuration: the fallback for a kind out of range, how a menu action is
 * offered for a target, and which fields the fingerprint takes in. The tests share one small
 * configuration that is built anew on each call, so a test can alter its copy and leave the
 * baseline intact. Kinds and menu actions are referred to by position, so reordering the lists in
 * small_config changes what the cases below mean.
 */
#include <gtest/gtest.h>

#include "explorer/explorer/config.hpp"

namespace velmar::explorer {
namespace {

ExplorerConfig small_config() {
    ExplorerConfig config;
    config.kinds = {KindSpec{"AGENT", "Agent", "robot", {}, true, true, PayloadKind::kPlainText},
                    KindSpec{"ROLE", "Role", std::nullopt, {}, false, true, PayloadKind::kMarkdown}};
    config.edge_kinds = {EdgeKindSpec{"COMPOSES", "Composes", "Composed by", false, false, std::nullopt, true}};
    config.lint = {RequiredIncoming{1, std::nullopt, {0}, "Unused roles", Severity::kWarning}};
    // The order launch, new, edit, tidy is the column order of `expected` in the menu test. Launch
    // and tidy vanish where they don't apply; new and edit stay in the menu.
    config.menu = {MenuAction{"launch", "Launch", AppliesLeaf{{0}}, "robot", {}, true},
                   MenuAction{"new", "New", AppliesBoth{}, "plus",
                              [](std::string_view path) { return !path.starts_with("System"); }, false},
                   MenuAction{"edit", "Edit", AppliesLeaf{}, "pencil-simple", {}, false},
                   MenuAction{"tidy", "Tidy", AppliesFolder{}, "broom", {}, true}};
    config.skeleton = {"Library/Agents"};
    config.spine_label = "Composition only";
    return config;
}

TEST(KindSpec, OutOfRangeKindIsTheNeutralQuestionMark) {
    const ExplorerConfig config = small_config();
    EXPECT_EQ(config.kind_spec(1).display, "Role");
    const KindSpec fallback = config.kind_spec(7);
    EXPECT_EQ(fallback.key, "");
    EXPECT_EQ(fallback.display, "?");
    EXPECT_FALSE(fallback.icon);
    EXPECT_FALSE(fallback.editable);
    EXPECT_FALSE(fallback.entry_point);
    EXPECT_EQ(fallback.payload, PayloadKind::kPlainText);
    EXPECT_EQ(fallback.ink.light.fill, (Rgba{241, 239, 232, 1.0f}));
    EXPECT_EQ(fallback.ink.dark.ink, (Rgba{199, 199, 194, 1.0f}));
}

// Launch needs a node of kind 0, so a role leaf and a leaf without a node both lose it. Edit names
// no kinds and takes any leaf, even one without a node, but is disabled on folders. New applies
// everywhere and is then disabled by its predicate, which tests the plain prefix: "System/Roles"
// matches, "Sys" is too short to match and leaves it enabled.
TEST(MenuAction, AppliesEnablesAndHides) {
    const ExplorerConfig config = small_config();
    struct Case {
        const char* what;
        MenuTarget target;
        // launch, new, edit, tidy: -1 left out, 0 disabled, 1 enabled
        int expected[4];
    };
    const Case cases[] = {
        {"agent leaf in Library", {false, 0, "Library/Agents"}, {1, 1, 1, -1}},
        {"role leaf under System", {false, 1, "System/Roles"}, {-1, 0, 1, -1}},
        {"leaf without a node", {false, std::nullopt, "Users/X"}, {-1, 1, 1, -1}},
        {"folder under System", {true, std::nullopt, "System/Default"}, {-1, 0, 0, 1}},
        {"short folder path", {true, std::nullopt, "Sys"}, {-1, 1, 0, 1}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        for (std::size_t action = 0; action < 4; ++action) {
            const auto item = config.menu[action].menu_item(test.target);
            // A left-out action gives no item at all, unlike a disabled one, so there is nothing
            // to compare further. The later checks dereference the item, which is why its presence
            // is asserted first.
            if (test.expected[action] < 0) {
                EXPECT_FALSE(item) << config.menu[action].id;
                continue;
            }
            ASSERT_TRUE(item) << config.menu[action].id;
            EXPECT_EQ(item->enabled, test.expected[action] == 1) << config.menu[action].id;
            EXPECT_EQ(item->id, config.menu[action].id);
            EXPECT_EQ(item->icon, config.menu[action].icon);
        }
    }
}

TEST(Fingerprint, CoversEveryFieldButMenuIconsAndPredicates) {
    const ExplorerConfig base = small_config();
    EXPECT_EQ(base.fingerprint(), small_config().fingerprint());

    // All three exempt fields change together, so a mismatch here says that at least one of them
    // reached the fingerprint, not which.
    ExplorerConfig cosmetic = small_config();
    cosmetic.menu[0].icon = "rocket";
    cosmetic.menu[1].enabled_if = {};
    cosmetic.menu[2].hide_if_inapplicable = true;
    EXPECT_EQ(cosmetic.fingerprint(), base.fingerprint());

    // Order and absence count as well as content: swapping two kinds must show, and so must
    // deep_from going from absent to 0. The last entry moves one letter across a field boundary:
    // "AGENT" with "Agent" and "AGEN" with "TAgent" both join to "AGENTAgent", so hashing the bare
    // characters in sequence would not tell them apart.
    const std::function<void(ExplorerConfig&)> changes[] = {
        [](ExplorerConfig& c) { c.kinds[0].display = "Agents"; },
        [](ExplorerConfig& c) { c.kinds[1].ink.dark.fill.g = 1; },
        [](ExplorerConfig& c) { c.kinds[0].icon.reset(); },
        [](ExplorerConfig& c) { std::swap(c.kinds[0], c.kinds[1]); },
        [](ExplorerConfig& c) { c.edge_kinds[0].deep_from = 0; },
        [](ExplorerConfig& c) { c.lint[0].exempt_tag = ""; },
        [](ExplorerConfig& c) { c.menu[3].label = "Tidy up"; },
        [](ExplorerConfig& c) { c.menu[0].applies = AppliesLeaf{}; },
        [](ExplorerConfig& c) { c.auto_fit = true; },
        [](ExplorerConfig& c) { c.skeleton.emplace_back(); },
        [](ExplorerConfig& c) { c.spine_label += "."; },
        // Texts that run into each other must not collide.
        [](ExplorerConfig& c) { c.kinds[0].key = "AGEN"; c.kinds[0].display = "TAgent"; },
    };
    for (std::size_t at = 0; at < std::size(changes); ++at) {
        // A fresh copy for each entry keeps the changes apart; on a shared one, an earlier change
        // would hide a field that the fingerprint misses.
        ExplorerConfig changed = small_config();
        changes[at](changed);
        EXPECT_NE(changed.fingerprint(), base.fingerprint()) << "change " << at;
    }
}

}  // namespace
}  // namespace velmar::explorer
