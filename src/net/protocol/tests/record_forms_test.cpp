// Every payload record reads the same from its object form and from its positional form.
#include <gtest/gtest.h>

#include <string_view>

#include "net/protocol/tests/tree.hpp"
#include "net/protocol/records/channel_records.hpp"
#include "net/protocol/records/message_records.hpp"
#include "net/protocol/records/routing_record.hpp"
#include "net/protocol/records/session_records.hpp"
#include "net/protocol/records/tool_records.hpp"
#include "net/protocol/records/user_choice.hpp"

namespace velmar::protocol {
namespace {

using testing::tree;

// Reads one record from both fixtures and compares the results. T needs a from_value reader,
// equality and a default constructor. A failing ASSERT leaves this helper alone, so the calls
// after it in the test still run.
template <class T>
void expect_same_in_both_forms(std::string_view object, std::string_view array) {
    // Failures are reported at lines inside this helper, so the object text is attached to tell
    // which record was being read.
    SCOPED_TRACE(std::string(object));
    auto from_object = json::from_value<T>(tree(object));
    auto from_array = json::from_value<T>(tree(array));
    // Both results are checked before they are dereferenced below, and the reader's message is
    // printed if one is an error.
    ASSERT_TRUE(from_object) << from_object.error().message;
    ASSERT_TRUE(from_array) << from_array.error().message;
    EXPECT_EQ(*from_object, *from_array);
    // Two records left at their defaults would compare equal and prove nothing, for example when a
    // key is misspelt in the object and the array holds defaults.
    EXPECT_FALSE(*from_object == T{}) << "the fixture should set fields";
}

TEST(RecordForms, ObjectAndArrayAgree) {
    // Array positions follow the record's own field order, here name, type, url, whatever the
    // order of the keys in the object.
    expect_same_in_both_forms<FileReference>(R"({"fileUrl":"u","fileName":"f","mimeType":"m"})", R"(["f","m","u"])");
    // The null holds the place of an unset optional so that "p" lands in the third position. The
    // file inside the object is itself written as an array, so the two forms can be mixed at
    // different depths.
    expect_same_in_both_forms<InputWire>(R"({"files":[["f"]],"text":"t","parentId":"p"})", R"(["t",null,"p",[["f"]]])");
    expect_same_in_both_forms<EmailAttachmentSummary>(R"({"contentType":"c","name":"n"})", R"(["n","c"])");
    expect_same_in_both_forms<EmailWire>(R"({"senderEmailAddress":"a","sentDateTime":5,"recipientEmail":"r",
        "subject":"s","body":"b","attachmentSummaries":[{"name":"x"}]})", R"(["a",5,"r","s","b",[["x"]]])");
    expect_same_in_both_forms<TextWire>(R"({"text":"t"})", R"(["t"])");
    // The trailing null is needed: the optional parent may be absent from the object, but an array
    // with just the verb is too short.
    expect_same_in_both_forms<ProcessingWire>(R"({"verb":"add"})", R"(["add",null])");
    expect_same_in_both_forms<FileUploadedWire>(R"({"filename":"f","mimeType":"m"})", R"(["f","","m"])");
    expect_same_in_both_forms<StateWire>(R"({"state":"IDLE"})", R"(["IDLE"])");
    // eventId comes last and has no default, so the array must fill the places before it.
    expect_same_in_both_forms<RoutingWire>(R"({"eventId":"e","sourceId":"user:1","timestamp":-2})",
                                           R"(["user:1","","",-2,"","e"])");
    expect_same_in_both_forms<McpCall>(R"({"serviceName":"s","parameters":[1]})", R"(["","s",[1]])");
    expect_same_in_both_forms<LlmCompleteWire>(R"({"failed":true,"mcpCall":{"userMessage":"u"}})",
                                               R"(["",["u"],true])");
    expect_same_in_both_forms<McpCompleteWire>(R"({"text":"t","files":[]})", R"(["t"])");
    expect_same_in_both_forms<ScheduledRequestWire>(R"({"serviceName":"s"})", R"(["s"])");
    // The empty request object and the empty array both give a request record that is present with
    // default fields.
    expect_same_in_both_forms<ScheduledWire>(R"({"success":true,"properties":{"a":1},"request":{}})",
                                             R"(["",true,null,{"a":1},[]])");
    // The outer brackets are the record and the inner ones its list of tools.
    expect_same_in_both_forms<McpToolConfigWire>(R"({"allowedTools":["q"]})", R"([["q"]])");
    expect_same_in_both_forms<SubscriptionWire>(R"({"eventTypes":["Input"],"filter":{"x":null}})",
                                                R"(["",["Input"],{"x":null}])");
    // Unset optionals are null here, but the empty description is "" and the empty input list is
    // [], because plain text and list fields refuse null.
    expect_same_in_both_forms<BasicMetadataWire>(R"({"parameters":{"k":1},"name":"n","outputSubscriptions":[["c"]]})",
                                                 R"([null,{"k":1},null,"n","",null,null,[],[["c"]]])");
    expect_same_in_both_forms<SessionDataWire>(R"({"userId":4,"sessionBasicMetadata":{}})",
                                               R"([null,null,null,null,4,null,null,null,[]])");
    // The nested session data stays an object inside the positional form, the reverse of the mix
    // used for files above.
    expect_same_in_both_forms<SessionWire>(R"({"agentSessionId":"s","verb":"add","sessionData":{"userId":1}})",
                                           R"(["s","add",{"userId":1}])");
    expect_same_in_both_forms<ChannelWire>(R"({"channelId":"c","verb":"add","createdByUserId":3})",
                                           R"(["c","","","add",3])");
    expect_same_in_both_forms<SubscriptionDetailsWire>(R"({"destinationType":"SESSION"})", R"(["","","SESSION"])");
    expect_same_in_both_forms<ChannelSubscriptionWire>(
        R"({"verb":"add","channelSubscriptionDetails":{"destination":"d"}})", R"(["","add",["","d"]])");
    expect_same_in_both_forms<AuthWire>(R"({"affectedIds":["u"]})", R"(["",["u"]])");
    expect_same_in_both_forms<AssetEventWire>(R"({"id":2,"verb":"add"})", R"(["",2,"add"])");
    expect_same_in_both_forms<BtNodeWire>(R"({"path":"p"})", R"(["p"])");
    // The second place is an integer whose default is 0, so the array writes 0 where the object
    // leaves the key out.
    expect_same_in_both_forms<UserChoiceRequestWire>(R"({"choices":{"y":"Yes"},"mcpCall":["m"]})",
                                                     R"(["",0,null,"",{"y":"Yes"},["m"]])");
    expect_same_in_both_forms<AnsweredWire>(R"({"sessionId":"s"})", R"(["s"])");
}

}  // namespace
}  // namespace velmar::protocol
