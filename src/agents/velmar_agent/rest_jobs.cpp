// The machine's REST side: decoding replies by job kind, identity and grants, and the outcomes
// of the pane's REST requests.
#include <fmt/format.h>

#include "agents/velmar_agent/codecs.hpp"
#include "agents/velmar_agent/machine.hpp"
#include "base/log.hpp"
#include "net/protocol/records/grant_records.hpp"
#include "net/protocol/rest/paths.hpp"

namespace velmar::velmar_agent {
namespace {

constexpr std::string_view kRestJobsLog = "velmar_agent";

// Rebuilds the decoder's set as the std::set that GrantSets holds.
TextSet ordered(protocol::TextSet ids) { return TextSet(std::make_move_iterator(ids.begin()), std::make_move_iterator(ids.end())); }

// None is not the same as three empty sets: with none, apply_grants keeps the last readable
// filter, while an empty readable set replaces it.
std::optional<GrantSets> decode_grants_reply(const session::RestReply& reply) {
    const auto* text = std::get_if<session::RestReply::Reply>(&reply.value);
    // A failed or binary reply is not a Reply and gives null here. Status 204 goes on to the
    // decoder, 304 ends here.
    if (text == nullptr || text->status < 200 || text->status > 299) {
        log::warn(kRestJobsLog,
                  "[velmar-agent] the grants fetch failed ({}); nothing is deletable or operable and the list keeps "
                  "its last word until the next refetch",
                  debug_form(reply));
        return std::nullopt;
    }
    // The same body is read once per permission, and all three reads must succeed, since GrantSets
    // has no way to mark one set as unread.
    auto read = protocol::decode_session_grants(text->body, "READ", "SESSION");
    auto remove = protocol::decode_session_grants(text->body, "DELETE", "SESSION");
    auto write = protocol::decode_session_grants(text->body, "WRITE", "SESSION");
    const std::string* error = !read ? &read.error() : !remove ? &remove.error() : !write ? &write.error() : nullptr;
    if (error != nullptr) {
        log::warn(kRestJobsLog,
                  "[velmar-agent] undecodable grants ({}); nothing is deletable or operable and the list keeps its "
                  "last word until the next refetch",
                  *error);
        return std::nullopt;
    }
    return GrantSets{ordered(std::move(*read)), ordered(std::move(*remove)), ordered(std::move(*write))};
}

}  // namespace

// Reads no machine state, so it can run on the REST worker. Each kind fills the alternative that
// on_rest_decoded later takes out with std::get, which throws on a mismatch, so the two switches
// must change together.
DecodedReply decode_rest_reply(RestJobKind kind, agent::JobId job, const session::RestReply& reply) {
    DecodedReply decoded{kind, job, {}};
    switch (kind) {
        case RestJobKind::kIdentity: decoded.result = read_identity_reply(reply); break;
        case RestJobKind::kGrants: decoded.result = decode_grants_reply(reply); break;
        case RestJobKind::kSetPaused: {
            auto body = check_reply(reply);
            agent::AgentResult<agent::Success> result = agent::Success{};
            if (auto* failure = std::get_if<agent::AgentFailure>(&body)) result = std::move(*failure);
            decoded.result = std::move(result);
            break;
        }
        case RestJobKind::kDeploy: decoded.result = read_deploy_reply(reply); break;
        case RestJobKind::kMemory: decoded.result = read_memory_reply(reply); break;
        case RestJobKind::kPayload: decoded.result = read_payload_reply(reply); break;
    }
    return decoded;
}

// The step holds copies of the kind and job id, not a pointer to the map entry, because it runs on
// another thread without the main lock. The job must still be registered when this is called; the
// step itself does not remove it.
std::optional<session::FinishStep> AgentMachine::decoder_for(std::uint64_t number) const {
    const auto job = rest_jobs_.find(number);
    if (job == rest_jobs_.end()) return std::nullopt;
    return session::FinishStep([kind = job->second.kind, id = job->second.job](session::RestReply reply) {
        return session::Payload::of(decode_rest_reply(kind, id, reply));
    });
}

// Serves replies that carry no payload decoded on the worker, and the failures that run_pump makes
// up after an exception.
void AgentMachine::on_rest_reply(std::uint64_t number, const session::RestReply& reply) {
    const auto job = rest_jobs_.find(number);
    if (job == rest_jobs_.end()) {
        log::warn(kRestJobsLog, "[velmar-agent] rest reply for an unknown job #{}; dropped", number);
        return;
    }
    on_rest_decoded(number, decode_rest_reply(job->second.kind, job->second.job, reply));
}

void AgentMachine::on_rest_decoded(std::uint64_t number, DecodedReply decoded) {
    const auto found = rest_jobs_.find(number);
    if (found == rest_jobs_.end()) {
        log::warn(kRestJobsLog, "[velmar-agent] reply for an unknown job #{}; dropped", number);
        return;
    }
    // Leaving the map before the result is applied means a second reply with this number is
    // dropped as unknown and cannot give a second outcome. The local copy keeps the session id and
    // wanted state for the pause case.
    const RestJob taken = std::move(found->second);
    rest_jobs_.erase(found);
    using Outcome = agent::AgentOutcome;
    switch (decoded.kind) {
        case RestJobKind::kIdentity: {
            const auto id = std::get<std::optional<std::int64_t>>(decoded.result);
            if (!id) {
                log::warn(kRestJobsLog,
                          "[velmar-agent] the identity reply named no user id; nothing is deletable this session (the "
                          "list stays as it was)");
                apply_grants(std::nullopt);
                return;
            }
            // The first id counts as a change too, since an empty optional differs from every
            // value.
            if (identity_ != id) {
                identity_ = id;
                list_dirty_ = true;
            }
            // Fetches even when the id is unchanged, because the grants may have changed. Job id 0
            // is enough here: the grants reply publishes no outcome.
            start_rest(RestJobKind::kGrants, 0, session::RestRequest{.path = protocol::user_grants_path(*id)});
            return;
        }
        case RestJobKind::kGrants:
            apply_grants(std::move(std::get<std::optional<GrantSets>>(decoded.result)));
            return;
        case RestJobKind::kSetPaused: {
            const auto& result = std::get<agent::AgentResult<agent::Success>>(decoded.result);
            const auto* failure = std::get_if<agent::AgentFailure>(&result);
            if (failure && std::holds_alternative<agent::AgentFailure::Unreachable>(failure->value)) {
                // The request may have reached the server: the session's state will say.
                log::warn(kRestJobsLog, "[velmar-agent] {} of {}: the reply was lost; waiting for the session's state",
                          taken.paused ? "pause" : "resume", taken.session_id);
                // With now_ at 50,000 the deadline is 60,000. No outcome is published yet, so the
                // caller's job stays open, and this entry keeps in_flight true after the REST job
                // is gone.
                lost_pauses_.push_back({decoded.job, taken.session_id, taken.paused, now_ + kLostPauseWaitMs});
                return;
            }
            pending_outcomes_.push_back(
                {Outcome::Done{decoded.job, std::move(std::get<agent::AgentResult<agent::Success>>(decoded.result))}});
            return;
        }
        case RestJobKind::kDeploy: {
            auto result = std::move(std::get<agent::AgentResult<std::string>>(decoded.result));
            // The new session's grants are only known after a fresh fetch.
            if (std::holds_alternative<std::string>(result)) identity_wanted_ = true;
            pending_outcomes_.push_back({Outcome::Deployed{decoded.job, std::move(result)}});
            return;
        }
        case RestJobKind::kMemory:
            pending_outcomes_.push_back(
                {Outcome::Memory{decoded.job, std::move(std::get<agent::AgentResult<json::Value>>(decoded.result))}});
            return;
        // Shares its variant alternative with a deploy, so only the kind tells content from a
        // session id.
        case RestJobKind::kPayload:
            pending_outcomes_.push_back(
                {Outcome::Payload{decoded.job, std::move(std::get<agent::AgentResult<std::string>>(decoded.result))}});
            return;
    }
}

// With no grants, deletable_ and operable_ become empty while readable_ keeps its value, even when
// that is none and filters nothing.
void AgentMachine::apply_grants(std::optional<GrantSets> grants) {
    std::optional<TextSet> readable = readable_;
    TextSet deletable, operable;
    if (grants) {
        readable = std::move(grants->readable);
        deletable = std::move(grants->deletable);
        operable = std::move(grants->operable);
    }
    // Without this check every refetch with the same answer would mark the list as changed.
    if (readable == readable_ && deletable == deletable_ && operable == operable_) return;
    readable_ = std::move(readable);
    deletable_ = std::move(deletable);
    operable_ = std::move(operable);
    list_dirty_ = true;
}

}  // namespace velmar::velmar_agent
