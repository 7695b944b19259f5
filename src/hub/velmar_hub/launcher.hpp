#pragma once
// Takes one assistant launch from "open" to a linked interactive session and then guards the
// link: fetches the context when it must be fetched, resolves the session configuration, asks
// for the session, links its channels, notices when the server ends it, and lets the user answer
// its questions one at a time. It never touches the network: everything it wants done waits in
// its queues (effects, fetch requests, notes) for the live client to carry out. Frame thread.
//
//   launcher.open(LaunchContext::own(""), std::nullopt);
//   for (FetchRequest& fetch : launcher.take_fetches()) perform(fetch);
//   launcher.on_asset_listing(assets, now);
//   for (LauncherEffect& effect : launcher.take_effects()) carry_out(effect);
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "hub/velmar_hub/assistants.hpp"
#include "net/protocol/commands/service_command.hpp"
#include "net/protocol/records/asset_records.hpp"

namespace velmar::velmar_hub {

struct LauncherState {
    struct Linked {
        std::optional<std::int64_t> question;  // expiry of the linked session's standing question
        std::string session;
        std::string input_channel;
        std::string output_channel;
        bool seen = false;  // the server has listed the session at least once
        friend bool operator==(const Linked&, const Linked&) = default;
    };
    struct Idle {
        friend bool operator==(const Idle&, const Idle&) = default;
    };
    struct Resolving {
        LaunchContext context;
        friend bool operator==(const Resolving&, const Resolving&) = default;
    };
    struct Requested {
        bool sent = false;
        std::uint64_t job = 0;  // valid once sent
        std::string label;
        friend bool operator==(const Requested&, const Requested&) = default;
    };
    struct Failed {
        std::string text;
        friend bool operator==(const Failed&, const Failed&) = default;
    };
    struct Ended {
        std::string text = "the server ended this session";
        friend bool operator==(const Ended&, const Ended&) = default;
    };
    std::variant<Linked, Idle, Resolving, Requested, Failed, Ended> value = Idle{};

    template <class S>
    bool is() const noexcept {
        return std::holds_alternative<S>(value);
    }
    friend bool operator==(const LauncherState&, const LauncherState&) = default;
};

struct LauncherEffect {
    struct SubmitCommand {
        protocol::ServiceCommand command;
    };
    struct SendAnswer {
        protocol::OutboundFrame message;
    };
    struct FollowChannel {
        std::string channel;
    };
    struct SessionLinked {
        std::string session;
        std::string input_channel;
        std::string greeting;
    };
    struct AnswerPosted {
        std::string session;
    };
    std::variant<SubmitCommand, SendAnswer, FollowChannel, SessionLinked, AnswerPosted> value;
};

struct FetchRequest {
    struct AssetListing {
        friend bool operator==(const AssetListing&, const AssetListing&) = default;
    };
    struct Specialist {
        SpecialistQuery query;
        friend bool operator==(const Specialist&, const Specialist&) = default;
    };
    std::variant<AssetListing, Specialist> value;
    friend bool operator==(const FetchRequest&, const FetchRequest&) = default;
};

class AssistantLauncher {
public:
    AssistantLauncher(std::string user_id, AssistantProfile profile)
        : user_id_(std::move(user_id)), profile_(std::move(profile)) {}

    void open(LaunchContext context, std::optional<std::string> greeting);
    void reset();
    void on_specialist_prompt(std::string prompt);
    void on_specialist_prompt_failed(std::string_view error);
    void on_asset_listing(const std::vector<protocol::CapabilityAsset>& assets, std::int64_t now);
    void fail_configuration(std::string_view error);
    void on_session_reply(const protocol::ReplyOutcome& outcome, std::uint64_t job);
    void on_live_sessions(const std::vector<std::string>& sessions);
    void answer(std::string_view question, std::optional<std::string_view> choice, std::optional<std::string_view> reason);
    void on_answer_outcome(bool handed);
    void push_effect(LauncherEffect effect) { effects_.push_back(std::move(effect)); }

    // The live client marks the command sent with the job number it was submitted under.
    void mark_sent(std::uint64_t job);
    void set_question(std::optional<std::int64_t> expiry);

    const LauncherState& state() const noexcept { return state_; }
    const AssistantProfile& profile() const noexcept { return profile_; }
    bool answer_in_flight() const noexcept { return answer_in_flight_.has_value(); }
    std::optional<bool> take_last_answer_outcome() { return std::exchange(last_answer_outcome_, std::nullopt); }
    std::vector<LauncherEffect> take_effects() { return std::exchange(effects_, {}); }
    std::vector<FetchRequest> take_fetches() { return std::exchange(fetches_, {}); }
    std::vector<std::string> take_notes() { return std::exchange(notes_, {}); }

private:
    void fail(std::string text) { state_.value = LauncherState::Failed{std::move(text)}; }
    void note(std::string text) { notes_.push_back(std::move(text)); }

    LauncherState state_;
    std::string user_id_;
    std::vector<LauncherEffect> effects_;
    std::vector<FetchRequest> fetches_;
    std::vector<std::string> notes_;
    std::optional<std::string> greeting_override_;
    std::optional<std::string> answer_in_flight_;  // the linked session the answer is for
    AssistantProfile profile_;
    std::optional<bool> last_answer_outcome_;
};

}  // namespace velmar::velmar_hub
