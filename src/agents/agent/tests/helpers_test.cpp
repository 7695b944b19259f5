// The agent model's pure helpers: node paths, the event log and its filter, list entries, memory.
#include <gtest/gtest.h>

#include "agents/agent/event_log.hpp"
#include "agents/agent/list_entries.hpp"
#include "agents/agent/memory.hpp"
#include "agents/agent/node_path.hpp"

namespace velmar::agent {
namespace {

// A position is the number before the colon, and the root has none. So "Repeat" is a valid path
// with an empty list, while nullopt means the text could not be read; callers have to keep the two
// apart.
TEST(NodePath, ChildPositionsOrNoneForMalformedPaths) {
    using Positions = std::optional<std::vector<std::uint64_t>>;
    // A sign is accepted only as a plus with digits after it: "+2" reads as 2, while "+", "-1" and
    // a leading space are refused. The twenty nines exceed the largest 64-bit value, about 1.8e19,
    // so the overflow is refused instead of wrapping round. One bad segment spoils the whole path.
    const std::pair<const char*, Positions> cases[] = {
        {"Repeat/0:WaitForEvent/0:Sequence/1:LLM", std::vector<std::uint64_t>{0, 0, 1}},
        {"Repeat", std::vector<std::uint64_t>{}},
        {"Repeat/+2:LLM", std::vector<std::uint64_t>{2}},
        {"", std::nullopt},
        {"Repeat/WaitForEvent", std::nullopt},
        {"Repeat/x:LLM", std::nullopt},
        {"Repeat/-1:LLM", std::nullopt},
        {"Repeat/+:LLM", std::nullopt},
        {"Repeat/0:", std::nullopt},
        {"Repeat/", std::nullopt},
        {"Repeat/0:Wait-For", std::nullopt},
        {"Repeat/ 1:LLM", std::nullopt},
        {"Repeat/99999999999999999999:LLM", std::nullopt},
    };
    for (const auto& [text, want] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(node_child_positions(text), want);
    }
}

// The time is fixed at 0 because these tests tell events apart by id, kind, text and the system
// flag.
AgentEvent log_event(std::string id, std::string kind, std::string text, bool system = false) {
    return {std::move(id), std::move(kind), std::move(text), 0, system};
}

// 201 inserts use the ids 0 to 200, so the last one pushes out id 0 and the front becomes "1".
// Insert answers true for a new id and false when it replaced an event already held.
TEST(AgentEventLog, KeepsTheNewestTwoHundredAndReplacesById) {
    AgentEventLog log;
    EXPECT_TRUE(log.events_of("s1").empty());
    for (int index = 0; index < 201; ++index) EXPECT_TRUE(log.insert("s1", log_event(std::to_string(index), "Input", "")));
    std::vector<AgentEvent> events = log.events_of("s1");
    ASSERT_EQ(events.size(), 200u);
    EXPECT_EQ(events.front().event_id, "1");

    // Id 5 sits at index 4 because id 0 has gone. The edit keeps that place and the size of 200,
    // so a replacement neither moves an event to the end nor pushes another out.
    EXPECT_FALSE(log.insert("s1", log_event("5", "Input", "edited")));
    events = log.events_of("s1");
    ASSERT_EQ(events.size(), 200u);
    EXPECT_EQ(events[4].text, "edited");
    EXPECT_TRUE(log.events_of("s2").empty());
}

// The filter is trimmed and ignores case, and it matches the kind as well as the text: "llm" finds
// LLMComplete, "quarterly" finds the message. The system switch applies first, so " BTNODE " finds
// nothing while system events are hidden.
TEST(AgentEventLog, FilterAndSystemSwitch) {
    const std::vector<AgentEvent> events{log_event("a", "Input", "Quarterly numbers"),
                                         log_event("b", "BtNode", "Repeat · Running", true),
                                         log_event("c", "LLMComplete", "done")};
    struct Case {
        const char* filter;
        bool system;
        std::vector<std::size_t> want;
    };
    const Case cases[] = {
        {"", false, {0, 2}},       {"   ", true, {0, 1, 2}},     {" BTNODE ", false, {}},
        {" BTNODE ", true, {1}},   {"quarterly", false, {0}},    {"llm", false, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.filter << "' system=" << c.system);
        EXPECT_EQ(visible_event_indices(events, {c.filter, c.system}), c.want);
    }
}

AgentSession named(std::string id, std::string name, bool paused = false) {
    AgentSession row;
    row.session_id = std::move(id);
    row.display_name = std::move(name);
    row.paused = paused;
    return row;
}

// A name without a slash, even an empty one, goes to the folder Others, which it shares with a
// literal "Others/x". Ops and ops count as one folder, and the two sessions named ops/a fall back
// to their ids, so "0" comes before "3" although it was given last.
TEST(AgentListEntries, FoldersFirstIgnoringCaseOthersLast) {
    const std::vector<AgentListEntry> entries = agent_list_entries(
        {named("1", "Sandbox"), named("2", "Ops/b"), named("3", "ops/a", true), named("4", "Others/x"),
         named("5", "Other/y"), named("6", "a//b"), named("7", ""), named("0", "ops/a")});
    std::vector<std::string> order;
    for (const AgentListEntry& entry : entries) order.push_back(entry.session_id);
    EXPECT_EQ(order, (std::vector<std::string>{"6", "0", "3", "2", "5", "7", "1", "4"}));
    // Splitting at each slash keeps empty parts, so "a//b" lies in an unnamed folder inside a.
    EXPECT_EQ(entries[0].folder, (std::vector<std::string>{"a", ""}));
    EXPECT_EQ(entries[0].leaf, "b");
    EXPECT_EQ(entries[2].run_state, kRunStatePaused);
    EXPECT_EQ(entries[5].folder, std::vector<std::string>{"Others"});
    EXPECT_EQ(entries[5].leaf, "");
}

// A null or empty root gives one placeholder entry, and a root that is not an object is shown
// under "value". An empty object further down adds nothing, so {"a": {}} flattens to no entries at
// all. Arrays stay whole as one leaf, and 1.50 keeps its written digits.
TEST(AgentMemory, FlattensLeavesDepthFirstWithSortedKeys) {
    const std::string empty(kEmptyMemoryText);
    struct Case {
        const char* document;
        std::vector<MemoryEntry> want;
    };
    const Case cases[] = {
        {"null", {{{"memory"}, empty}}},
        {"{}", {{{"memory"}, empty}}},
        {"[1, 2]", {{{"value"}, "[1,2]"}}},
        {R"("hello")", {{{"value"}, "hello"}}},
        {R"({"b": 1.50, "a": {"y": null, "x": "t"}})", {{{"a", "x"}, "t"}, {{"a", "y"}, "null"}, {{"b"}, "1.50"}}},
        {R"({"a": {}})", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        EXPECT_EQ(flatten_memory(*json::parse(c.document)), c.want);
    }
    EXPECT_EQ(join_key_path({"memory", "userInput", "text"}), "memory.userInput.text");
    EXPECT_EQ(join_key_path({}), "");
    // The plural currentPrompts and an empty key path are both passed over, so the match is the
    // third entry, index 2.
    EXPECT_EQ(current_prompt_index({{{"x", "currentPrompts"}, ""}, {{}, ""}, {{"agentCurrentPrompt"}, ""}}), 2u);
}

}  // namespace
}  // namespace velmar::agent
