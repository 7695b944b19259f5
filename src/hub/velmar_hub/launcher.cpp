/*
 * Moves one assistant launch through its states as calls come in and queues what must happen
 * outside. open leads to an asset-listing fetch, directly or once a specialist prompt has landed;
 * the listing becomes a session request, and an accepted reply becomes a link. Handlers check the
 * state first, so a result that comes at the wrong moment changes nothing. The owner must drain
 * the queues and report back through mark_sent and on_answer_outcome, or replies go unmatched and
 * further answers are refused.
 */
#include "hub/velmar_hub/launcher.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "base/json/value.hpp"
#include "net/pipeline/user_choices.hpp"
#include "net/protocol/commands/socket_commands.hpp"

namespace velmar::velmar_hub {
namespace {

// ["a", "b"]: the names as escaped, quoted strings.
std::string name_listing(const std::vector<std::string>& names) {
    std::string out = "[";
    for (std::size_t at = 0; at < names.size(); ++at) {
        if (at > 0) out += ", ";
        json::write_string(names[at], out);
    }
    return out + "]";
}

}  // namespace

// Idle, Failed and Ended accept a launch, so a failed one can be tried again without reset. The
// three states refused below keep the running launch and only queue a note.
void AssistantLauncher::open(LaunchContext context, std::optional<std::string> greeting) {
    if (state_.is<LauncherState::Linked>() || state_.is<LauncherState::Resolving>() ||
        state_.is<LauncherState::Requested>()) {
        note("open ignored: a session is already open (use renew)");
        return;
    }
    // Set on every accepted open, so nullopt also clears the override of an earlier launch.
    greeting_override_ = std::move(greeting);
    if (const auto* specialist = std::get_if<LaunchContext::Specialist>(&context.value))
        fetches_.push_back(FetchRequest{FetchRequest::Specialist{specialist->query}});
    else
        fetches_.push_back(FetchRequest{FetchRequest::AssetListing{}});
    state_.value = LauncherState::Resolving{std::move(context)};
}

// Effects and fetches of the old launch go, so they cannot be carried out for the next one; queued
// notes stay. With answer_in_flight_ cleared, an outcome that comes later makes on_answer_outcome
// return at once.
void AssistantLauncher::reset() {
    state_.value = LauncherState::Idle{};
    effects_.clear();
    fetches_.clear();
    answer_in_flight_.reset();
    greeting_override_.reset();
}

// While Resolving, the kind of context tells which result is awaited: Specialist means the prompt,
// Own means the asset listing. Storing the prompt as Own ends the first wait, so a second prompt
// is ignored. An empty prompt is accepted too.
void AssistantLauncher::on_specialist_prompt(std::string prompt) {
    auto* resolving = std::get_if<LauncherState::Resolving>(&state_.value);
    if (resolving == nullptr) return note("specialist prompt ignored: no launch is resolving");
    if (std::holds_alternative<LaunchContext::Own>(resolving->context.value))
        return note("specialist prompt ignored: this launch carries its own context");
    resolving->context = LaunchContext{LaunchContext::Own{std::move(prompt)}};
    fetches_.push_back(FetchRequest{FetchRequest::AssetListing{}});
}

void AssistantLauncher::on_specialist_prompt_failed(std::string_view error) {
    const auto* resolving = std::get_if<LauncherState::Resolving>(&state_.value);
    if (resolving == nullptr) return note("specialist-prompt failure ignored: no launch is resolving");
    if (std::holds_alternative<LaunchContext::Own>(resolving->context.value))
        return note("specialist-prompt failure ignored: this launch carries its own context");
    fail(agent_creator_failure(error));
}

void AssistantLauncher::on_asset_listing(const std::vector<protocol::CapabilityAsset>& assets, std::int64_t now) {
    const auto* resolving = std::get_if<LauncherState::Resolving>(&state_.value);
    if (resolving == nullptr) return note("asset listing ignored: no launch is resolving");
    const auto* own = std::get_if<LaunchContext::Own>(&resolving->context.value);
    if (own == nullptr) return note("asset listing ignored: the specialist prompt has not landed yet");

    pipeline::LaunchTemplate launch{std::string(profile_.asset_path), std::string(profile_.prompt_path), {}, std::nullopt,
                                    std::nullopt};
    for (const auto& [name, value] : profile_.parameters) launch.parameters.emplace_back(name, value);
    if (profile_.role) launch.profile = std::string(*profile_.role);
    if (profile_.id) launch.qualifier = std::string(*profile_.id);
    auto result = pipeline::session_configuration_by_name(launch, assets, user_id_, own->text, now);
    if (auto* error = std::get_if<pipeline::LaunchError>(&result))
        return fail(fmt::format("{}; available: {}", error->text, name_listing(error->available)));
    auto& params = std::get<pipeline::LaunchParams>(result);
    if (params.warning) note(*params.warning);
    // Starts with sent false: on_session_reply ignores replies until mark_sent has recorded the
    // job number the command went out under.
    state_.value = LauncherState::Requested{false, 0, params.params.name};
    effects_.push_back(LauncherEffect{LauncherEffect::SubmitCommand{protocol::new_interactive_session(params.params)}});
}

// Counts only during the wait for the listing; at other times the error is dropped without a note.
void AssistantLauncher::fail_configuration(std::string_view error) {
    const auto* resolving = std::get_if<LauncherState::Resolving>(&state_.value);
    if (resolving == nullptr || !std::holds_alternative<LaunchContext::Own>(resolving->context.value)) return;
    fail(fmt::format("could not load the session configuration: {}", error));
}

void AssistantLauncher::mark_sent(std::uint64_t job) {
    if (auto* requested = std::get_if<LauncherState::Requested>(&state_.value)) {
        requested->sent = true;
        requested->job = job;
    }
}

void AssistantLauncher::set_question(std::optional<std::int64_t> expiry) {
    if (auto* linked = std::get_if<LauncherState::Linked>(&state_.value)) linked->question = expiry;
}

// After mark_sent(7), a reply for job 6 is left alone, so the answer to an earlier request can
// neither fail nor link this launch.
void AssistantLauncher::on_session_reply(const protocol::ReplyOutcome& outcome, std::uint64_t job) {
    const auto* requested = std::get_if<LauncherState::Requested>(&state_.value);
    if (requested == nullptr || !requested->sent || requested->job != job) return;
    if (std::holds_alternative<protocol::TimedOut>(outcome))
        return fail("the server did not answer the session request in time");
    if (std::holds_alternative<protocol::Unavailable>(outcome))
        return fail("not connected -- the session request was not sent");
    auto reply = protocol::parse_new_session_reply(outcome);
    if (!reply) return fail("undecodable session reply");
    if (!reply->accepted) return fail(reply->text.empty() ? "the server rejected the session" : reply->text);
    // Both ids are dereferenced below, so an accepted reply that lacks either one has to fail
    // here.
    if (!reply->input_channel_id || !reply->output_channel_id) return fail("session accepted without its channel pair");
    // An override that is present but empty still wins over the profile's greeting.
    const std::string greeting = greeting_override_ ? *greeting_override_ : std::string(profile_.greeting);
    // Effects run in queue order, so both channels are followed before SessionLinked sets the
    // greeting. They copy the reply's strings and so must be built before the moves into Linked.
    effects_.push_back(LauncherEffect{LauncherEffect::FollowChannel{*reply->input_channel_id}});
    effects_.push_back(LauncherEffect{LauncherEffect::FollowChannel{*reply->output_channel_id}});
    effects_.push_back(LauncherEffect{LauncherEffect::SessionLinked{reply->session_id, *reply->input_channel_id, greeting}});
    state_.value = LauncherState::Linked{std::nullopt, std::move(reply->session_id), std::move(*reply->input_channel_id),
                                         std::move(*reply->output_channel_id), false};
}

// A new session may be missing from the first listings, so absence ends the link only after the
// session has been seen. For session s, the listings [a], [a, s], [a] leave it linked, mark it
// seen, then end it.
void AssistantLauncher::on_live_sessions(const std::vector<std::string>& sessions) {
    auto* linked = std::get_if<LauncherState::Linked>(&state_.value);
    if (linked == nullptr) return;
    if (std::find(sessions.begin(), sessions.end(), linked->session) != sessions.end())
        linked->seen = true;
    else if (linked->seen)
        state_.value = LauncherState::Ended{};
}

void AssistantLauncher::answer(std::string_view question, std::optional<std::string_view> choice,
                               std::optional<std::string_view> reason) {
    const auto* linked = std::get_if<LauncherState::Linked>(&state_.value);
    if (linked == nullptr) return note("answer ignored: no session is linked");
    if (answer_in_flight_) return note("answer ignored: a previous answer is still posting");
    // Keeping the session's name here lets AnswerPosted carry it even if the link has ended before
    // the outcome arrives.
    answer_in_flight_ = linked->session;
    effects_.push_back(LauncherEffect{LauncherEffect::SendAnswer{protocol::answer_user_choice(question, choice, reason)}});
}

// The in-flight mark is cleared whichever way it went, so a refused answer can be given again.
void AssistantLauncher::on_answer_outcome(bool handed) {
    std::optional<std::string> session = std::exchange(answer_in_flight_, std::nullopt);
    if (!session) return;
    last_answer_outcome_ = handed;
    if (handed)
        effects_.push_back(LauncherEffect{LauncherEffect::AnswerPosted{std::move(*session)}});
    else
        note("answer not sent: not connected -- the question stands");
}

}  // namespace velmar::velmar_hub
