/*
 * Feeds small JSON texts, parsed by tree(), to the asset decoders and compares the resulting
 * records, error texts and request bodies with exact values. decode_asset sorts its input into one
 * of several outcomes, while decode_capability_asset returns a record or an error and shares the
 * wording of its errors with the first. Bodies are compared as text, so key order and the spelling
 * of numbers count. Two of them are then read back through dashboard_payload_check, which ties the
 * writing side to the reading side.
 */
#include "net/protocol/rest/assets.hpp"
#include "net/protocol/records/asset_records.hpp"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "net/protocol/tests/tree.hpp"

namespace velmar::protocol {
namespace {

using testing::tree;

// A "type" that is missing or not a text is read as "", so the asset counts as another kind of
// asset and is not an error. The id is kept in that outcome. std::get throws when the variant
// holds a different outcome, which also fails the test.
TEST(Assets, DecodeAssetOutcomes) {
    EXPECT_EQ(std::get<NotDashboard>(decode_asset(tree(R"({"id":5,"type":"TEMPLATE"})"))), (NotDashboard{"TEMPLATE", 5}));
    EXPECT_EQ(std::get<NotDashboard>(decode_asset(tree(R"({"id":5})"))), (NotDashboard{"", 5}));
    EXPECT_EQ(std::get<NotDashboard>(decode_asset(tree(R"({"id":5,"type":7})"))), (NotDashboard{"", 5}));
    // An entry without "version", or with a null one, is skipped. A list with nothing left, an
    // empty list and a value that is not a list therefore all end in the same outcome.
    for (const char* versions : {"[]", R"([{"id":1},{"version":null}])", "{}"}) {
        SCOPED_TRACE(versions);
        const auto asset = decode_asset(tree(std::string(R"({"id":5,"type":"DASHBOARD","versions":)") + versions + "}"));
        EXPECT_EQ(std::get<NoVersions>(asset), NoVersions{5});
    }
}

// A version that is present and not null must be a whole number of 32 unsigned bits. Anything else
// fails the whole asset instead of being skipped like a missing version.
TEST(Assets, MalformedVersionsFailTheAsset) {
    // The error quotes the value as it was written: 1e3 is refused and quoted as 1e3, not as 1000.
    // 4294967296 is 2^32, one more than the largest version.
    const std::tuple<const char*, const char*> kCases[] = {
        {R"("2")", R"(asset 5: malformed version "2")"},
        {"-1", "asset 5: malformed version -1"},
        {"1.5", "asset 5: malformed version 1.5"},
        {"1e3", "asset 5: malformed version 1e3"},
        {"4294967296", "asset 5: malformed version 4294967296"},
        {"true", "asset 5: malformed version true"},
    };
    // Both decoders get the same text and must give the same error, so a change to the wording in
    // one has to reach the other.
    for (auto [version, error] : kCases) {
        SCOPED_TRACE(version);
        const std::string text = std::string(R"({"id":5,"type":"DASHBOARD","versions":[{"version":)") + version + "}]}";
        EXPECT_EQ(std::get<AssetFailed>(decode_asset(tree(text))).error, error);
        EXPECT_EQ(decode_capability_asset(tree(text)).error(), error);
    }
    // 2^32 - 1 is the upper limit and is still accepted.
    auto top = decode_asset(tree(R"({"id":5,"type":"DASHBOARD","versions":[{"version":4294967295}]})"));
    EXPECT_EQ(std::get<DashboardAsset>(top).versions.at(0).version, 4294967295u);
}

TEST(Assets, DashboardFieldsAndVersionOrder) {
    // Holds fields of the wrong type, an unknown key and versions out of order. None of these
    // fails the asset: wrong types fall back to defaults and the versions are sorted.
    auto decoded = decode_asset(tree(R"({"id":-2,"type":"DASHBOARD","name":"Risk","description":4,
        "createdBy":7,"createdAt":"x","lastModified":99,"extra":{},
        "versions":[{"version":3,"payload":"p3"},{"version":1,"id":10,"createdBy":1,"createdAt":2},
                    {"version":2,"payload":"a"},{"version":2,"payload":"b"},{"payload":"skipped"}]})"));
    // A reference into `decoded`, which therefore has to outlive it.
    const auto& asset = std::get<DashboardAsset>(decoded);
    EXPECT_EQ(asset.id, -2);
    EXPECT_EQ(asset.name, "Risk");
    EXPECT_EQ(asset.description, "");  // not a text: the default
    EXPECT_EQ(asset.created_by, 7);
    EXPECT_EQ(asset.created_at, 0);
    EXPECT_EQ(asset.last_modified, 99);
    // Decoding the asset leaves its own payload content unset; what it does fill is the payload
    // text of each version, such as "p3".
    EXPECT_FALSE(asset.payload.content);
    // Five entries go in and four come out: the one without a version number is dropped. The order
    // 3, 1, 2, 2 becomes 1, 2, 2, 3.
    ASSERT_EQ(asset.versions.size(), 4u);
    EXPECT_EQ(asset.versions[0], (AssetVersion{1, 10, 1, 2, ""}));
    EXPECT_EQ(asset.versions[1].payload, "a");  // equal versions keep their order
    EXPECT_EQ(asset.versions[2].payload, "b");
    EXPECT_EQ(asset.versions[3].payload, "p3");
}

// The id has to be a number; the text "5" is not converted. The error ends with the start of the
// asset's JSON so that the asset can be recognised.
TEST(Assets, IdFailureCarriesAnExcerpt) {
    std::string long_name(300, 'n');
    const std::string text = R"({"id":"5","name":")" + long_name + R"("})";
    const auto failed = std::get<AssetFailed>(decode_asset(tree(text)));
    // This text is plain ASCII, so 120 bytes are also 120 characters, the limit of the excerpt.
    EXPECT_EQ(failed.error, "asset without id: " + text.substr(0, 120));
    EXPECT_EQ(decode_capability_asset(tree("[1]")).error(), "asset without id: [1]");

    // Characters, not bytes: a two-byte letter counts once.
    std::string accents;
    // 130 letters of two bytes make 260 bytes, so a limit counted in bytes would cut far earlier
    // than one counted in characters.
    for (int letter = 0; letter < 130; ++letter) accents += "\xC3\xA9";
    const std::string excerpt = body_excerpt(json::Value(accents));
    // The opening quote takes one of the 120 characters and leaves 119 letters, 238 bytes. The
    // closing quote lies beyond the limit and is cut off.
    EXPECT_EQ(excerpt, "\"" + accents.substr(0, 119 * 2));
}

TEST(Assets, CapabilityAssetsAndLists) {
    // An id alone is enough here. A missing type or version list leaves empty fields, where
    // decode_asset would give another outcome.
    auto bare = decode_capability_asset(tree(R"({"id":9})"));
    ASSERT_TRUE(bare);
    EXPECT_EQ(*bare, (CapabilityAsset{9, "", "", "", {}, {}}));

    // A bad entry costs just itself: three entries give two assets and one error, and the good
    // ones keep their order. Versions are sorted here too, so 2, 1 starts with 1.
    auto list = decode_asset_list(R"([{"id":1,"type":"AGENT","versions":[{"version":2},{"version":1}]},
                                      {"id":"x"},{"id":3,"type":"SKILL","name":"s"}])");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->assets.size(), 2u);
    EXPECT_EQ(list->assets[0].type, "AGENT");
    EXPECT_EQ(list->assets[0].versions.front().version, 1u);
    EXPECT_EQ(list->assets[1].name, "s");
    EXPECT_EQ(list->errors, std::vector<std::string>{R"(asset without id: {"id":"x"})"});

    // If the body as a whole is not one JSON array there is no partial result. Text after the
    // array, as in "[1] x", counts as such a failure.
    for (std::string_view body : {"{}", "not json", "", "[1] x"})
        EXPECT_EQ(decode_asset_list(body).error(), "asset list body is not a JSON array") << body;
}

TEST(Assets, DashboardPayloadCheck) {
    // A layout that is present but null passes and is returned as null. This differs from a
    // missing layout, which is an error.
    EXPECT_TRUE(dashboard_payload_check(tree(R"({"payloadType":"DASHBOARD","layout":null})")).value().is_null());
    EXPECT_EQ(json::write(dashboard_payload_check(tree(R"({"layout":{"a":1},"payloadType":"DASHBOARD"})")).value()),
              R"({"a":1})");
    EXPECT_EQ(dashboard_payload_check(tree(R"({"payloadType":"TEMPLATE"})")).error(),
              "payloadType 'TEMPLATE' is not DASHBOARD");
    // The type is checked before the layout, so a payload that has just a layout is reported for
    // its type. A type that is not a text counts as missing.
    EXPECT_EQ(dashboard_payload_check(tree(R"({"layout":{}})")).error(), "payload without payloadType");
    EXPECT_EQ(dashboard_payload_check(tree(R"({"payloadType":1})")).error(), "payload without payloadType");
    EXPECT_EQ(dashboard_payload_check(tree(R"({"payloadType":"DASHBOARD"})")).error(), "DASHBOARD payload without layout");
}

TEST(Assets, CapabilityKinds) {
    // The words are matched exactly: lower case or a trailing space is enough to be refused, and
    // DASHBOARD is not one of these kinds.
    for (std::string_view kind : {"ROLE", "AGENT", "SKILL", "PROMPT", "TEMPLATE", "SPECIALIST", "RECORD_SPEC",
                                  "DATA_SCHEMA", "SESSION_CONFIGURATION"})
        EXPECT_TRUE(is_capability_kind(kind)) << kind;
    for (std::string_view word : {"role", "DASHBOARD", "", "ROLE "}) EXPECT_FALSE(is_capability_kind(word)) << word;
}

TEST(Assets, BodiesAreExactAndRoundTrip) {
    const json::Value layout = tree(R"({"root":{"split":[0.5,0.50]},"tabs":[]})");
    // The layout is written as it was read, so 0.50 keeps its last zero. In asset_details_body an
    // unset argument leaves its key out, down to "{}" when both are unset, whereas an empty
    // description given to create_dashboard_body is still written as "".
    const std::tuple<std::string, std::string> kCases[] = {
        {dashboard_payload_body(layout), R"({"payloadType":"DASHBOARD","layout":{"root":{"split":[0.5,0.50]},"tabs":[]}})"},
        {create_dashboard_body("Risk \"desk\"", "", json::Value()),
         R"({"name":"Risk \"desk\"","description":"","payload":{"payloadType":"DASHBOARD","layout":null}})"},
        {save_version_body(4294967295u, layout),
         R"({"baseVersion":4294967295,"payload":{"payloadType":"DASHBOARD","layout":{"root":{"split":[0.5,0.50]},"tabs":[]}}})"},
        {capability_save_body(3, tree(R"({"b":1,"a":2})")), R"({"baseVersion":3,"payload":{"b":1,"a":2}})"},
        {asset_details_body("n", "d"), R"({"name":"n","description":"d"})"},
        {asset_details_body(std::nullopt, "d"), R"({"description":"d"})"},
        {asset_details_body("n", std::nullopt), R"({"name":"n"})"},
        {asset_details_body(std::nullopt, std::nullopt), "{}"},
        {expected_version_body(7), R"({"expectedVersion":7})"},
    };
    for (const auto& [got, want] : kCases) EXPECT_EQ(got, want);

    // What the client sends reads back through the decoders the backend's echo goes through.
    const auto created = tree(create_dashboard_body("Näme\n", "tab\t", layout));
    EXPECT_EQ(*created.find("name")->as_string(), "Näme\n");
    // Compares JSON values, not texts: the layout inside the created body must equal the one
    // passed in.
    EXPECT_EQ(dashboard_payload_check(*created.find("payload")).value(), layout);
    const auto saved = tree(save_version_body(12, layout));
    EXPECT_EQ(saved.find("baseVersion")->as_u64(), 12u);
    EXPECT_EQ(dashboard_payload_check(*saved.find("payload")).value(), layout);
}

}  // namespace
}  // namespace velmar::protocol
