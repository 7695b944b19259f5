#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/json/json.hpp"
#include "explorer/catalogue/catalogue.hpp"
#include "explorer/catalogue/documents.hpp"
#include "ui/treechart/tree_template.hpp"

namespace velmar::catalogue {
namespace {

struct DocumentCase {
    std::string_view id;
    std::size_t bytes;
    std::string_view opening;  // first line
};

constexpr DocumentCase kDocuments[] = {
    {"system/framework/agent-spec", 1544, "# Agent-spec reference"},
    {"system/framework/asset-versioning-and-locks", 1835, "# Asset versioning, \"current\", and composition locks"},
    {"system/framework/capability-graph", 1555, "# The capability graph — how it is derived and read"},
    {"system/framework/composition-model", 4528, "# Composition model"},
    {"system/framework/execution-model", 4780, "# Execution model"},
    {"system/framework/handover", 1503, "# Handover — interactive delegation"},
    {"system/framework/hard-and-soft-links", 1918, "# Hard and soft links — how knowledge reaches an agent"},
    {"system/framework/mapping-domain-knowledge", 2213, "# Mapping domain knowledge to the system"},
    {"system/framework/mcp-tool-contract", 1375, "CRITICAL: When you need to call an MCP service, you MUST include both:"},
    {"system/framework/operating-model", 4912, "# Knowledge model"},
    {"system/framework/prompt-model", 1745, "# The Prompt model"},
    {"system/framework/response-envelope", 1478, "{{agent-context}}"},
    {"system/framework/sub-tasks", 1753, "# Sub-tasks — headless delegation"},
    {"system/glossary", 1724, "# Glossary"},
    {"system/orientation", 1618, "# Orientation — start here"},
    {"system/platform/integrations", 2046, "# Integrations and tools — how the platform reaches other systems"},
    {"system/platform/python-integrations", 1854, "# Python integrations — running firm code from a GitHub repo"},
    {"system/seam/design", 2440, "# Seam-of-Knowledge: Persistence & Projection Design"},
    {"system/user-guide-exercises-draft", 2200, "# Worked examples (getting started)"},
    {"system/role/agent-creator-handover", 1759, "# Delivery: conversation handover"},
    {"system/role/agent-creator-interactive", 1766, "You are an Agent Creator."},
    {"system/role/agent-creator-review", 1861, "# Mode: review an existing agent"},
    {"system/role/chart-designer-headless", 1687, "You are a HEADLESS chart designer."},
    {"system/role/dataview-analyst", 2046, "You are a HEADLESS Data View analyst."},
    {"system/role/dataview-handover", 1855, "You are a Data View specialist taking over a live conversation."},
    {"system/role/dataview-headless", 2105, "You are a HEADLESS Data View specialist."},
    {"system/role/handover-test", 1474, "You are a specialist taking over a live conversation."},
    {"system/role/orchestrator", 1763, "You are the assistant — the single point of contact the user talks to."},
    {"system/role/wiring-headless", 1951, "You are the WIRING specialist — a headless worker."},
    {"Library/Dravolt/Data/business-context", 1693, "# Dravolt business context (the firm whose data you are shaping)"},
    {"Library/Dravolt/Data/index", 1237, "# Dravolt data guidance — the areas and their skills"},
    {"Library/Dravolt/Data/pnl", 1693, "# Guidance: P&L — flavours, types, and not mixing them"},
    {"Library/Dravolt/Data/positions", 1527, "# Guidance: POSITIONS — shaping views of what the firm holds"},
    {"Library/Dravolt/Data/trades", 1884, "# Guidance: TRADES — what the fields mean and which to reach for"},
    {"Library/Dravolt/organisation", 1990, "# Dravolt organisation directory"},
    {"system/agent/authoring-roles-skills", 1841, "# Authoring reusable Roles and Skills"},
    {"system/agent/flow-control", 3562, "# Input flow control (conflation)"},
    {"system/agent/knowledge", 5460, "# Domain primer"},
    {"system/agent/spec-contract", 1457, "# How you bring an agent to life"},
    {"system/dataview/charts", 1830, "# Charts (LINE or BAR)"},
    {"system/dataview/custom-code-columns", 1602, "# Custom code columns — CODE and CALCULATE"},
    {"system/dataview/examples", 1156, "# DataView examples"},
    {"system/dataview/guidance", 1511, "# Domain guidance — load the area's guidance BEFORE you design"},
    {"system/dataview/knowledge", 1486,
     "# Domain primer - how data and \"DataViews\" work on this platform (Dravolt Velmar)"},
    {"system/dataview/pivoting", 1774, "# Pivots"},
    {"system/dataview/spec-contract", 1210, "# The DataViewSpec"},
    {"system/dataview/validation", 1986, "# Validating a DataViewSpec — is it well-formed, and will it return data?"},
    {"system/dataview/workflows", 1746, "# Data-view workflows — feeding a recurring report agent"},
    {"system/orchestration/knowledge", 6237, "# Platform model"},
    {"system/platform/model", 2916, "# Triggers and data flow (the core model)"},
    {"system/seam/knowledge", 1552, "# The seam of knowledge — persisted structured records"},
    {"system/seam/spec-contract", 1621, "# Authoring a RecordSpec (declaring a seam collection)"},
    {"recordspec/Dravolt/Data/pnl", 1784, "{"},
    {"recordspec/Dravolt/Data/positions", 1517, "{"},
    {"recordspec/Dravolt/Data/trades", 1584, "{"},
    {"template/System/Default/Multi Action", 2244, "name: Agent with MCP"},
    {"template/System/Default/Single Action", 1265, "name: One off agent"},
};

std::size_t line_count(std::string_view text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + (text.ends_with('\n') ? 0 : 1);
}

bool is_markdown(std::string_view id) { return id.starts_with("system/") || id.starts_with("Library/"); }

TEST(BuiltinDocuments, EveryDocumentHasItsSizeOpeningAndForm) {
    EXPECT_EQ(builtin_documents().size(), std::size(kDocuments));
    for (const DocumentCase& c : kDocuments) {
        SCOPED_TRACE(c.id);
        const auto text = glossary_document(c.id);
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(text->size(), c.bytes);
        EXPECT_EQ(text->substr(0, text->find('\n')), c.opening);
        EXPECT_EQ(text->find('\r'), std::string_view::npos);
        if (is_markdown(c.id)) {
            const bool whole = c.id == "Library/Dravolt/Data/index" || c.id == "system/dataview/guidance" ||
                               c.id == "system/platform/integrations";
            const bool blank_last = c.id == "system/framework/composition-model";
            // Held as the first 30 lines with no line feed after the 30th.
            EXPECT_EQ(text->ends_with('\n'), blank_last);
            if (!whole) {
                EXPECT_EQ(std::count(text->begin(), text->end(), '\n'), 29);
            }
        } else {
            EXPECT_TRUE(text->ends_with('\n'));
        }
    }
    EXPECT_EQ(line_count(*glossary_document("Library/Dravolt/Data/index")), 22u);
    EXPECT_EQ(line_count(*glossary_document("system/dataview/guidance")), 25u);
    EXPECT_EQ(line_count(*glossary_document("system/platform/integrations")), 28u);
    EXPECT_EQ(line_count(*glossary_document("template/System/Default/Single Action")), 42u);
    EXPECT_EQ(line_count(*glossary_document("template/System/Default/Multi Action")), 70u);
}

TEST(BuiltinDocuments, LookupIsExact) {
    const auto first = glossary_document("system/glossary");
    const auto again = glossary_document("system/glossary");
    ASSERT_TRUE(first && again);
    EXPECT_EQ(first->data(), again->data());
    const std::string_view kMisses[] = {
        "System/glossary", "system/glossary/", " system/glossary", "system/glossary ", "glossary", "",
        "agent/SYSTEM/orchestrator", "tool/createChannel", "config/System/Default/Multi Action",
        "prompt/System/Default/Empty", "system/demo/unused-role", "system/demo/orphan-notes",
        "template/System/Default/Multi_Action", "template/System/Default/Multi  Action",
    };
    for (std::string_view id : kMisses) EXPECT_FALSE(glossary_document(id).has_value()) << '"' << id << '"';
}

TEST(BuiltinDocuments, ExactlyTheDocumentedEntriesHaveOne) {
    for (const CatalogueEntry& entry : builtin_catalogue().entries) {
        const bool expected = (entry.kind == kKindRole || entry.kind == kKindSkill ||
                               entry.kind == kKindRecordSpec || entry.kind == kKindTemplate) &&
                              !entry.id.starts_with("system/demo/");
        EXPECT_EQ(glossary_document(entry.id).has_value(), expected) << entry.id;
    }
}

TEST(BuiltinDocuments, TextsUseOnlyTheAllowedCharacters) {
    for (const BuiltinDocument& document : builtin_documents()) {
        std::string rest(document.text);
        for (std::string_view allowed : {"—", "→", "↔", "·", "…"}) {
            for (auto at = rest.find(allowed); at != std::string::npos; at = rest.find(allowed))
                rest.replace(at, allowed.size(), " ");
        }
        EXPECT_TRUE(std::all_of(rest.begin(), rest.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            << document.id;
    }
}

TEST(BuiltinDocuments, RecordSpecificationsParseAsJson) {
    for (std::string_view id : {"recordspec/Dravolt/Data/trades", "recordspec/Dravolt/Data/positions",
                                "recordspec/Dravolt/Data/pnl"}) {
        SCOPED_TRACE(id);
        const auto text = glossary_document(id);
        ASSERT_TRUE(text);
        auto parsed = json::parse(*text);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_NE(text->find("\n  \"shape\""), std::string_view::npos);
        EXPECT_NE(text->find("\n  \"projections\""), std::string_view::npos);
        EXPECT_TRUE(text->starts_with("{\n  \"summary\""));
    }
}

TEST(BuiltinDocuments, TemplatesParseAsTreeCharts) {
    const std::pair<std::string_view, std::string_view> kTemplates[] = {
        {"template/System/Default/Single Action", "One off agent"},
        {"template/System/Default/Multi Action", "Agent with MCP"},
    };
    for (auto [id, name] : kTemplates) {
        SCOPED_TRACE(id);
        const auto text = glossary_document(id);
        ASSERT_TRUE(text);
        auto chart = treechart::TreeChartTemplate::parse(*text);
        ASSERT_TRUE(chart.has_value()) << chart.error().display();
        EXPECT_EQ(chart->name, std::optional<std::string>(std::string(name)));
        EXPECT_EQ(chart->version, std::optional<std::string>("1.0"));
    }
    const auto single = treechart::TreeChartTemplate::parse(*glossary_document("template/System/Default/Single Action"));
    ASSERT_TRUE(single);
    EXPECT_EQ(single->tree.type, "WaitForEvent");
    ASSERT_EQ(single->tree.children.size(), 1u);
    EXPECT_EQ(single->tree.children[0].type, "Sequence");
    EXPECT_EQ(single->tree.children[0].children.size(), 4u);
    const auto multi = treechart::TreeChartTemplate::parse(*glossary_document("template/System/Default/Multi Action"));
    ASSERT_TRUE(multi);
    EXPECT_EQ(multi->tree.type, "Repeat");
}

}  // namespace
}  // namespace velmar::catalogue
