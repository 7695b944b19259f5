/*
 * Turns the two kinds of user-choice frame into store writes and works out the parameters for
 * launching an interactive session. A body that cannot be used becomes a Diagnostic write instead
 * of an error, so the reason travels the same path as a real change. The launch lookup touches no
 * store: it searches the given asset rows for a configuration, which is required, and a prompt,
 * which is optional. Its result is a SessionParams that new_interactive_session can turn into a
 * command.
 */
#include "net/pipeline/user_choices.hpp"

#include "base/json/json.hpp"
#include "net/protocol/records/user_choice.hpp"

namespace velmar::pipeline {
namespace {

// Pushes the write by move, since a braced vector initialiser would copy it out of its const list.
// The by-value parameter lets callers pass a Diagnostic, a put or a removal directly.
std::vector<event_store::StoreWrite> one_write(event_store::StoreWrite write) {
    std::vector<event_store::StoreWrite> writes;
    writes.push_back(std::move(write));
    return writes;
}

// The removal is keyed by session id alone, so an empty one names no row and ends as a diagnostic.
std::vector<event_store::StoreWrite> answered(std::string_view text) {
    auto wire = protocol::decode_user_choice_answered(text);
    if (!wire) return one_write(event_store::Diagnostic{"undecodable velmar:UserChoiceAnswered: " + wire.error().text()});
    if (wire->session_id.empty())
        return one_write(event_store::Diagnostic{"velmar:UserChoiceAnswered without a sessionId; dropped"});
    return one_write(event_store::UserChoiceGone{std::move(wire->session_id)});
}

std::vector<event_store::StoreWrite> request(std::string_view text) {
    auto wire = protocol::decode_user_choice_request(text);
    if (!wire) return one_write(event_store::Diagnostic{"undecodable UserChoiceRequest: " + wire.error().text()});
    // Absent and empty ids are treated alike. The presence test must come first, because the
    // second operand dereferences the optional.
    if (!wire->session_id || wire->session_id->empty())
        return one_write(event_store::Diagnostic{"UserChoiceRequest " + wire->correlation_id +
                                      " without a sessionId; dropped (the server call will time out)"});
    // Moves the wire record apart field by field. The session id is left out of the row and moved
    // separately below, as the key of the put.
    event_store::UserChoiceRow row{
        .correlation_id = std::move(wire->correlation_id),
        .choice_description = std::move(wire->choice_description),
        .choices = std::move(wire->choices),
        .tool_call = std::move(wire->mcp_call),
        .payload = std::move(wire->payload),
        .expiration = wire->expiration_epoch_millis,
    };
    return one_write(event_store::UserChoicePut{std::move(*wire->session_id), std::move(row)});
}

// The id of the last (latest) version, or none when there is no committed one.
std::optional<std::int64_t> latest_version_id(const protocol::CapabilityAsset& asset) {
    // Only the last version is examined, and id 0 counts as not committed: ids 12, 0 give none,
    // not 12. The empty test must precede back(), which is undefined on an empty vector.
    if (asset.versions.empty() || asset.versions.back().id == 0) return std::nullopt;
    return asset.versions.back().id;
}

}  // namespace

std::optional<std::vector<event_store::StoreWrite>> user_choice_ingest(std::string_view type_name, std::string_view text) {
    if (type_name == protocol::kUserChoiceAnsweredType) return answered(text);
    if (type_name == protocol::kUserChoiceRequestType) return request(text);
    return std::nullopt;
}

std::pair<std::string, std::string> user_choice_answered_frame(std::string_view session_id) {
    std::string text = R"({"sessionId":)";
    // The id goes through the JSON string writer, which adds the quotes, so s1 yields
    // {"sessionId":"s1"}.
    json::write_string(session_id, text);
    text += '}';
    return {std::string(protocol::kUserChoiceAnsweredType), std::move(text)};
}

std::variant<LaunchParams, LaunchError> session_configuration_by_name(
    const LaunchTemplate& launch, const std::vector<protocol::CapabilityAsset>& assets, std::string_view label,
    std::string_view additional_prompt, std::int64_t number) {
    const protocol::CapabilityAsset* configuration = nullptr;
    std::vector<std::string> available;
    for (const protocol::CapabilityAsset& asset : assets) {
        if (asset.type != "SESSION_CONFIGURATION") continue;
        available.push_back(asset.name);
        // The first row of that name wins, but the loop runs on because an error must list all
        // configuration names. The pointer refers into the caller's vector and is not kept after
        // the call.
        if (configuration == nullptr && asset.name == launch.configuration_name) configuration = &asset;
    }
    if (configuration == nullptr)
        return LaunchError{"no SESSION_CONFIGURATION named '" + launch.configuration_name + "'", std::move(available)};
    const auto version_id = latest_version_id(*configuration);
    if (!version_id)
        return LaunchError{"'" + launch.configuration_name + "' has no committed version with a row id",
                           std::move(available)};

    LaunchParams out;
    protocol::SessionParams& params = out.params;
    // With label hub, qualifier eu and number 7 the name is "hub#eu#7"; without a qualifier it is
    // "hub#7". It later serves as the command's correlationId, so launches awaiting a reply
    // together need different names.
    params.name = std::string(label) + "#";
    if (launch.qualifier) params.name += *launch.qualifier + "#";
    params.name += std::to_string(number);
    params.additional_prompt = std::string(additional_prompt);
    params.tools_requiring_user_approval = {"commitAssetVersion"};
    params.profile_id = launch.profile;
    params.session_configuration_version_id = *version_id;
    // When the template repeats a key, its last value wins.
    for (const auto& [key, value] : launch.parameters) params.parameters[key] = value;
    params.not_interactive_linger_seconds = 0;

    // Only the first prompt of that name counts, even when a later one has a committed version.
    const protocol::CapabilityAsset* prompt = nullptr;
    for (const protocol::CapabilityAsset& asset : assets) {
        if (asset.type == "PROMPT" && asset.name == launch.prompt_name) {
            prompt = &asset;
            break;
        }
    }
    // A missing prompt and one without a committed version both end as none here, and so in the
    // same warning; the launch still goes ahead.
    const auto prompt_version = prompt == nullptr ? std::nullopt : latest_version_id(*prompt);
    if (prompt_version) {
        // Set after the template's parameters are copied, so a version found here replaces a
        // template entry with the same key.
        params.parameters["promptVersionId"] = std::to_string(*prompt_version);
    } else {
        out.warning = "no PROMPT named '" + launch.prompt_name +
                      "' with a committed version -- launching without 'promptVersionId'";
    }
    return out;
}

}  // namespace velmar::pipeline
