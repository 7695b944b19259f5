#pragma once
// The two built-in assistants the hub runs as interactive agent sessions, and the context a
// launch seeds them with: either text the launch carries, or a specialist prompt fetched over
// REST first.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace velmar::velmar_hub {

enum class AssistantRole : std::uint8_t { kOrchestrator = 0, kAgentCreator = 1 };

// "Orchestrator" or "AgentCreator", as logs name the role.
std::string_view role_name(AssistantRole role) noexcept;

struct AssistantProfile {
    std::string_view asset_path;   // the SESSION_CONFIGURATION asset a launch looks up
    std::string_view prompt_path;  // the PROMPT asset whose committed version is attached
    std::vector<std::pair<std::string_view, std::string_view>> parameters;
    std::string_view greeting;
    std::string_view display_name;
    std::optional<std::string_view> role;
    std::optional<std::string_view> id;

    friend bool operator==(const AssistantProfile&, const AssistantProfile&) = default;
};

const AssistantProfile& hub_agent_profile();
const AssistantProfile& agent_creator_profile();

struct SpecialistQuery {
    std::string specialist;
    std::string mode;
    std::optional<std::string> target_session_id;

    friend bool operator==(const SpecialistQuery&, const SpecialistQuery&) = default;
};

// Where a launch's context comes from.
struct LaunchContext {
    struct Specialist {
        SpecialistQuery query;
        friend bool operator==(const Specialist&, const Specialist&) = default;
    };
    struct Own {
        std::string text;
        friend bool operator==(const Own&, const Own&) = default;
    };
    std::variant<Specialist, Own> value;

    static LaunchContext specialist(std::string_view specialist, std::string_view mode,
                                    std::optional<std::string_view> target_session_id);
    static LaunchContext own(std::string_view text);
    friend bool operator==(const LaunchContext&, const LaunchContext&) = default;
};

struct SpecialistPrompt {
    std::string text;  // may be empty
};

// GET "/api/specialist-prompt" with these query pairs, "targetSessionId" only when given.
std::string_view specialist_prompt_path() noexcept;
std::vector<std::pair<std::string, std::string>> specialist_prompt_query(const SpecialistQuery& query);

// The prompt, or the error text that fails a launch waiting for it.
std::variant<SpecialistPrompt, std::string> decode_specialist_prompt(std::uint16_t status, std::string_view body);

// The agent creator's first words in a review, naming the reviewed agent when there is one.
std::string review_greeting(std::optional<std::string_view> name);

// What a review launch shows when the agent creator's instructions could not be fetched.
std::string agent_creator_failure(std::string_view error);

}  // namespace velmar::velmar_hub
