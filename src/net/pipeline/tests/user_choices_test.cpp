/*
 * Tests two separate parts: turning user-choice frames into store writes, and choosing the
 * configuration and prompt versions for a session launch. For the first, user_choice_ingest
 * returns writes that take effect once apply_store_writes runs them, and a request is followed
 * from frame to row to removal. For the second, capability builds small asset lists, and
 * session_configuration_by_name returns either launch parameters, perhaps with a warning, or an
 * error.
 */
#include "net/pipeline/user_choices.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmar::pipeline {
namespace {

// Reduces an ingest result to the text of its single diagnostic. Other shapes give a fixed phrase
// instead of a crash, so the caller's comparison fails with a readable message.
std::string diagnostic_of(std::string_view type, std::string_view text) {
    auto writes = user_choice_ingest(type, text);
    if (!writes || writes->size() != 1) return "not one write";
    auto* diag = std::get_if<event_store::Diagnostic>(&writes->front());
    return diag ? diag->text : "no diagnostic";
}

TEST(UserChoiceIngest, RefusalsAreOneDiagnostic) {
    // A null, empty or missing sessionId is treated alike, and the correlation id still appears in
    // the message.
    for (std::string_view text : {R"({"correlationId":"q1","sessionId":null})",
                                  R"({"correlationId":"q1","sessionId":""})", R"({"correlationId":"q1"})"})
        EXPECT_EQ(diagnostic_of("UserChoiceRequest", text),
                  "UserChoiceRequest q1 without a sessionId; dropped (the server call will time out)")
            << text;
    EXPECT_TRUE(diagnostic_of("UserChoiceRequest", R"({"sessionId":"s","choices":["Yes"]})")
                    .starts_with("undecodable UserChoiceRequest: "));
    EXPECT_EQ(diagnostic_of("velmar:UserChoiceAnswered", "{}"),
              "velmar:UserChoiceAnswered without a sessionId; dropped");
    EXPECT_TRUE(diagnostic_of("velmar:UserChoiceAnswered", "[").starts_with("undecodable velmar:UserChoiceAnswered: "));
    // No value means the type does not belong to this reader, which differs from a frame it took
    // and refused. Names match by exact case.
    EXPECT_FALSE(user_choice_ingest("userChoiceRequest", "{}").has_value());
    EXPECT_FALSE(user_choice_ingest("EventNotificationDTO", "{}").has_value());
}

TEST(UserChoiceIngest, RequestAndAnswerRoundTripThroughTheStore) {
    event_store::EventStore store;
    auto put = user_choice_ingest(
        "UserChoiceRequest",
        R"({"correlationId":"q1","expirationEpochMillis":99,"sessionId":"s1","choiceDescription":"Go?","choices":{"a":"Yes","b":2}})");
    ASSERT_TRUE(put.has_value());
    // The last argument becomes the row's received_at, apart from the frame's own expiration of
    // 99.
    event_store::apply_store_writes(store, std::move(*put), 50);
    const event_store::UserChoiceRow* row = store.user_choice.find("s1");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->correlation_id, "q1");
    EXPECT_EQ(row->expiration, 99);
    EXPECT_EQ(row->received_at, 50u);
    // Choices keep the order of the frame, and the number 2 is stored as text.
    EXPECT_EQ(row->choices.entries, (std::vector<std::pair<std::string, std::string>>{{"a", "Yes"}, {"b", "2"}}));

    // The answer frame is built from the session id alone, the key of the row, and reading it back
    // through the same ingest removes that row.
    const auto [type, text] = user_choice_answered_frame("s1");
    EXPECT_EQ(type, "velmar:UserChoiceAnswered");
    EXPECT_EQ(text, R"({"sessionId":"s1"})");
    auto gone = user_choice_ingest(type, text);
    ASSERT_TRUE(gone.has_value());
    event_store::apply_store_writes(store, std::move(*gone), 51);
    EXPECT_TRUE(store.user_choice.empty());
}

// Builds an asset whose versions are numbered from 1 in the order given; the list holds their row
// ids. {5, 6} thus means version 1 with id 5 and version 2 with id 6.
protocol::CapabilityAsset capability(std::string type, std::string name, std::vector<std::int64_t> version_ids) {
    protocol::CapabilityAsset asset;
    asset.type = std::move(type);
    asset.name = std::move(name);
    std::uint32_t number = 1;
    for (std::int64_t id : version_ids) asset.versions.push_back({number++, id, 0, 0, ""});
    return asset;
}

TEST(SessionConfiguration, FindsConfigurationAndPrompt) {
    // The key "k" appears twice on purpose, to show which value wins.
    LaunchTemplate launch{"cfg", "prm", {{"k", "1"}, {"z", "x"}, {"k", "2"}}, "profile-a", "q"};
    const std::vector<protocol::CapabilityAsset> assets = {
        capability("SESSION_CONFIGURATION", "other", {1}),
        capability("SESSION_CONFIGURATION", "cfg", {5, 6}),
        capability("PROMPT", "prm", {-7}),
    };
    auto result = session_configuration_by_name(launch, assets, "Analyst", "be brief", 3);
    ASSERT_TRUE(std::holds_alternative<LaunchParams>(result));
    const auto& [params, warning] = std::get<LaunchParams>(result);
    // The name joins label, the template's "q" and the number with "#". Without that middle part
    // it is shorter, as in "L#-2" below.
    EXPECT_EQ(params.name, "Analyst#q#3");
    EXPECT_EQ(params.additional_prompt, "be brief");
    EXPECT_EQ(params.tools_requiring_user_approval, std::vector<std::string>{"commitAssetVersion"});
    EXPECT_EQ(params.profile_id, "profile-a");
    // The latest version is used: 6, not 5. The asset named "other" is passed over.
    EXPECT_EQ(params.session_configuration_version_id, 6);
    // The later "k" wins, and the prompt's id is added as text. An id of -7 is accepted, so being
    // negative does not make a version uncommitted; 0 does.
    EXPECT_EQ(params.parameters,
              (std::map<std::string, std::string>{{"k", "2"}, {"promptVersionId", "-7"}, {"z", "x"}}));
    EXPECT_FALSE(warning.has_value());
}

TEST(SessionConfiguration, ErrorsAndWarning) {
    LaunchTemplate launch{"cfg", "prm", {}, std::nullopt, std::nullopt};
    // The first configuration of the name decides, even when a later one has a version.
    auto error = session_configuration_by_name(
        launch, {capability("SESSION_CONFIGURATION", "cfg", {0}), capability("SESSION_CONFIGURATION", "cfg", {4})}, "L",
        "", 1);
    ASSERT_TRUE(std::holds_alternative<LaunchError>(error));
    EXPECT_EQ(std::get<LaunchError>(error).text, "'cfg' has no committed version with a row id");
    // The names on offer are listed as they stand, duplicates included.
    EXPECT_EQ(std::get<LaunchError>(error).available, (std::vector<std::string>{"cfg", "cfg"}));

    // Type and name must both match: a PROMPT called "cfg" does not stand in for the
    // configuration.
    auto missing = session_configuration_by_name(launch, {capability("PROMPT", "cfg", {1})}, "L", "", 1);
    EXPECT_EQ(std::get<LaunchError>(missing).text, "no SESSION_CONFIGURATION named 'cfg'");

    // A prompt whose latest version has id 0 warns, even with an older committed version.
    auto warned = session_configuration_by_name(
        launch, {capability("SESSION_CONFIGURATION", "cfg", {4}), capability("PROMPT", "prm", {3, 0})}, "L", "", -2);
    // A missing prompt version does not stop the launch, unlike a missing configuration version,
    // which is an error.
    ASSERT_TRUE(std::holds_alternative<LaunchParams>(warned));
    EXPECT_EQ(std::get<LaunchParams>(warned).params.name, "L#-2");
    EXPECT_EQ(std::get<LaunchParams>(warned).warning,
              "no PROMPT named 'prm' with a committed version -- launching without 'promptVersionId'");
    // The parameter is left out entirely rather than sent as "0".
    EXPECT_FALSE(std::get<LaunchParams>(warned).params.parameters.contains("promptVersionId"));
}

}  // namespace
}  // namespace velmar::pipeline
