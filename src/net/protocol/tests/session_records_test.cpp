/*
 * Covers the path from an agent event to a flat SessionRecord. decode_agent_payload first reads
 * the whole nested wire record, then interprets the verb, and gathers the fields of sessionData
 * and its sessionBasicMetadata into one record beside the session id. Absent parts leave the
 * record's defaults in place, and errors carry the event name as a prefix. The later tests read
 * the nested wire records directly, without that prefix, to pin their defaults and the conversion
 * of parameters to text.
 */
#include "net/protocol/records/session_records.hpp"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "net/protocol/tests/tree.hpp"

namespace velmar::protocol {
namespace {

using testing::tree;
using testing::tree_error;

using Pairs = std::vector<std::pair<std::string, std::string>>;

TEST(SessionRecords, MinimalAgentEvent) {
    auto payload = decode_agent_payload(
        "Agent", tree(R"({"eventTypeId":"Agent","routingDetails":{"eventId":"e"},"agentSessionId":"s1","verb":"add"})"));
    ASSERT_TRUE(payload) << payload.error();
    EXPECT_EQ(payload->verb, Verb::kAdd);
    // Setting just the id and comparing whole records checks that the other compared fields are
    // still at their defaults.
    SessionRecord expected;
    expected.agent_session_id = "s1";
    EXPECT_EQ(payload->session, expected);
    // The comparison above would still pass if a default changed, since both sides would change
    // together. These two lines fix the actual values.
    EXPECT_EQ(payload->session.running_state, RunningState::kRunning);
    EXPECT_EQ(payload->session.session_type, SessionType::kUnknown);

    // sessionData null behaves as absent; an empty object gives data with nothing in it.
    for (const char* data : {"null", "{}"}) {
        // The verb is written "Remove" here, so the loop also shows that verbs match regardless of
        // case. In the finished record a null and an empty sessionData can no longer be told
        // apart.
        auto same = decode_agent_payload(
            "Agent", tree(std::string(R"({"agentSessionId":"s1","verb":"Remove","sessionData":)") + data + "}"));
        ASSERT_TRUE(same) << same.error();
        EXPECT_EQ(same->verb, Verb::kRemove);
        EXPECT_EQ(same->session, expected);
    }
}

TEST(SessionRecords, AgentErrorTexts) {
    // With both required fields absent, the message names agentSessionId, the first of them. An
    // empty array given for parameters is refused, although records such as SessionDataWire accept
    // one as their positional form, because parameters is a free map with no field order to read
    // by.
    const std::tuple<const char*, const char*> kCases[] = {
        {R"({"agentSessionId":"s1","verb":""})", "Agent: unknown verb ''"},
        {R"({"agentSessionId":"s1","verb":"pause"})", "Agent: unknown verb 'pause'"},
        {R"({"agentSessionId":"s1"})", "Agent: missing field `verb`"},
        {R"({})", "Agent: missing field `agentSessionId`"},
        {R"({"agentSessionId":"s1","verb":"add","sessionData":"x"})",
         "Agent: invalid type: string \"x\", expected struct SessionDataWire"},
        // the record is read before the verb is judged
        {R"({"agentSessionId":"s1","verb":"bogus","sessionData":{"createdAt":1.5}})", "Agent: invalid number"},
        {R"({"agentSessionId":"s1","verb":"add","sessionData":{"createdAt":"3"}})",
         "Agent: invalid type: string \"3\", expected i64"},
        {R"(["s1"])", "Agent: invalid length 1, expected struct SessionWire with 3 elements"},
        {R"(["s1","add",null,1])", "Agent: invalid length 4, expected fewer elements in array"},
        {R"({"agentSessionId":"s1","verb":"add","sessionData":{"sessionBasicMetadata":{"name":null}}})",
         "Agent: invalid type: null, expected a string"},
        {R"({"agentSessionId":"s1","verb":"add","sessionData":{"sessionBasicMetadata":{"inputSubscriptions":null}}})",
         "Agent: invalid type: null, expected a sequence"},
        {R"({"agentSessionId":"s1","verb":"add","sessionData":{"sessionBasicMetadata":{"parameters":[]}}})",
         "Agent: invalid type: sequence, expected an object of string values"},
        {R"({"agentSessionId":"s1","verb":"add","sessionData":{"sessionBasicMetadata":{"parameters":"p"}}})",
         "Agent: invalid type: string \"p\", expected an object of string values"},
        {R"({"agentSessionId":"s1","verb":"add","sessionData":{"sessionBasicMetadata":{"mcpToolConfig":{"allowedTools":[5]}}}})",
         "Agent: invalid type: integer `5`, expected a string"},
        {R"({"agentSessionId":"s1","verb":"add","sessionData":{"sessionBasicMetadata":{"sessionConfigurationVersionId":7.0}}})",
         "Agent: invalid number"},
    };
    for (auto [event, error] : kCases) {
        // The event text is attached to failures because the cases share the same assertions.
        SCOPED_TRACE(event);
        auto payload = decode_agent_payload("Agent", tree(event));
        // error() may be read only when there is no value, so this check comes first. If it fails
        // it ends the test, and the remaining cases do not run.
        ASSERT_FALSE(payload);
        EXPECT_EQ(payload.error(), error);
    }
}

TEST(SessionRecords, FullSessionRecord) {
    // Repeated keys appear at two depths: agentSessionId at the top and region inside parameters.
    // The latter keeps its first place but takes the later value, giving "US" ahead of limit.
    // Parameter values that are not text become compact JSON, so 5 turns into "5", null into
    // "null", and the nested object into one string.
    auto payload = decode_agent_payload("Agent", tree(R"({
        "agentSessionId": "s1", "verb": "ADD", "agentSessionId": "s2",
        "sessionData": {
          "sessionConfigurationAssetId": 11, "templateAssetId": 12, "templateUri": "t://x", "createdAt": -3,
          "userId": 42, "inputChannelId": "in", "outputChannelId": null, "runningState": "paused",
          "sessionBasicMetadata": {
            "sessionConfigurationVersionId": 7, "name": "Desk", "description": "d",
            "parameters": {"region": "EU", "limit": 5, "none": null, "deep": {"a": [1, 2]}, "region": "US"},
            "mcpToolConfig": {"allowedTools": [], "toolsRequiringUserApproval": ["x"]},
            "sessionType": "agentic", "additionalPrompt": "be brief", "interactivePrompt": "skipped",
            "inputSubscriptions": [{"channelId": "c1", "eventTypes": ["Input"], "filter": {"z": 1, "a": 2}}],
            "outputSubscriptions": [{}],
            "flowControl": 3, "sourceAgentName": "ag", "sourceAgentVersionId": 9
          }
        }})"));
    ASSERT_TRUE(payload) << payload.error();
    const SessionRecord& s = payload->session;
    EXPECT_EQ(s.agent_session_id, "s2");  // a key written twice arrives with its last value
    EXPECT_EQ(s.session_configuration_asset_id, 11);
    EXPECT_EQ(s.template_asset_id, 12);
    EXPECT_EQ(s.template_uri, "t://x");
    EXPECT_EQ(s.created_at, -3);
    EXPECT_EQ(s.user_id, 42);
    EXPECT_EQ(s.input_channel_id, "in");
    // The key is present with null, which leaves the optional unset instead of giving it empty
    // text.
    EXPECT_FALSE(s.output_channel_id);
    EXPECT_EQ(s.running_state, RunningState::kPaused);
    EXPECT_EQ(s.session_configuration_version_id, 7);
    EXPECT_EQ(s.name, "Desk");
    // One pair per distinct key, at its first place with its last value.
    EXPECT_EQ(s.parameters.entries,
              (Pairs{{"region", "US"}, {"limit", "5"}, {"none", "null"}, {"deep", R"({"a":[1,2]})"}}));
    // A list that was sent empty must stay distinct from no list at all. Here the optional holds
    // an empty vector, while a tool configuration without the key leaves it unset, as a later test
    // shows.
    ASSERT_TRUE(s.allowed_tools);
    EXPECT_TRUE(s.allowed_tools->empty());
    EXPECT_EQ(s.session_type, SessionType::kAgentic);
    EXPECT_EQ(s.additional_prompt, "be brief");
    ASSERT_EQ(s.input_subscriptions.size(), 1u);
    EXPECT_EQ(s.input_subscriptions[0].channel_id, "c1");
    EXPECT_EQ(s.input_subscriptions[0].event_types, std::vector<std::string>{"Input"});
    // The filter is kept as a JSON value with its keys in the order received, z before a. Sorting
    // them would change the text written back out.
    EXPECT_EQ(json::write(*s.input_subscriptions[0].filter), R"({"z":1,"a":2})");
    ASSERT_EQ(s.output_subscriptions.size(), 1u);
    // An empty object still counts as a subscription: it adds one element with default fields and
    // is not dropped.
    EXPECT_EQ(s.output_subscriptions[0], SubscriptionRecord{});
    // Flow control accepts any kind of JSON value, here a bare number, so it is compared through
    // its written text.
    EXPECT_EQ(json::write(*s.flow_control), "3");
    EXPECT_EQ(s.source_agent_name, "ag");
    EXPECT_EQ(s.source_agent_version_id, 9);
}

TEST(SessionRecords, MetadataDefaultsAndWords) {
    auto metadata = json::from_value<BasicMetadataWire>(tree("{}"));
    ASSERT_TRUE(metadata);
    EXPECT_TRUE(metadata->parameters.entries.empty());
    EXPECT_FALSE(metadata->mcp_tool_config);
    EXPECT_FALSE(metadata->flow_control);

    // A null flowControl leaves the optional unset; it does not hold a JSON null. Null parameters
    // give an empty list of pairs, the same as leaving the key out.
    auto nulls = json::from_value<BasicMetadataWire>(tree(R"({"parameters":null,"flowControl":null})"));
    ASSERT_TRUE(nulls);
    EXPECT_TRUE(nulls->parameters.entries.empty());
    EXPECT_FALSE(nulls->flow_control);

    // The tool configuration is present but lacks allowedTools, so the flattened optional stays
    // unset. The words "running" and "INTERACTIVE" differ in case, and both are recognised.
    auto no_tools = decode_agent_payload(
        "Agent", tree(R"({"agentSessionId":"s","verb":"add","sessionData":{"runningState":"running",
                         "sessionBasicMetadata":{"mcpToolConfig":{},"sessionType":"INTERACTIVE"}}})"));
    ASSERT_TRUE(no_tools);
    EXPECT_FALSE(no_tools->session.allowed_tools);
    EXPECT_EQ(no_tools->session.running_state, RunningState::kRunning);
    EXPECT_EQ(no_tools->session.session_type, SessionType::kInteractive);

    // Records other than SessionWire read from any shorter array.
    EXPECT_EQ(tree_error<SessionDataWire>("[]"), "ok");
    EXPECT_EQ(tree_error<BasicMetadataWire>(R"([1,{"x":1}])"), "ok");
    // SubscriptionWire has three fields, so the fourth element is refused. Being lenient about
    // short arrays does not extend to long ones.
    EXPECT_EQ(tree_error<SubscriptionWire>(R"(["c",["A"],null,1])"), "invalid length 4, expected fewer elements in array");
}

// The metadata's parameters: an object of string values read from one tree value; null gives no
// pairs, any other kind is refused.
TEST(SessionRecords, StringValueObjectFromTree) {
    // The parsed tree is a temporary that is gone by the time the result is used, so the pairs
    // have to own their text.
    const auto read = [](std::string_view text) { return json::from_value<json::StringValueObject>(tree(text)); };
    EXPECT_TRUE(read("null")->entries.empty());
    // Pairs keep the source order, b before a, with no sorting. Text loses its quotes and the
    // boolean becomes the word "true", so afterwards it looks the same as the string "true".
    EXPECT_EQ(read(R"({"b":true,"a":"x"})")->entries, (Pairs{{"b", "true"}, {"a", "x"}}));
    EXPECT_EQ(read("5").error().message, "invalid type: integer `5`, expected an object of string values");
}

}  // namespace
}  // namespace velmar::protocol
