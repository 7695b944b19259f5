/*
 * Checks the built-in documents against tables kept here: id and first line, size and line count,
 * the exact ends of some, and phrases that must survive rewording. The tests look texts up by id
 * through glossary_document, which yields an optional, so a text must be asserted present before
 * it is read. Other tests start from the catalogue or the document list instead, and some parse
 * the record specifications and templates. The tests share just constant tables, so they can run
 * in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "base/json/json.hpp"
#include "explorer/catalogue/catalogue.hpp"
#include "explorer/catalogue/documents.hpp"
#include "ui/tree_template/tree_template.hpp"

namespace velmar::catalogue {
namespace {

struct DocumentCase {
    std::string_view id;
    std::string_view opening;  // first line
};

// One row per document: a new document without a row fails the size check, and a row without a
// document fails the lookup. The id prefix also picks the form that is checked, as `system/` and
// `Library/` rows are held to the markdown rules and `recordspec/` and `template/` rows to a
// closing line feed. Openings are compared byte for byte, so a dash retyped as a hyphen fails.
constexpr DocumentCase kDocuments[] = {
    {"system/framework/agent-spec", "# Agent-spec reference"},
    {"system/framework/asset-versioning-and-locks", "# Asset versioning, \"current\", and composition locks"},
    {"system/framework/capability-graph", "# The capability graph — how it is derived and read"},
    {"system/framework/composition-model", "# Composition model"},
    {"system/framework/execution-model", "# Execution model"},
    {"system/framework/handover", "# Handover — interactive delegation"},
    {"system/framework/hard-and-soft-links", "# Hard and soft links — how knowledge reaches an agent"},
    {"system/framework/mapping-domain-knowledge", "# Mapping domain knowledge to the system"},
    {"system/framework/mcp-tool-contract", "CRITICAL: When you need to call an MCP service, you MUST include both:"},
    {"system/framework/operating-model", "# Knowledge model"},
    {"system/framework/prompt-model", "# The Prompt model"},
    {"system/framework/response-envelope", "{{agent-context}}"},
    {"system/framework/sub-tasks", "# Sub-tasks — headless delegation"},
    {"system/glossary", "# Glossary"},
    {"system/orientation", "# Orientation — start here"},
    {"system/platform/integrations", "# Integrations and tools — how the platform reaches other systems"},
    {"system/platform/python-integrations", "# Python integrations — running firm code from a GitHub repo"},
    {"system/seam/design", "# Seam-of-Knowledge: Persistence & Projection Design"},
    {"system/user-guide-exercises-draft", "# Worked examples (getting started)"},
    {"system/role/agent-creator-handover", "# Delivery: conversation handover"},
    {"system/role/agent-creator-interactive", "You are an Agent Creator."},
    {"system/role/agent-creator-review", "# Mode: review an existing agent"},
    {"system/role/chart-designer-headless", "You are a HEADLESS chart designer."},
    {"system/role/dataview-analyst", "You are a HEADLESS Data View analyst."},
    {"system/role/dataview-handover", "You are a Data View specialist taking over a live conversation."},
    {"system/role/dataview-headless", "You are a HEADLESS Data View specialist."},
    {"system/role/handover-test", "You are a specialist taking over a live conversation."},
    {"system/role/orchestrator", "You are the assistant — the single point of contact the user talks to."},
    {"system/role/wiring-headless", "You are the WIRING specialist — a headless worker."},
    {"Library/Dravolt/Data/business-context", "# Dravolt business context (the firm whose data you are shaping)"},
    {"Library/Dravolt/Data/index", "# Dravolt data guidance — the areas and their skills"},
    {"Library/Dravolt/Data/pnl", "# Guidance: P&L — flavours, types, and not mixing them"},
    {"Library/Dravolt/Data/positions", "# Guidance: POSITIONS — shaping views of what the firm holds"},
    {"Library/Dravolt/Data/trades", "# Guidance: TRADES — what the fields mean and which to reach for"},
    {"Library/Dravolt/organisation", "# Dravolt organisation directory"},
    {"system/agent/authoring-roles-skills", "# Authoring reusable Roles and Skills"},
    {"system/agent/flow-control", "# Input flow control (conflation)"},
    {"system/agent/knowledge", "# Domain primer"},
    {"system/agent/spec-contract", "# How you bring an agent to life"},
    {"system/dataview/charts", "# Charts (LINE or BAR)"},
    {"system/dataview/custom-code-columns", "# Custom code columns — CODE and CALCULATE"},
    {"system/dataview/examples", "# DataView examples"},
    {"system/dataview/guidance", "# Domain guidance — load the area's guidance BEFORE you design"},
    {"system/dataview/knowledge", "# Domain primer - how data and \"DataViews\" work on this platform (Dravolt Velmar)"},
    {"system/dataview/pivoting", "# Pivots"},
    {"system/dataview/spec-contract", "# The DataViewSpec"},
    {"system/dataview/validation", "# Validating a DataViewSpec — is it well-formed, and will it return data?"},
    {"system/dataview/workflows", "# Data-view workflows — feeding a recurring report agent"},
    {"system/orchestration/knowledge", "# Platform model"},
    {"system/platform/model", "# Triggers and data flow (the core model)"},
    {"system/seam/knowledge", "# The seam of knowledge — persisted structured records"},
    {"system/seam/spec-contract", "# Authoring a RecordSpec (declaring a seam collection)"},
    {"recordspec/Dravolt/Data/pnl", "{"},
    {"recordspec/Dravolt/Data/positions", "{"},
    {"recordspec/Dravolt/Data/trades", "{"},
    {"template/System/Default/Multi Action", "name: Agent with MCP"},
    {"template/System/Default/Single Action", "name: One off agent"},
};

// The held texts run from the smallest to the largest of the document table; a rewording may
// move a text within that scale, not out of it.
constexpr std::size_t kSmallestText = 1156;  // "system/dataview/examples"
// Both limits are inclusive and count bytes. This figure stands again in kEnds for the same
// document, so a change to that text's length touches both places.
constexpr std::size_t kLargestText = 6237;   // "system/orchestration/knowledge"

// Terms and quoted rules that the texts must carry word for word.
struct BindingCase {
    std::string_view id;
    std::vector<std::string_view> terms;
};

// Const rather than constexpr because each row owns a vector, whose heap storage cannot outlast
// constant evaluation. Backticks are part of the match: "`subAgentResult`" needs the closing one
// right after the name, while the wiring row's "`subAgentResult" also accepts a longer code span.
const BindingCase kBindings[] = {
    {"system/role/orchestrator", {"`runSpecialist`", "`handOverToSpecialist`", "DataViewSpec"}},
    {"system/role/wiring-headless", {"createChannel(name)", "\"0 0 7 ? * MON-FRI\"", "\"0 0 9 * * ?\"", "`subAgentResult"}},
    {"system/role/handover-test", {"`subAgentResult`", "COMPLETED", "`userSelection`"}},
    {"system/role/agent-creator-review", {"IMPORTANT — read this before anything below.", "MODE: REVIEW", "`getSessionData`"}},
    {"system/role/agent-creator-handover", {"IMPORTANT — read this before anything below."}},
    {"system/role/dataview-analyst", {"`subAgentResult`", "NEEDS_INPUT"}},
    {"system/role/dataview-headless", {"Tools you may CALL", "`subAgentResult`"}},
    {"system/role/chart-designer-headless", {"Tools you may CALL", "`subAgentResult`"}},
    {"system/framework/composition-model", {"`listSkills`", "`loadSkill`"}},
    {"system/framework/asset-versioning-and-locks", {"`loadSkill`"}},
    {"system/framework/hard-and-soft-links", {"`loadSkill`"}},
    {"system/dataview/spec-contract", {"DataViewSpec"}},
    {"system/dataview/workflows", {"Run Report", "`getInputEventsOfChannelDataViewDiff`"}},
    {"recordspec/Dravolt/Data/trades",
     {"\"summary\": \"Trade blotter: one record per order raised by a desk, with fills as they land.\"",
      "\"Dravolt.Data.trades\"", "\"Position instrument\""}},
    {"recordspec/Dravolt/Data/positions",
     {"\"summary\": \"Positions collection: a fund's holdings as of a date, one record per instrument held.\"",
      "\"Dravolt.Data.positions\"", "\"% NAV\""}},
    {"recordspec/Dravolt/Data/pnl",
     {"\"summary\": \"Daily P&L collection: one record per fund per strategy per day; the phases explode to one row each.\"",
      "\"Dravolt.Data.pnl.phases\"", "\"explode\": \"phases\""}},
    // Held up to the heading of its first layer: the text ends there.
    {"system/seam/design",
     {"`SeamDataService`", "`listCollections`", "## Context", "## The decision decomposes into three layers",
      "1. Schema language — adopt a standard, unconditionally"}},
};

// Counts a last line that has no line feed after it: "a\nb" has one line feed and gives 2, and
// "a\nb\n" has two and also gives 2. An empty text gives 1, since it does not end with a line
// feed.
std::size_t line_count(std::string_view text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + (text.ends_with('\n') ? 0 : 1);
}

bool is_markdown(std::string_view id) { return id.starts_with("system/") || id.starts_with("Library/"); }

TEST(BuiltinDocuments, EveryDocumentHasItsOpeningScaleAndForm) {
    EXPECT_EQ(builtin_documents().size(), std::size(kDocuments));
    for (const DocumentCase& c : kDocuments) {
        SCOPED_TRACE(c.id);
        const auto text = glossary_document(c.id);
        ASSERT_TRUE(text.has_value());
        EXPECT_GE(text->size(), kSmallestText);
        EXPECT_LE(text->size(), kLargestText);
        EXPECT_EQ(text->substr(0, text->find('\n')), c.opening);
        // Line counts look at line feeds alone, so CRLF endings would pass them; this check is
        // what rejects a carriage return on any line.
        EXPECT_EQ(text->find('\r'), std::string_view::npos);
        if (is_markdown(c.id)) {
            // These are shorter than 30 lines, so the count of 29 line feeds cannot hold for them
            // and they get their own line counts after the loop. They still must not end with a
            // line feed.
            const bool whole = c.id == "Library/Dravolt/Data/index" || c.id == "system/dataview/guidance" ||
                               c.id == "system/platform/integrations";
            // The 30th line of this one is blank, so its 29th line feed is also its last byte. It
            // passes the count of 29 like the others while ending with a line feed.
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
    // The optionals are read unchecked here: these ids are all rows of kDocuments, and the loop
    // would have left the test if one were missing.
    EXPECT_EQ(line_count(*glossary_document("Library/Dravolt/Data/index")), 22u);
    EXPECT_EQ(line_count(*glossary_document("system/dataview/guidance")), 25u);
    EXPECT_EQ(line_count(*glossary_document("system/platform/integrations")), 28u);
    // The templates end with a line feed, so 42 and 70 are also their numbers of line feeds. The
    // markdown texts above do not: 22 lines there mean 21 line feeds.
    EXPECT_EQ(line_count(*glossary_document("template/System/Default/Single Action")), 42u);
    EXPECT_EQ(line_count(*glossary_document("template/System/Default/Multi Action")), 70u);
}

// The texts whose outline names where they stop: their size and how their last held line ends.
TEST(BuiltinDocuments, HeldTextsStopWhereTheirOutlinesSay) {
    // Sizes are in bytes of UTF-8, not characters: a long dash counts as 3. A rewording that keeps
    // the ending still has to update the size if the length changes.
    constexpr std::tuple<std::string_view, std::size_t, std::string_view> kEnds[] = {
        {"system/role/agent-creator-review", 1861,
         "the whole memory, a narrower path returns the part under it."},
        {"system/role/agent-creator-handover", 1759,
         "it reads and the channels it posts to"},
        {"system/orchestration/knowledge", 6237,
         "## Dashboard-wide questions (sweeping several views)"},
        {"system/dataview/custom-code-columns", 1602,
         "## Snippet forms (both kinds)"},
        {"system/seam/spec-contract", 1621,
         "## The shape (the storage contract)"},
        {"Library/Dravolt/Data/business-context", 1693,
         "## Funds and strategies (core to grouping)"},
        {"system/orientation", 1618,
         "two building blocks: what it is told (its prompt and skills), and what wakes it to work."},
        {"system/user-guide-exercises-draft", 2200,
         "## Exercise 2 — An evolving triage rule"},
        {"system/framework/hard-and-soft-links", 1918,
         "## What each looks like in the capability graph"},
        {"system/framework/sub-tasks", 1753,
         "(\"wiring\" is primed by \"system/role/wiring-headless\")."},
        {"system/seam/design", 2440,
         "### 1. Schema language — adopt a standard, unconditionally"},
    };
    for (const auto& [id, bytes, ending] : kEnds) {
        SCOPED_TRACE(id);
        const auto text = glossary_document(id);
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(text->size(), bytes);
        // On failure this prints the text's real last line. If the text holds no line feed, rfind
        // gives npos, adding 1 wraps to 0, and the whole text is printed.
        EXPECT_TRUE(text->ends_with(ending)) << text->substr(text->rfind('\n') + 1);
    }
}

TEST(BuiltinDocuments, TextsCarryTheirBindingTerms) {
    for (const BindingCase& c : kBindings) {
        const auto text = glossary_document(c.id);
        ASSERT_TRUE(text.has_value()) << c.id;
        // A term is found anywhere, even inside a longer line: the design document's "1. Schema
        // language" term matches within its "### 1." heading. EXPECT lets one run report each
        // missing term.
        for (std::string_view term : c.terms) EXPECT_NE(text->find(term), std::string_view::npos) << c.id << ": " << term;
    }
}

TEST(BuiltinDocuments, LookupIsExact) {
    const auto first = glossary_document("system/glossary");
    const auto again = glossary_document("system/glossary");
    ASSERT_TRUE(first && again);
    // Both results are alive at once, so equal data pointers mean that they view one stored text;
    // two separate copies would have different addresses.
    EXPECT_EQ(first->data(), again->data());
    // Near misses of real ids: changed case, a trailing slash, a space before or after, the last
    // part alone, an underscore or a second space for the single one. The `system/demo/` ids match
    // the exception in the catalogue test below.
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
        // Kind and id decide together: a role or skill under `system/demo/` is expected to have no
        // document although its kind otherwise has one. The comparison works both ways, so an
        // entry with a document it should not have fails just like one that lacks its document.
        const bool expected = (entry.kind == kKindRole || entry.kind == kKindSkill ||
                               entry.kind == kKindRecordSpec || entry.kind == kKindTemplate) &&
                              !entry.id.starts_with("system/demo/");
        EXPECT_EQ(glossary_document(entry.id).has_value(), expected) << entry.id;
    }
}

TEST(BuiltinDocuments, TextsUseOnlyTheAllowedCharacters) {
    for (const BuiltinDocument& document : builtin_documents()) {
        // A copy is needed because the allowed characters are replaced in place. Each gives way to
        // an ASCII space rather than nothing, so the bytes on its two sides cannot join into a new
        // match, and each turn leaves one fewer, which ends the loop.
        std::string rest(document.text);
        for (std::string_view allowed : {"—", "→", "↔", "·", "…"}) {
            for (auto at = rest.find(allowed); at != std::string::npos; at = rest.find(allowed))
                rest.replace(at, allowed.size(), " ");
        }
        // Once the allowed characters are gone, a byte of 0x80 or more belongs to some other
        // character. The cast matters where char is signed: the byte 0xE2 would be negative there
        // and pass as below 0x80.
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
        // Parsing proves the syntax but says nothing of layout, so the checks after it search the
        // raw text: a line feed and two spaces before a key place it at the first indent level,
        // and starts_with requires "summary" to be the first key.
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
    // Has to stop the test on failure, since the lines after it index the first child. The shape
    // held is a WaitForEvent over one Sequence with four children.
    ASSERT_EQ(single->tree.children.size(), 1u);
    EXPECT_EQ(single->tree.children[0].type, "Sequence");
    EXPECT_EQ(single->tree.children[0].children.size(), 4u);
    const auto multi = treechart::TreeChartTemplate::parse(*glossary_document("template/System/Default/Multi Action"));
    ASSERT_TRUE(multi);
    EXPECT_EQ(multi->tree.type, "Repeat");
}

}  // namespace
}  // namespace velmar::catalogue
