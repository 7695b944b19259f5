/*
 * Checks that the built-in catalogue survives preparation under the capability configuration, and
 * that nodes turn into the right preview. Built-in entries are previewed by id and payload kind,
 * while a live tool goes from catalogue JSON through its detail to a description with parameters.
 */
#include <gtest/gtest.h>

#include "explorer/catalogue/catalogue.hpp"
#include "explorer/catalogue/documents.hpp"
#include "explorer/velmar_explorer/catalogue_view.hpp"
#include "explorer/velmar_explorer/vocabulary.hpp"

namespace velmar::velmar_explorer {
namespace {

TEST(CatalogueView, PreparesEveryEntryUnderTheCapabilityConfiguration) {
    const explorer::ExplorerConfig config = capability_explorer_config();
    const explorer::PreparedView view = explorer::PreparedView::build(catalogue_model(), config);
    EXPECT_EQ(view.fingerprint, config.fingerprint());
    // Equal counts prove that preparation neither drops nor merges an entry or a relation.
    EXPECT_EQ(view.model.nodes().size(), catalogue::kEntryCount);
    EXPECT_EQ(view.model.edges().size(), catalogue::kRelationCount);
    EXPECT_EQ(view.items.size(), catalogue::kEntryCount);
    ASSERT_TRUE(view.default_focus);
    const auto focus = view.model.find_node(*view.default_focus);
    ASSERT_TRUE(focus);
    // The default focus must be a node whose kind is marked as an entry point, not just one that
    // exists.
    EXPECT_TRUE(config.kinds[view.model.node_at(*focus)->kind].entry_point);
}

// The payload kind alone picks the preview type; the document's text is passed through unchanged.
// A tool without a payload kind gets the tool notice, and an unknown id gets the general notice
// whatever kind is asked for.
TEST(CatalogueView, PreviewsFollowThePayloadKind) {
    const catalogue::BuiltinDocument& document = catalogue::builtin_documents().front();
    const std::string text(document.text);
    EXPECT_EQ(catalogue_preview(document.id, explorer::PayloadKind::kMarkdown),
              explorer::PreviewPayload(explorer::MarkdownPreview{text}));
    EXPECT_EQ(catalogue_preview(document.id, explorer::PayloadKind::kData),
              explorer::PreviewPayload(explorer::JsonPreview{text}));
    EXPECT_EQ(catalogue_preview(document.id, explorer::PayloadKind::kTree),
              explorer::PreviewPayload(explorer::YamlPreview{text}));
    EXPECT_EQ(catalogue_preview("tool/fx_rates", std::nullopt),
              explorer::PreviewPayload(explorer::NoticePreview{std::string(kToolNotice)}));
    EXPECT_EQ(catalogue_preview("agent/none", explorer::PayloadKind::kPlainText),
              explorer::PreviewPayload(explorer::NoticePreview{"No preview available for this node."}));
}

TEST(CatalogueView, ALiveToolIsPreviewedAsItsDescriptionWithNestedParameters) {
    const auto parsed = parse_tool_catalogue(
        R"({"tools":[{"name":"fx_rates","group":"market","description":"Spot rates.","requiredGrantTypes":["READ"],)"
        R"("properties":[{"name":"pair","type":"object","required":true,"properties":[)"
        R"({"name":"base","type":"string","enum":["EUR","USD"]}]}]}]})");
    ASSERT_TRUE(parsed.has_value());
    ASSERT_EQ(parsed->entries.size(), 1u);
    const explorer::DescriptionPreview preview = tool_preview(tool_detail(parsed->entries.front()));
    EXPECT_EQ(preview.text, "Spot rates.");
    EXPECT_EQ(preview.details, (explorer::TextPairs{{"Group", "market"}, {"Requires", "READ"}}));
    // The enum values become the parameter's choices, and a missing "required" reads as false. The
    // expected "base" sits in the child list of "pair", so nesting must be preserved.
    const explorer::ParameterSpec base{"base", "string", "", {"EUR", "USD"}, {}, false};
    EXPECT_EQ(preview.parameters, (std::vector<explorer::ParameterSpec>{{"pair", "object", "", {}, {base}, true}}));
}

}  // namespace
}  // namespace velmar::velmar_explorer
