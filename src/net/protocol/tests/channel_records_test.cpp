/*
 * Decodes the payloads of channel, subscription, auth, asset and node events from JSON trees and
 * compares the records or the error texts. Each decoder gets the event's type name and puts it
 * before its error; as it works on a tree, the error has no line or column. A field of the wrong
 * shape fails the payload. A word that is not recognised is treated by its field: an unknown verb
 * is an error, while an unknown channel type, destination type or node status falls back to a
 * neutral value.
 */
#include "net/protocol/records/channel_records.hpp"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "net/protocol/tests/tree.hpp"

namespace velmar::protocol {
namespace {

using testing::tree;
using testing::tree_error;
using Destination = SubscriptionDestination;

TEST(ChannelRecords, ChannelPayloads) {
    // Verbs and channel types are matched without regard to case. A missing channel type and an
    // unknown one such as "weird" both become shared. Keys that belong to the event and not to the
    // channel, such as "routingDetails", are skipped. By position the order is id, name, type,
    // verb and creator; a null creator equals a missing one.
    const std::tuple<const char*, ChannelPayload> kCases[] = {
        {R"({"eventTypeId":"Channel","routingDetails":{},"channelId":"c1","verb":"add"})",
         {Verb::kAdd, "c1", "", ChannelType::kShared, std::nullopt}},
        {R"({"channelId":"c1","verb":"REMOVE","channelType":"direct","channelName":"n","createdByUserId":null})",
         {Verb::kRemove, "c1", "n", ChannelType::kDirect, std::nullopt}},
        {R"({"channelId":"c1","verb":"add","channelType":"Transient","createdByUserId":7})",
         {Verb::kAdd, "c1", "", ChannelType::kTransient, 7}},
        {R"({"channelId":"c1","verb":"add","channelType":"SHARED"})", {Verb::kAdd, "c1", "", ChannelType::kShared, {}}},
        {R"({"channelId":"c1","verb":"add","channelType":"weird"})", {Verb::kAdd, "c1", "", ChannelType::kShared, {}}},
        {R"(["c1","n","system","add",null])", {Verb::kAdd, "c1", "n", ChannelType::kSystem, std::nullopt}},
    };
    for (const auto& [event, want] : kCases) {
        SCOPED_TRACE(event);
        auto got = decode_channel_payload("Channel", tree(event));
        // Stops the test before the result is read, and prints the decoder's error as the reason.
        ASSERT_TRUE(got) << got.error();
        EXPECT_EQ(*got, want);
    }
}

TEST(ChannelRecords, ErrorTexts) {
    // The channel id is looked for before the verb, so "{}" names the id. A channel's missing verb
    // is a missing field, but an asset's missing verb is read as "" and then refused as unknown.
    // The number in a length error is not simply the array's size: the empty subscription array is
    // reported as length 1. An asset id of 9223372036854775808 is 2^63, one more than a signed
    // 64-bit number can hold.
    const std::tuple<std::string, std::string> kCases[] = {
        {decode_channel_payload("Channel", tree("{}")).error(), "Channel: missing field `channelId`"},
        {decode_channel_payload("Channel", tree(R"({"channelId":"c"})")).error(), "Channel: missing field `verb`"},
        {decode_channel_payload("Channel", tree(R"({"channelId":"c","verb":"add","channelName":null})")).error(),
         "Channel: invalid type: null, expected a string"},
        {decode_channel_payload("Channel", tree(R"({"channelId":"c","verb":"add","createdByUserId":"7"})")).error(),
         "Channel: invalid type: string \"7\", expected i64"},
        {decode_channel_payload("Channel", tree(R"({"channelId":"c","verb":"open"})")).error(),
         "Channel: unknown verb 'open'"},
        {decode_channel_payload("Channel", tree(R"(["c","n","t","add"])")).error(),
         "Channel: invalid length 4, expected struct ChannelWire with 5 elements"},
        {decode_channel_subscription_payload("ChannelSubscription", tree(R"({"subscriptionId":"s"})")).error(),
         "ChannelSubscription: missing field `verb`"},
        {decode_channel_subscription_payload("ChannelSubscription", tree("[]")).error(),
         "ChannelSubscription: invalid length 1, expected struct ChannelSubscriptionWire with 3 elements"},
        {decode_channel_subscription_payload("ChannelSubscription",
                                             tree(R"({"verb":"add","channelSubscriptionDetails":[1]})")).error(),
         "ChannelSubscription: invalid type: integer `1`, expected a string"},
        {decode_channel_subscription_payload("ChannelSubscription",
                                             tree(R"({"verb":"add","channelSubscriptionDetails":"d"})")).error(),
         "ChannelSubscription: invalid type: string \"d\", expected struct SubscriptionDetailsWire"},
        {decode_channel_subscription_payload("ChannelSubscription",
                                             tree(R"({"verb":"add","channelSubscriptionDetails":{"destination":null}})")).error(),
         "ChannelSubscription: invalid type: null, expected a string"},
        {decode_auth_payload("Auth", tree(R"({"affectedIds":["u1",2]})")).error(),
         "Auth: invalid type: integer `2`, expected a string"},
        {decode_asset_payload("Asset", tree(R"({"assetType":"DASHBOARD","id":12})")).error(), "Asset: unknown verb ''"},
        {decode_asset_payload("Asset", tree(R"({"verb":"add","id":"12"})")).error(),
         "Asset: invalid type: string \"12\", expected i64"},
        {decode_asset_payload("Asset", tree(R"({"verb":"add","id":9223372036854775808})")).error(), "Asset: invalid number"},
        {decode_bt_node_payload("BtNode", tree(R"({"path":null})")).error(), "BtNode: invalid type: null, expected a string"},
    };
    // The errors were collected while the table was built, so this loop just compares texts, and a
    // mismatch prints both of them.
    for (const auto& [got, want] : kCases) EXPECT_EQ(got, want);
}

TEST(ChannelRecords, SubscriptionDestinations) {
    // Tells three cases apart. Without details, or with null, the source is unset; with empty
    // details it is present but ""; with full details it is the channel id. The destination is set
    // when its type is a known one, in upper or lower case. For "QUEUE" it is left unset while the
    // source is kept, so an unknown type does not fail the payload.
    const std::tuple<const char*, std::optional<std::string>, std::optional<Destination>> kCases[] = {
        {R"({"verb":"add","subscriptionId":"s"})", std::nullopt, std::nullopt},
        {R"({"verb":"add","channelSubscriptionDetails":null})", std::nullopt, std::nullopt},
        {R"({"verb":"add","channelSubscriptionDetails":{}})", "", std::nullopt},
        {R"({"verb":"add","channelSubscriptionDetails":{"sourceChannelId":"c","destination":"w9","destinationType":"websocket"}})",
         "c", Destination{Destination::Kind::kWebSocket, "w9"}},
        {R"({"verb":"add","channelSubscriptionDetails":{"sourceChannelId":"c","destination":"s4","destinationType":"SESSION"}})",
         "c", Destination{Destination::Kind::kSession, "s4"}},
        {R"({"verb":"add","channelSubscriptionDetails":{"sourceChannelId":"c","destination":"q","destinationType":"QUEUE"}})",
         "c", std::nullopt},
    };
    for (const auto& [event, source, destination] : kCases) {
        SCOPED_TRACE(event);
        auto got = decode_channel_subscription_payload("ChannelSubscription", tree(event));
        ASSERT_TRUE(got) << got.error();
        EXPECT_EQ(got->verb, Verb::kAdd);
        // Both sides are optional, so an unset source and an empty one do not compare equal.
        EXPECT_EQ(got->source_channel_id, source);
        EXPECT_EQ(got->destination, destination);
    }
}

TEST(ChannelRecords, AuthAssetAndNodePayloads) {
    // The auth event type is passed on as written: "user_offline" keeps its lower case, so whoever
    // compares it must deal with case. Missing ids give an empty list.
    EXPECT_EQ(decode_auth_payload("Auth", tree(R"({"authEventType":"USER_ONLINE","affectedIds":["u1","u2"]})")).value(),
              (AuthPayload{"USER_ONLINE", {"u1", "u2"}}));
    EXPECT_EQ(decode_auth_payload("Auth", tree(R"({"authEventType":"user_offline"})")).value(),
              (AuthPayload{"user_offline", {}}));

    // The asset type is passed on as a plain text, while the verb is turned into one of the known
    // values.
    EXPECT_EQ(decode_asset_payload("Asset", tree(R"({"verb":"remove","assetType":"DASHBOARD","id":12})")).value(),
              (AssetPayload{Verb::kRemove, "DASHBOARD", 12}));

    // The status ignores case, and an unknown word or null becomes kUnknown. A missing path
    // becomes "", but a null path is an error, so null is tolerated just for the status.
    const std::tuple<const char*, BtNodePayload> kNodes[] = {
        {R"({"path":"root/a","status":"running"})", {"root/a", BtStatus::kRunning}},
        {R"({"path":"root/a","status":"Success"})", {"root/a", BtStatus::kSuccess}},
        {R"({"path":"p","status":"done"})", {"p", BtStatus::kUnknown}},
        {R"({"path":"p","status":null})", {"p", BtStatus::kUnknown}},
        {R"({"status":"FAILURE"})", {"", BtStatus::kFailure}},
    };
    for (const auto& [event, want] : kNodes) EXPECT_EQ(decode_bt_node_payload("BtNode", tree(event)).value(), want);
}

}  // namespace
}  // namespace velmar::protocol
