// The demo content of the offline agents pane: two behaviour-tree templates and six sessions in
// three folders, chosen so that every variation of the pane shows at once (a paused session, one
// that may be neither deleted nor operated, with and without tools, flow control and folder).
#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "agents/agent/mock.hpp"

namespace velmar::agent {
namespace {

// Template ids serve as payload URIs too. add_template files the text under the id and each seeded
// row carries one in template_payload_uri, so both places must use these constants for
// fetch_payload to find the text.
constexpr std::string_view kMcpTemplateId = "dravoltasset-llm:TEMPLATE#9001";
constexpr std::string_view kDemoTemplateId = "dravoltasset-llm:TEMPLATE#9002";

// Served as plain text; the mock does not parse it. The walk follows mcp_node_paths, which is
// written out by hand, so a change to the tree here needs the same change there. The lines
// starting with # belong to the text, and a closing parenthesis directly followed by a double
// quote would end the literal.
constexpr std::string_view kMcpTemplate = R"(name: Agent with MCP
description: "LLM↔MCP loop that ends only when LLM stops requesting MCP (or after X=5 iterations) i"
version: 1.0

parameters:
  - name: defaultLlmModel
    type: llm_type
  - name: promptVersionId
    type: asset_prompt
  - name: clearHistoryOnInput
    type: boolean
    default: true

defaultLlmModelId: "{{defaultLlmModel}}"

tree:
  type: Repeat
  maxRepeats: -1
  child:
    type: WaitForEvent
    storeAt: memory.userInput
    clearHistory: "{{clearHistoryOnInput}}"
    child:
     type: Sequence
     children:
      - type: Template
        template: "{{prompt({{promptVersionId}})}}"
        storeAt: memory.currentPrompt
      - type: LLM
        modelIdFrom: memory.userInput.modelId
        promptFrom: memory.currentPrompt
        storeAt: memory.llmResponse

      # handle mcp calls loop with limit
      - type: Repeat
        maxRepeats: 100
        child:
          type: Selector
          children:
            - type: Condition
              condition: memory.llmResponse.mcpCall == null
            - type: Sequence
              children:
                - type: MCP
                  inputFrom: memory.llmResponse.mcpCall
                  storeAt: memory.mcpResult
                - type: Template
                  template: "{{prompt({{promptVersionId}})}}"
                  storeAt: memory.currentPrompt
                - type: LLM
                  modelIdFrom: memory.userInput.modelId
                  promptFrom: memory.currentPrompt
                  storeAt: memory.llmResponse
      # Max repeats reached
      - type: Selector
        children:
        - type: Condition
          condition: memory.llmResponse.mcpCall == null
        - type: Sequence
          children:
            - type: Template
              template: "{{prompt({{promptVersionId}})}}\n\nThe last MCP call failed because a limit was reached. The next user input will reset that limit."
              storeAt: memory.currentPrompt
            - type: LLM
              modelIdFrom: memory.userInput.modelId
              promptFrom: memory.currentPrompt
              storeAt: memory.llmResponse
      - type: PublishAgentOutput
        payloadFrom: memory.llmResponse
        parentEventFrom: memory.userInput
)";

// The shorter template, with no tool loop; demo_node_paths is its hand-written counterpart and has
// to follow changes to this tree.
constexpr std::string_view kDemoTemplate = R"(name: demo agent
description: "An agent that executes a prompt once output to a channel as a UserInput"
version: 1.0
parameters:
  - name: promptVersionId
    description: asset id of prompt
    type: asset_prompt
  - name: defaultLlmModel
    type: llm_type
defaultLlmModelId: "{{defaultLlmModel}}"
tree:
  type: Repeat
  maxRepeats: -1
  child:
    type: WaitForEvent
    storeAt: memory.userInput
    child:
      type: Sequence
      children:
      - type: Template
        template: "{{prompt({{promptVersionId}})}}"
        storeAt: memory.currentPrompt
      - type: LLM
        promptFrom: memory.currentPrompt
        storeAt: memory.llmResponse
      - type: PublishAgentOutput
        payloadFrom: memory.llmResponse
        parentEventFrom: memory.userInput
)";

// Node paths of kMcpTemplate in the order tick visits them, parents before children. A path is the
// parent's path plus the position among its children, counted from 0, and the type: the LLM after
// the first Template is "/1:LLM". The last entry is the one reported as a success, so
// PublishAgentOutput closes each round of 15 ticks. The second Selector is followed only as far as
// its Condition; the branch for a reached limit is not walked.
std::vector<std::string> mcp_node_paths() {
    // The Sequence under which both templates do their work. An only child still has a position,
    // hence the two zeros.
    const std::string loop = "Repeat/0:WaitForEvent/0:Sequence";
    return {"Repeat",
            "Repeat/0:WaitForEvent",
            loop,
            loop + "/0:Template",
            loop + "/1:LLM",
            loop + "/2:Repeat",
            loop + "/2:Repeat/0:Selector",
            loop + "/2:Repeat/0:Selector/0:Condition",
            loop + "/2:Repeat/0:Selector/1:Sequence",
            loop + "/2:Repeat/0:Selector/1:Sequence/0:MCP",
            loop + "/2:Repeat/0:Selector/1:Sequence/1:Template",
            loop + "/2:Repeat/0:Selector/1:Sequence/2:LLM",
            loop + "/3:Selector",
            loop + "/3:Selector/0:Condition",
            loop + "/4:PublishAgentOutput"};
}

// Same form for kDemoTemplate; a round takes 6 ticks, and PublishAgentOutput sits at position 2
// because no loop comes before it.
std::vector<std::string> demo_node_paths() {
    const std::string loop = "Repeat/0:WaitForEvent/0:Sequence";
    return {"Repeat", "Repeat/0:WaitForEvent", loop, loop + "/0:Template", loop + "/1:LLM",
            loop + "/2:PublishAgentOutput"};
}

// The id is derived from the channel: "ops/inbox" becomes "ch-ops-inbox". The same channel
// therefore gives the same id in every session.
ChannelSubscription mock_subscription(std::string_view channel, std::vector<std::string> event_types,
                                      std::optional<json::Value> filter) {
    std::string id = "ch-" + std::string(channel);
    std::replace(id.begin(), id.end(), '/', '-');
    return {std::move(id), std::string(channel), std::move(event_types), std::move(filter)};
}

// Keys under "memory" match the storeAt targets in the templates. Flattened, the document lists
// counters.iterations first and memory.currentPrompt second, so current_prompt_index gives 1. The
// null mcpCall agrees with the templates' Condition for a finished tool loop, and the empty arrays
// show how a leaf without content looks.
json::Value seed_memory(const std::string& path) {
    json::Object memory{
        {"userInput",
         json::Object{{"text", "Please triage the inbox for " + path}, {"modelId", "gpt-4.1"}, {"files", json::Array{}}}},
        {"currentPrompt", "You are " + path + ".\n\nThe user said: Please triage the inbox.\n\nRespond with a plan."},
        {"llmResponse", json::Object{{"text", "Two invoices need approval; one newsletter archived."},
                                     {"mcpCall", nullptr},
                                     {"failed", false}}},
        {"mcpResult", json::Object{{"text", "3 records"}, {"files", json::Array{}}}}};
    return json::Object{{"memory", std::move(memory)}, {"counters", json::Object{{"iterations", 2}}}};
}

// The part of a session that differs from seed to seed; seed() derives the rest. The views point
// at string literals and constants, which outlive the table. `source` is the asset path of the
// agent a session was deployed from, or nullopt for a session without one.
struct SeedSession {
    std::string_view name;
    std::string_view description;
    std::optional<std::string_view> source;
    bool paused;
    std::string_view template_id;
};

}  // namespace

// Runs from the constructor. The add_session calls set list_changed_, so the first pump delivers
// the list of all six sessions together with the connection state.
void AgentMock::seed() {
    // The asset paths equal the `source` of some seeds below, so deploying either agent is refused
    // from the start unless the request allows multiple sessions.
    add_template({"ops/Invoice Triage", std::string(kMcpTemplateId), std::string(kMcpTemplate), mcp_node_paths()});
    add_template({"research/Daily Digest", std::string(kDemoTemplateId), std::string(kDemoTemplate), demo_node_paths()});

    // The size is written out: a seventh row would not compile, while removing one without
    // lowering the 6 would leave a session with an empty name. Order matters as well, since the
    // position decides the id and the variations below.
    const std::array<SeedSession, 6> seeds{{
        {"ops/mail/Invoice Triage", "Triages incoming invoices and drafts approvals.", "ops/Invoice Triage", false,
         kMcpTemplateId},
        {"ops/mail/Receipts", "Files receipts against the ledger.", "ops/Invoice Triage", true, kMcpTemplateId},
        {"ops/Calendar Nudge", "Reminds the desk of tomorrow's calls.", std::nullopt, false, kDemoTemplateId},
        {"research/Daily Digest", "Summarises overnight research notes.", "research/Daily Digest", false,
         kDemoTemplateId},
        {"research/Macro Watch", "Flags macro prints that move the book.", std::nullopt, false, kMcpTemplateId},
        {"Sandbox", "A scratch agent with no namespace.", std::nullopt, false, kDemoTemplateId},
    }};
    for (std::size_t index = 0; index < seeds.size(); ++index) {
        const SeedSession& seed = seeds[index];
        // Counted from 1. Sessions 1, 3 and 5 have tools, 3 and 6 have flow control, and 4 can be
        // neither deleted nor operated. That covers both features together (3), each alone (1 and
        // 5, 6) and neither (2 and 4).
        const std::size_t n = index + 1;
        const std::string path(seed.name);
        const std::size_t slash = path.rfind('/');
        // "ops/mail/Receipts" gives "Receipts", and "Sandbox" stays whole. Only the inline prompt
        // uses the leaf; the channels and the memory take the full path.
        const std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);

        AgentSession row;
        row.session_id = fmt::format("session:{}", n);
        row.display_name = path;
        row.description = std::string(seed.description);
        // Name and version are set together or not at all. Sessions without a source do not count
        // in deploy's check for a running agent.
        if (seed.source) {
            row.source_agent_name = std::string(*seed.source);
            row.source_agent_version_id = 3;
        }
        row.session_configuration_version_id = 41;
        row.paused = seed.paused;
        row.template_payload_uri = std::string(seed.template_id);
        // These are the parameter names kMcpTemplate declares; kDemoTemplate declares only the
        // last two.
        row.parameters = {{"clearHistoryOnInput", "true"}, {"promptVersionId", "1207"}, {"defaultLlmModel", "gpt-4.1"}};
        row.session_configuration = "System/Default/Multi Action";
        row.input_channel_id = path + ".in";
        row.output_channel_id = path + ".out";
        row.inline_prompt = "You are " + leaf + ". Answer briefly and cite the record you used.";
        // Even sessions leave tools unset, which overview_sections shows as "All tools"; an empty
        // list would read "No tools".
        if (n % 2 == 1) row.tools = std::vector<std::string>{"searchRecords", "sendEmail"};
        // Two event types with known labels and a filter, against an output with neither, so the
        // pane shows both the filled form and the "all events" and "none" texts.
        row.input_subscriptions = {mock_subscription(
            "ops/inbox", {"Input", "EmailReceived"},
            json::Value(json::Object{{"path", "subject"}, {"op", "CONTAINS"}, {"value", "invoice"}}))};
        row.output_subscriptions = {mock_subscription("ops/outbox", {}, std::nullopt)};
        // Nested one level, so yaml_text has a block to indent: "conflation:" followed by
        // maxCacheCount, noMatch and strategy, in key order.
        if (n % 3 == 0)
            row.flow_control = json::Value(json::Object{
                {"conflation", json::Object{{"strategy", "LATEST"}, {"maxCacheCount", 10}, {"noMatch", "ALLOW"}}}});
        row.deletable = n != 4;
        row.operable = n != 4;
        // The paths must belong to the same template as template_payload_uri, or the walk would
        // report nodes that the displayed tree does not have.
        add_session(std::move(row), seed_memory(path),
                    seed.template_id == kMcpTemplateId ? mcp_node_paths() : demo_node_paths());
    }
}

}  // namespace velmar::agent
