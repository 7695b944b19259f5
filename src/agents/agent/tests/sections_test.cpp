// The overview sections of an agent row and the YAML-like text of JSON values.
#include <gtest/gtest.h>

#include "agents/agent/mock.hpp"
#include "agents/agent/sections.hpp"

namespace velmar::agent {
namespace {

// Builds its own backend and pumps once to get the seed list. The row is returned as a copy
// because the backend and its outcomes are gone when the function ends.
AgentSession seed_row(std::string_view id) {
    AgentMock mock;
    mock.pump(0);
    for (const AgentOutcome& outcome : mock.take_outcomes())
        if (const auto* list = std::get_if<AgentOutcome::List>(&outcome.value))
            for (const AgentSession& row : list->sessions)
                if (row.session_id == id) return row;
    throw std::runtime_error("no seed row " + std::string(id));
}

// The order of the sections is checked along with their text. The flag follows the content too: a
// filter that exists is a block that keeps its lines, while "none" is plain. A channel without
// event types reads "all events".
TEST(AgentSections, SeedSessionOneInOrder) {
    const std::vector<SectionSource> want{
        {"Delivery", "worker", false},
        {"Inline prompt", "You are Invoice Triage. Answer briefly and cite the record you used.", true},
        {"Tools", "searchRecords, sendEmail", false},
        {"Configuration", "System/Default/Multi Action", false},
        {"Parameters", "clearHistoryOnInput=true\npromptVersionId=1207\ndefaultLlmModel=gpt-4.1", true},
        {"Input channels", "ops/inbox [Input, EmailReceived]", true},
        {"Output channels", "ops/outbox", false},
        {"Input events \u00b7 ops/inbox", "Std Input (Input), Email (EmailReceived)", false},
        {"Input filter \u00b7 ops/inbox", "op: CONTAINS\npath: subject\nvalue: invoice", true},
        {"Output events \u00b7 ops/outbox", "all events", false},
        {"Output filter \u00b7 ops/outbox", "none", false},
        {"Flow control", "none", false},
    };
    EXPECT_EQ(overview_sections(seed_row("session:1")), want);
}

// An agent with flow control gets the section twice with the same text, first plain and then as a
// block at the very end. Session one, which has none, shows the plain line once.
TEST(AgentSections, FlowControlShowsTwiceAndDefaultsFillGaps) {
    const std::vector<SectionSource> sections = overview_sections(seed_row("session:3"));
    const std::string flow = "conflation:\n  maxCacheCount: 10\n  noMatch: ALLOW\n  strategy: LATEST";
    EXPECT_EQ(sections[7], (SectionSource{"Flow control", flow, false}));
    EXPECT_EQ(sections.back(), (SectionSource{"Flow control", flow, true}));
    EXPECT_EQ(overview_sections(seed_row("session:6"))[2], (SectionSource{"Tools", "All tools", false}));

    // A row with almost nothing set shows which sections remain. A prompt of blanks counts as no
    // prompt and drops its section, an empty tool list reads "No tools", and no channel sections
    // appear without subscriptions.
    AgentSession bare;
    bare.tools = std::vector<std::string>{};
    bare.inline_prompt = "   ";
    EXPECT_EQ(overview_sections(bare),
              (std::vector<SectionSource>{{"Delivery", "worker", false},
                                          {"Tools", "No tools", false},
                                          {"Configuration", "(default)", false},
                                          {"Flow control", "none", false}}));
}

// Keys are sorted, so e, o and s come out in that order. The first key of an object in a list
// shares the line of its dash, and strings appear without quotes or escapes because the text is
// for display.
TEST(AgentSections, YamlText) {
    const std::pair<const char*, const char*> cases[] = {
        {R"([{"a": 1, "b": [2]}])", "- a: 1\n  b:\n  - 2"},
        {R"({"k": {"x": null}})", "k:   x: null"},
        {R"({"s": "plain \"text\"", "e": [], "o": {}})", "e: []\no: {}\ns: plain \"text\""},
        {R"([[1, 2], true])", "- \n  - 1\n  - 2\n- true"},
    };
    for (const auto& [document, want] : cases) {
        SCOPED_TRACE(document);
        EXPECT_EQ(yaml_text(*json::parse(document)), want);
    }
}

}  // namespace
}  // namespace velmar::agent
