/*
 * Feeds short YAML texts to TreeChartTemplate::parse and checks what comes back: path ids, line
 * numbers, substituted text and refusals. One test calls substitute_parameters directly, so its
 * brace handling is pinned down without a document around it. Tests that expect success assert on
 * the result before reading it, and print the parser's own message when it was refused.
 */
#include "ui/tree_template/tree_template.hpp"

#include <gtest/gtest.h>

namespace velmar::treechart {
namespace {

TEST(TreeChartTemplate, NodeIdsSpellThePathFromTheRoot) {
    const auto chart = TreeChartTemplate::parse(
        "name: Agent\n"
        "tree:\n"
        "  type: Repeat\n"
        "  child:\n"
        "    type: WaitForEvent\n"
        "    children:\n"
        "      - type: Sequence\n"
        "        children:\n"
        "          - type: LLM\n"
        "            name: Ask\n"
        "          - type: LLM\n"
        "            name: ''\n"
        "            model: small\n"
        "            options:\n"
        "              depth: 2\n");
    ASSERT_TRUE(chart.has_value()) << chart.error().display();
    const TemplateNode& root = chart->tree;
    EXPECT_EQ(root.id, "Repeat:0");
    EXPECT_EQ(root.line, 3u);
    const TemplateNode& sequence = root.children.at(0).children.at(0);
    EXPECT_EQ(sequence.id, "Repeat:0/WaitForEvent:0/Sequence:0");
    EXPECT_EQ(sequence.line, 7u);
    EXPECT_EQ(sequence.children.at(0).id, "Repeat:0/WaitForEvent:0/Sequence:0/Ask:0");
    EXPECT_EQ(sequence.children.at(0).name, "Ask");
    const TemplateNode& unnamed = sequence.children.at(1);
    // An empty name counts as no name, so the id falls back to the type; the 1 is the node's
    // position in its 'children:' list.
    EXPECT_EQ(unnamed.id, "Repeat:0/WaitForEvent:0/Sequence:0/LLM:1");
    EXPECT_FALSE(unnamed.name.has_value());
    using Properties = std::vector<std::pair<std::string, std::string>>;
    // The nested 'options' mapping collapses to an ellipsis, and its 'depth' does not surface as a
    // property. Type and name are left out because they have fields of their own.
    EXPECT_EQ(unnamed.properties, (Properties{{"model", "small"}, {"options", "\u2026"}}));
    EXPECT_EQ(chart->name, "Agent");
    EXPECT_FALSE(chart->version.has_value());
}

TEST(TreeChartTemplate, ChildAndChildrenNumberSeparately) {
    const auto chart = TreeChartTemplate::parse(
        "tree:\n"
        "  type: Root\n"
        "  child:\n"
        "    type: A\n"
        "  children:\n"
        "    - type: B\n"
        "    - type: C\n");
    ASSERT_TRUE(chart.has_value()) << chart.error().display();
    std::vector<std::string> ids;
    for (const TemplateNode& child : chart->tree.children) ids.push_back(child.id);
    // B gets index 0 although it is the second child overall: 'children:' numbers by position in
    // its own list, while 'child:' uses the number of children already read.
    EXPECT_EQ(ids, (std::vector<std::string>{"Root:0/A:0", "Root:0/B:0", "Root:0/C:1"}));
}

TEST(TreeChartTemplate, ParametersFillPlaceholders) {
    const auto chart = TreeChartTemplate::parse(
        "parameters:\n"
        "  - name: flag\n"
        "    default: true\n"
        "    type: bool\n"
        "  - name: unset\n"
        "    default:\n"
        "  - name: promptVersionId\n"
        "    default: 7\n"
        "name: '{{ flag }} agent'\n"
        "tree:\n"
        "  type: Step\n"
        "  name: '{{unknown}}'\n"
        "  enabled: \"{{flag}}\"\n"
        "  left: \"{{unset}}\"\n"
        "  prompt: \"{{prompt({{promptVersionId}})}}\"\n");
    ASSERT_TRUE(chart.has_value()) << chart.error().display();
    ASSERT_EQ(chart->parameters.size(), 3u);
    // Scalars keep their text, so the default is the string "true" and not a boolean.
    EXPECT_EQ(chart->parameters[0].default_value, "true");
    // The line is that of the item's dash, not of the 'default:' key.
    EXPECT_EQ(chart->parameters[0].line, 2u);
    // An empty default is stored as absent, which is why "{{unset}}" survives below instead of
    // turning into an empty string.
    EXPECT_FALSE(chart->parameters[1].default_value.has_value());
    EXPECT_EQ(chart->name, "true agent");
    EXPECT_EQ(chart->tree.name, "{{unknown}}");
    using Properties = std::vector<std::pair<std::string, std::string>>;
    // In the prompt the first "}}" closes the inner placeholder, so it becomes 7 and the braces
    // around "prompt(" stay as text.
    EXPECT_EQ(chart->tree.properties,
              (Properties{{"enabled", "true"}, {"left", "{{unset}}"}, {"prompt", "{{prompt(7)}}"}}));
}

// The short form maps each name straight to its default; a key with nothing after it still
// declares the parameter, without a default.
TEST(TreeChartTemplate, ParametersAsAMapping) {
    const auto chart = TreeChartTemplate::parse("parameters:\n  a: one\n  b:\ntree:\n  type: T\n");
    ASSERT_TRUE(chart.has_value()) << chart.error().display();
    ASSERT_EQ(chart->parameters.size(), 2u);
    EXPECT_EQ(chart->parameters[0].name, "a");
    EXPECT_EQ(chart->parameters[0].default_value, "one");
    EXPECT_EQ(chart->parameters[1].name, "b");
    EXPECT_FALSE(chart->parameters[1].default_value.has_value());
}

TEST(TreeChartTemplate, SubstitutionEdgeCases) {
    // One parameter with a default and one without: "{{none}}" must stay as written just like the
    // undeclared "{{b}}".
    const std::vector<TemplateParameter> parameters{{"a", "A", 1}, {"none", std::nullopt, 1}};
    // In "{{{{a}}}}" the last opening before the close wins, so the inner four braces go and the
    // outer four remain. An opening with no close is copied through, and a close before any
    // opening is plain text.
    const std::pair<const char*, const char*> cases[] = {
        {"{{a}} and {{ a }}", "A and A"},
        {"{{none}} {{b}}", "{{none}} {{b}}"},
        {"{{a", "{{a"},
        {"x}}{{a}}", "x}}A"},
        {"{{{{a}}}}", "{{A}}"},
        {"{{a}}{{a}}", "AA"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(substitute_parameters(text, parameters), expected) << text;
}

TEST(TreeChartTemplate, RefusalsCarryTheirLines) {
    struct Case {
        const char* document;
        const char* message;
        std::uint32_t line;
    };
    const Case cases[] = {
        {"- type: A\n", "the document has no 'tree:' — a template's root node is required", 1},
        {"name: x\n", "the document has no 'tree:' — a template's root node is required", 1},
        {"parameters: x\n", "'parameters:' must be a mapping or a sequence", 1},
        {"parameters:\n  - default: 1\n", "a parameters item without a 'name:'", 2},
        {"tree: x\n", "a tree node must be a mapping (with a 'type:')", 1},
        {"tree:\n  name: only\n", "a tree node without a 'type:' discriminator", 2},
        {"tree:\n  type: A\n  children: x\n", "'children:' must be a sequence of nodes", 3},
        {"tree:\n  type: A\n  children:\n", "'children:' must be a sequence of nodes", 3},
        {"tree:\n  type: A\n  children:\n    - just text\n", "a tree node must be a mapping (with a 'type:')", 4},
        {"tree:\n\ttype: A\n", "tabs are outside the subset — indent with spaces", 2},  // reader errors pass through
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.document);
        const auto result = TreeChartTemplate::parse(test.document);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().message, test.message);
        EXPECT_EQ(result.error().line, test.line);
    }
}

}  // namespace
}  // namespace velmar::treechart
