// The offline backend: its seed, its answers one pump later and the tick walk of the watched tree.
#include <gtest/gtest.h>

#include "agents/agent/memory.hpp"
#include "agents/agent/mock.hpp"

namespace velmar::agent {
namespace {

// Copies the outcomes of one kind in the order they came and skips the rest, so a test can check
// one kind without fixing how the kinds interleave.
template <class T>
std::vector<T> mock_outcomes_of(const std::vector<AgentOutcome>& outcomes) {
    std::vector<T> found;
    for (const AgentOutcome& outcome : outcomes)
        if (const T* item = std::get_if<T>(&outcome.value)) found.push_back(*item);
    return found;
}

// The reference points into the list passed in, so that list must outlive it. A missing name
// throws, which fails the test at once instead of handing back a row that does not exist.
const AgentSession& row_named(const AgentOutcome::List& list, std::string_view name) {
    for (const AgentSession& row : list.sessions)
        if (row.display_name == name) return row;
    throw std::runtime_error("no row " + std::string(name));
}

// The connection state comes before the list, and both arrive with the first pump, without any
// request. The expected order is by bytes, which puts the capital S of Sandbox ahead of the
// lower-case folders.
TEST(AgentMock, FirstPumpAnnouncesTheSixSeedSessions) {
    AgentMock mock;
    EXPECT_EQ(mock.template_count(), 2u);
    mock.pump(1000);
    const std::vector<AgentOutcome> outcomes = mock.take_outcomes();
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0], AgentOutcome{AgentOutcome::Connection{ConnectionState::kReady}});
    const auto& list = std::get<AgentOutcome::List>(outcomes[1].value);
    std::vector<std::string> names;
    for (const AgentSession& row : list.sessions) names.push_back(row.display_name);
    EXPECT_EQ(names, (std::vector<std::string>{"Sandbox", "ops/Calendar Nudge", "ops/mail/Invoice Triage",
                                               "ops/mail/Receipts", "research/Daily Digest", "research/Macro Watch"}));
    EXPECT_TRUE(row_named(list, "ops/mail/Receipts").paused);
    const AgentSession& digest = row_named(list, "research/Daily Digest");
    // The check passes only if both flags are false, so this row stands for a session the user can
    // neither delete nor operate.
    EXPECT_FALSE(digest.deletable || digest.operable);
    EXPECT_EQ(row_named(list, "Sandbox").inline_prompt, "You are Sandbox. Answer briefly and cite the record you used.");
    // Unset tools differ from an empty list: the overview shows the first as "All tools" and the
    // second as "No tools".
    EXPECT_FALSE(row_named(list, "Sandbox").tools.has_value());
    EXPECT_TRUE(row_named(list, "Sandbox").flow_control.has_value());
    EXPECT_EQ(row_named(list, "ops/mail/Invoice Triage").input_subscriptions[0].channel_id, "ch-ops-inbox");

    // The seed memory flattens to ten entries with the prompt second.
    const JobId memory = mock.fetch_memory("session:1");
    // A request makes the backend busy until the next pump delivers its answer, so nothing can be
    // read back in the step that asked.
    EXPECT_TRUE(mock.is_busy());
    mock.pump(1001);
    EXPECT_FALSE(mock.is_busy());
    const auto fetched = mock_outcomes_of<AgentOutcome::Memory>(mock.take_outcomes());
    ASSERT_EQ(fetched.size(), 1u);
    EXPECT_EQ(fetched[0].job, memory);
    const std::vector<MemoryEntry> entries = flatten_memory(std::get<json::Value>(fetched[0].result));
    std::vector<std::string> paths;
    for (const MemoryEntry& entry : entries) paths.push_back(join_key_path(entry.key_path));
    // Keys come out sorted at each level, which puts counters before memory and currentPrompt
    // first within memory. That is why the prompt has index 1 below.
    EXPECT_EQ(paths, (std::vector<std::string>{"counters.iterations", "memory.currentPrompt", "memory.llmResponse.failed",
                                               "memory.llmResponse.mcpCall", "memory.llmResponse.text",
                                               "memory.mcpResult.files", "memory.mcpResult.text",
                                               "memory.userInput.files", "memory.userInput.modelId",
                                               "memory.userInput.text"}));
    EXPECT_EQ(current_prompt_index(entries), 1u);
}

// The duplicate check goes by the asset and not by the session name: "Again" is a new name, yet
// the launch is refused until allowMultiple is true.
TEST(AgentMock, DeployRefusesDuplicatesAndUnknownAssets) {
    AgentMock mock;
    mock.pump(0);
    // Drains the first announcements. Left in place, the seed list would be counted with the one
    // the deployments cause, and the check for a single list would fail.
    mock.take_outcomes();
    const JobId refused = mock.deploy({"ops/Invoice Triage", "Again", "", false});
    const JobId missing = mock.deploy({"nowhere/Agent", "X", "", true});
    const JobId first = mock.deploy({"ops/Invoice Triage", "Again", "", true});
    const JobId second = mock.deploy({"research/Daily Digest", "Digest 2", "", true});
    // Refused requests use up job ids too, because a refusal arrives later as an outcome and needs
    // an id to be matched by.
    EXPECT_EQ((std::vector<JobId>{refused, missing, first, second}), (std::vector<JobId>{0, 1, 2, 3}));
    mock.pump(1);
    const std::vector<AgentOutcome> outcomes = mock.take_outcomes();
    EXPECT_EQ(mock_outcomes_of<AgentOutcome::Deployed>(outcomes),
              (std::vector<AgentOutcome::Deployed>{
                  {0, AgentFailure::message("Agent 'ops/Invoice Triage' is already deployed and running; deploy again "
                                            "with allowMultiple=true")},
                  {1, AgentFailure::message("Agent asset 'nowhere/Agent' not found")},
                  {2, std::string("session:100")},
                  {3, std::string("session:101")}}));
    // Two launches succeeded within one pump, but they share a single list that shows the state
    // after both.
    const auto lists = mock_outcomes_of<AgentOutcome::List>(outcomes);
    ASSERT_EQ(lists.size(), 1u);
    const AgentSession& deployed = row_named(lists[0], "Again");
    EXPECT_EQ(deployed.template_payload_uri, "dravoltasset-llm:TEMPLATE#9001");
    EXPECT_EQ(deployed.output_channel_id, "Again.out");

    mock.fetch_payload(*deployed.template_payload_uri);
    mock.fetch_memory("session:100");
    mock.pump(2);
    const std::vector<AgentOutcome> fetched = mock.take_outcomes();
    EXPECT_TRUE(std::get<std::string>(mock_outcomes_of<AgentOutcome::Payload>(fetched)[0].result).starts_with("name: Agent with MCP\n"));
    // A freshly deployed session starts with an empty memory object, unlike the filled memory of
    // the seed session above.
    EXPECT_EQ(std::get<json::Value>(mock_outcomes_of<AgentOutcome::Memory>(fetched)[0].result), json::Value(json::Object{}));
}

// One tick visits one node. With six nodes and a period of 1500 ms, ticks one to five report
// status 2, the sixth at 9000 ms reports the last node with status 0, and the seventh at 10500 ms
// starts again at Repeat.
TEST(AgentMock, TicksWalkTheWatchedTreeAndResumeWhereTheyStopped) {
    AgentMock mock;
    mock.set_tick_period(1500);
    mock.pump(0);
    mock.take_outcomes();
    mock.watch("session:3");  // the six nodes of the demo template
    std::vector<AgentOutcome::BtState> states;
    std::vector<AgentOutcome::Event> events;
    // Each pump lands exactly on a multiple of the period, so every step yields one tick and the
    // seven states can be checked by index.
    for (std::uint64_t step = 1; step <= 7; ++step) {
        mock.pump(step * 1500);
        const std::vector<AgentOutcome> outcomes = mock.take_outcomes();
        for (auto& state : mock_outcomes_of<AgentOutcome::BtState>(outcomes)) states.push_back(state);
        for (auto& event : mock_outcomes_of<AgentOutcome::Event>(outcomes)) events.push_back(event);
    }
    ASSERT_EQ(states.size(), 7u);
    for (std::size_t tick = 0; tick < 5; ++tick) EXPECT_EQ(states[tick].status, 2) << tick;
    EXPECT_EQ(states[5], (AgentOutcome::BtState{"session:3", "Repeat/0:WaitForEvent/0:Sequence/2:PublishAgentOutput", 9000, 0}));
    EXPECT_EQ(states[6].node_path, "Repeat");
    EXPECT_EQ(states[6].status, 2);
    EXPECT_EQ(events[0].event, (AgentEvent{"mock-tick-0-1500", "BtNode", "Repeat \u00b7 Running", 1500, true}));

    // Watching it again later shows where the tree stood, at the next pump.
    mock.watch("session:5");
    // The second watch replaces the first before any pump, so session:5 reports nothing. The pump
    // at 10600 ms comes only 100 ms after the last tick, too early for a new one, so the state
    // must be the stored one, still with its old time.
    mock.watch("session:3");
    mock.pump(10'600);
    EXPECT_EQ(mock_outcomes_of<AgentOutcome::BtState>(mock.take_outcomes()), std::vector<AgentOutcome::BtState>{states[6]});

    // Hanging up the watched session stops the ticks.
    mock.hang_up("session:3");
    // By 20000 ms several more ticks would have been due, so an empty result shows that they
    // really stopped.
    mock.pump(20'000);
    EXPECT_TRUE(mock_outcomes_of<AgentOutcome::BtState>(mock.take_outcomes()).empty());
    // The answer to the first removal was taken with the outcomes just above. Index 0 below is
    // therefore the answer to this second removal, which finds no session left.
    mock.hang_up("session:3");
    mock.pump(20'001);
    EXPECT_EQ(mock_outcomes_of<AgentOutcome::Done>(mock.take_outcomes())[0].result,
              (AgentResult<Success>{AgentFailure{AgentFailure::NotFound{}}}));
}

}  // namespace
}  // namespace velmar::agent
