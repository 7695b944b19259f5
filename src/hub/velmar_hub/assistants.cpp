/*
 * Holds the fixed launch profiles of the two assistants and the text work around starting them. A
 * SpecialistQuery becomes the query pairs of the specialist-prompt request, and the reply's status
 * and body are decoded into either a prompt or an error text. That error text can be passed to
 * agent_creator_failure to make the message a user reads. Nothing here sends a request or keeps
 * state beyond the two constant profiles.
 */
#include "hub/velmar_hub/assistants.hpp"

#include <fmt/format.h>

#include "base/json/document.hpp"
#include "base/unicode.hpp"

namespace velmar::velmar_hub {

std::string_view role_name(AssistantRole role) noexcept {
    return role == AssistantRole::kOrchestrator ? "Orchestrator" : "AgentCreator";
}

// The profile is built on the first call and lives until the program ends, so callers may hold the
// reference.
const AssistantProfile& hub_agent_profile() {
    static const AssistantProfile profile{"System/Default/Hub Agent",
                                          "System/Default/Empty",
                                          {},
                                          "How can I help you today?",
                                          "Assistant",
                                          "orchestrator",
                                          "general-purpose-hub-agent"};
    return profile;
}

const AssistantProfile& agent_creator_profile() {
    static const AssistantProfile profile{
        "System/Default/Multi Action",
        "System/Default/Empty",
        {{"clearHistoryOnInput", "false"}},
        "Hi -- describe the agent you want to set up and I'll build it. Tell me what should trigger it, what it "
        "should do, and which channel(s) it should use.",
        "Agent Creator",
        std::nullopt,
        std::nullopt};
    return profile;
}

// The views are copied into owned strings, so the context may outlive the caller's text. An empty
// target is still a target and yields a pair with an empty value; leaving the pair out takes
// nullopt.
LaunchContext LaunchContext::specialist(std::string_view specialist, std::string_view mode,
                                        std::optional<std::string_view> target_session_id) {
    SpecialistQuery query{std::string(specialist), std::string(mode), std::nullopt};
    if (target_session_id) query.target_session_id = std::string(*target_session_id);
    return LaunchContext{Specialist{std::move(query)}};
}

LaunchContext LaunchContext::own(std::string_view text) { return LaunchContext{Own{std::string(text)}}; }

std::string_view specialist_prompt_path() noexcept { return "/api/specialist-prompt"; }

std::vector<std::pair<std::string, std::string>> specialist_prompt_query(const SpecialistQuery& query) {
    std::vector<std::pair<std::string, std::string>> pairs{{"specialist", query.specialist}, {"mode", query.mode}};
    if (query.target_session_id) pairs.emplace_back("targetSessionId", *query.target_session_id);
    return pairs;
}

std::variant<SpecialistPrompt, std::string> decode_specialist_prompt(std::uint16_t status, std::string_view body) {
    const auto parsed = json::Document::parse(body);
    // One comparison for 200 to 299: 204 gives 4, 404 gives 204, and a status below 200 wraps
    // round to a large number, as 199 does to 65535.
    if (static_cast<std::uint16_t>(status - 200) < 100) {
        if (!parsed) return fmt::format("undecodable specialist prompt: {}", parsed.error().text());
        const json::DocNode* prompt = parsed->root().find("prompt");
        if (prompt == nullptr || !prompt->is_string()) return std::string("the specialist-prompt reply carried no 'prompt' text");
        return SpecialistPrompt{std::string(*prompt->as_string())};
    }
    // An error body need not be JSON. Without a non-empty "message" string the text is the bare
    // status, such as "HTTP 500".
    const json::DocNode* message = parsed ? parsed->root().find("message") : nullptr;
    if (message != nullptr && message->is_string() && !message->as_string()->empty())
        return fmt::format("HTTP {}: {}", status, *message->as_string());
    return fmt::format("HTTP {}", status);
}

std::string review_greeting(std::optional<std::string_view> name) {
    // Trimming only decides whether there is a name at all: "  " gets the general greeting, while
    // " Desk " is quoted with its spaces.
    if (name && !unicode::trim(*name).empty())
        return fmt::format(
            "Looking at “{}” — tell me what you'd like to change, or what it's doing that you didn't expect, and I'll "
            "look into it.",
            *name);
    return "Hi — tell me what you'd like to change about this agent, or what it's doing that you didn't expect, and "
           "I'll look into it.";
}

std::string agent_creator_failure(std::string_view error) {
    return fmt::format(
        "Could not load the Agent Creator's instructions from the server. The assistant has not started — check the "
        "server is reachable and the agentic-context skills are seeded, then try again. ({})",
        error);
}

}  // namespace velmar::velmar_hub
