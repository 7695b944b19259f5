/*
 * Exercises message payloads at two levels. At the lower one, json::from_value fills a wire struct
 * from a parsed tree, by key or by position, and reports missing fields and wrong kinds. Above it,
 * the decode functions take the event type name and the tree, turn words such as verbs and states
 * into enum values, and put the name in front of any error. The tree helper parses the fixture
 * text, and tree_error gives the reader's error message, or "ok" when the read succeeds.
 */
#include "net/protocol/records/message_records.hpp"
#include "net/protocol/records/routing_record.hpp"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "net/protocol/tests/tree.hpp"

namespace velmar::protocol {
namespace {

using testing::tree;
using testing::tree_error;

TEST(MessageRecords, InputObjectAndArrayForms) {
    auto empty = json::from_value<InputWire>(tree("{}"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, InputWire{});

    // The payload is read straight from the whole event, so keys the record does not know, such as
    // eventTypeId and subject, have to be skipped and not refused.
    auto event = json::from_value<InputWire>(tree(R"({"eventTypeId":"Input","routingDetails":{"eventId":"e"},
        "text":"hi","subject":"dropped","files":[{"fileName":"a.csv","fileUrl":"u"}]})"));
    ASSERT_TRUE(event);
    EXPECT_EQ(event->text, "hi");
    EXPECT_FALSE(event->model_id);
    ASSERT_EQ(event->files.size(), 1u);
    EXPECT_EQ(event->files[0], (FileReference{"a.csv", "", "u"}));  // missing mimeType is empty

    // Three elements are enough for this four-field record because files, the last one, falls back
    // to an empty list.
    auto positional = json::from_value<InputWire>(tree(R"(["hi",null,null])"));
    ASSERT_TRUE(positional);
    EXPECT_EQ(positional->text, "hi");
    EXPECT_TRUE(positional->files.empty());

    // A repeated key in the text reaches the record once, with the last value.
    auto repeated = json::from_value<InputWire>(tree(R"({"text":"one","text":"two"})"));
    ASSERT_TRUE(repeated);
    EXPECT_EQ(repeated->text, "two");
}

// For an array that is too short, the number in the message is the index of the first absent
// element that has no default, not the element count. An empty array gives 1 for InputWire, whose
// text at index 0 may be absent, but 0 for StateWire. For an array that is too long it is the real
// length, such as 5.
TEST(MessageRecords, ReaderErrorTexts) {
    // Integer fields separate two failures. Text such as "5" is a wrong type, while 1.5, 5.0, 1e3
    // and 9223372036854775808 are numbers that give "invalid number", even where the value itself
    // is whole.
    const std::tuple<std::string, std::string> kCases[] = {
        {tree_error<InputWire>("[]"), "invalid length 1, expected struct InputWire with 4 elements"},
        {tree_error<InputWire>(R"(["hi",null,null,[],1])"), "invalid length 5, expected fewer elements in array"},
        {tree_error<InputWire>(R"({"text":null})"), "invalid type: null, expected a string"},
        {tree_error<InputWire>(R"({"files":null})"), "invalid type: null, expected a sequence"},
        {tree_error<InputWire>(R"({"files":[{"fileUrl":3}]})"), "invalid type: integer `3`, expected a string"},
        {tree_error<InputWire>(R"("text")"), "invalid type: string \"text\", expected struct InputWire"},
        {tree_error<TextWire>(R"({"Text":"x"})"), "ok"},  // keys are case-sensitive: skipped
        {tree_error<TextWire>(R"({"text":null})"), "invalid type: null, expected a string"},
        {tree_error<StateWire>("[]"), "invalid length 0, expected struct StateWire with 1 element"},
        {tree_error<StateWire>("{}"), "missing field `state`"},
        {tree_error<ProcessingWire>(R"({"parentId":"p"})"), "missing field `verb`"},
        {tree_error<ProcessingWire>(R"(["add"])"), "invalid length 1, expected struct ProcessingWire with 2 elements"},
        {tree_error<EmailWire>(R"({"sentDateTime":"5"})"), "invalid type: string \"5\", expected i64"},
        {tree_error<EmailWire>(R"({"sentDateTime":1.5})"), "invalid number"},
        {tree_error<EmailWire>(R"({"sentDateTime":1e3})"), "invalid number"},
        {tree_error<EmailWire>(R"({"attachmentSummaries":[{"name":1}]})"), "invalid type: integer `1`, expected a string"},
        {tree_error<RoutingWire>(R"({"sourceId":"user:1"})"), "missing field `eventId`"},
        {tree_error<RoutingWire>(R"({"eventId":"e","timestamp":5.0})"), "invalid number"},
        {tree_error<RoutingWire>(R"({"eventId":"e","timestamp":9223372036854775808})"), "invalid number"},
        {tree_error<RoutingWire>(R"({"eventId":"e","timestamp":"1"})"), "invalid type: string \"1\", expected i64"},
        {tree_error<RoutingWire>("null"), "invalid type: null, expected struct RoutingWire"},
    };
    for (const auto& [got, want] : kCases) EXPECT_EQ(got, want);
}

TEST(MessageRecords, RoutingDefaultsAndTimestamps) {
    // eventId is the one field this record cannot do without; the rest fall back to empty text,
    // and a negative timestamp is kept as it is.
    auto routing = json::from_value<RoutingWire>(tree(R"({"eventId":"e-1","timestamp":-1})"));
    ASSERT_TRUE(routing);
    EXPECT_EQ(*routing, (RoutingWire{"", "", "", -1, "", "e-1"}));
}

TEST(MessageRecords, FileUploadedUsesLowerCaseFilename) {
    // This record's key is "filename", so "fileName" is skipped as unknown and the name stays
    // empty. FileReference spells the same key "fileName", which means the two records cannot
    // share a key table.
    auto upload = json::from_value<FileUploadedWire>(tree(R"({"fileName":"x.csv","fileUrl":"u","mimeType":"t"})"));
    ASSERT_TRUE(upload);
    EXPECT_EQ(*upload, (FileUploadedWire{"", "u", "t"}));
    // The array form carries no keys, so the spelling plays no part and the name arrives.
    auto positional = json::from_value<FileUploadedWire>(tree(R"(["x.csv","u","t"])"));
    ASSERT_TRUE(positional);
    EXPECT_EQ(*positional, (FileUploadedWire{"x.csv", "u", "t"}));
}

TEST(MessageRecords, DecodersParseWordsAndPrefixErrors) {
    // A null parentId reads the same as an absent one.
    auto processing = decode_processing_payload("SessionProcessing", tree(R"({"verb":"remove","parentId":null})"));
    ASSERT_TRUE(processing);
    EXPECT_EQ(*processing, (ProcessingPayload{Verb::kRemove, std::nullopt}));
    // The error quotes the word as it was sent, without changing its case.
    EXPECT_EQ(decode_processing_payload("SessionProcessing", tree(R"({"verb":"DELETE"})")).error(),
              "SessionProcessing: unknown verb 'DELETE'");
    EXPECT_EQ(decode_processing_payload("SessionProcessing", tree("{}")).error(),
              "SessionProcessing: missing field `verb`");

    EXPECT_EQ(decode_state_payload("ConversationState", tree(R"({"state":"waiting_on_user"})")).value(),
              BusyState::kWaitingOnUser);
    // State words match in any mix of cases, as "iDLE" shows.
    EXPECT_EQ(decode_state_payload("ConversationState", tree(R"({"state":"iDLE"})")).value(), BusyState::kIdle);
    EXPECT_EQ(decode_state_payload("ConversationState", tree(R"({"state":"PAUSED"})")).error(),
              "ConversationState: unknown state 'PAUSED'");

    // The error comes from a record nested inside files, yet the message gains the event name
    // alone and no path to the field.
    EXPECT_EQ(decode_input_payload("Input", tree(R"({"files":[{"fileUrl":1}]})")).error(),
              "Input: invalid type: integer `1`, expected a string");
    EXPECT_EQ(decode_fragment_payload("LLMFragment", tree("{}")).value(), TextWire{});
    // With no required field, an empty object decodes, so a sent time of 0 can also mean that none
    // was given.
    EXPECT_EQ(decode_email_payload("EmailReceived", tree("{}")).value().sent_date_time, 0);
}

TEST(MessageRecords, FileReferenceWriterKeepsAllThreeKeys) {
    std::string out;
    write_file_reference({"r\"1.csv", "", "https://x/y"}, out);
    // An empty mimeType is still written, and the fixed text pins the key order as well as the
    // escaped quote and the plain slashes.
    EXPECT_EQ(out, R"({"fileName":"r\"1.csv","mimeType":"","fileUrl":"https://x/y"})");
    // What the client writes, it reads back.
    EXPECT_EQ(json::read<FileReference>(out).value(), (FileReference{"r\"1.csv", "", "https://x/y"}));
}

}  // namespace
}  // namespace velmar::protocol
