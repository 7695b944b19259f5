/*
 * Feeds asset and capability event bodies to asset_event_ingest against a small store and compares
 * the writes that come back, each rendered as a short line. The fixture's feed ingests a frame,
 * describes its writes and then applies them, so a later frame is judged against what an earlier
 * one stored. The table test puts the store back after each case, while the listing test lets the
 * state build up from one frame to the next. The last test checks the order-insensitive JSON
 * comparison by itself.
 */
#include "net/pipeline/asset_frames.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmar::pipeline {
namespace {

using event_store::StoreWrite;

// Put lines carry the id alone, so a put with a wrong name or version list would still match here.
// An alternative without a branch of its own comes out as "other", which makes an unexpected kind
// of write fail the comparison.
std::string describe_asset_write(const StoreWrite& write) {
    if (auto* w = std::get_if<event_store::Diagnostic>(&write)) return "diag " + w->text;
    if (auto* w = std::get_if<event_store::DashboardPut>(&write)) return "put " + std::to_string(w->asset.id);
    if (auto* w = std::get_if<event_store::DashboardGone>(&write)) return "gone " + std::to_string(w->asset_id);
    if (auto* w = std::get_if<event_store::DashboardPayload>(&write))
        return "payload " + std::to_string(w->asset_id) + " v" + std::to_string(w->version) + " " +
               json::write(w->layout);
    if (auto* w = std::get_if<event_store::CapabilityPut>(&write)) return "cap put " + std::to_string(w->asset.id);
    if (auto* w = std::get_if<event_store::CapabilityGone>(&write)) return "cap gone " + std::to_string(w->asset_id);
    if (auto* w = std::get_if<event_store::CapabilityPayload>(&write))
        return "cap payload " + std::to_string(w->asset_id) + " v" + std::to_string(w->version) + " " +
               json::write(w->payload);
    return "other";
}

// Two calls with the same arguments give identical bodies, which the cases expecting no write rely
// on. The versions text is spliced in as it stands, so it has to be a JSON array.
std::string dashboard(int id, std::string_view versions = R"([{"version":3,"id":30}])", int modified = 0) {
    return R"({"id":)" + std::to_string(id) + R"(,"type":"DASHBOARD","name":"D","lastModified":)" +
           std::to_string(modified) + R"(,"versions":)" + std::string(versions) + "}";
}

class AssetFramesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Dashboards 1 (its version 3 payload fetched) and 2; capability 8.
        feed("velmar:AssetList", "[" + dashboard(1) + "," + dashboard(2) + "]");
        // The listing has to be fed first: a payload for an asset the store does not hold gives a
        // diagnostic and stores nothing, as the asset 5 case below shows.
        feed("velmar:AssetPayload",
             R"({"assetId":1,"version":3,"payload":{"payloadType":"DASHBOARD","layout":{"a":1}}})");
        feed("velmar:CapabilityList", R"([{"id":8,"type":"ROLE","name":"r"}])");
        store_.commit();
    }
    // Tells apart two quiet outcomes: {"none"} means the ingest returned no result because the
    // type is not one it handles, while an empty list means the frame was handled and changed
    // nothing.
    std::vector<std::string> feed(std::string_view type, const std::string& text) {
        auto writes = asset_event_ingest(type, text, store_);
        std::vector<std::string> lines;
        if (!writes) return {"none"};
        // The lines are made before the apply call, which moves the writes away.
        for (const StoreWrite& write : *writes) lines.push_back(describe_asset_write(write));
        event_store::apply_store_writes(store_, std::move(*writes), 1);
        return lines;
    }
    event_store::EventStore store_;
};

using Lines = std::vector<std::string>;

// Covers exact type matching (a lower-case name or a trailing space gives "none"), the refusals,
// and the difference between a removal by id and one by type. AssetGone for 7 yields "gone 7"
// though nothing is stored under 7, but an Asset whose type is not a dashboard yields "gone" just
// when its id is held: 2 does, 9 does not.
TEST_F(AssetFramesTest, FramesGiveWrites) {
    struct Case {
        std::string_view type;
        std::string text;
        Lines writes;
    };
    // A listing is taken as complete, so "[]" removes 1 and 2, and an element refused for version
    // -1 gives its diagnostic and then loses its stored row as well. In the capability listing the
    // put of 9 precedes the removal of 8. Versions must fit 32 bits: 4294967296 is one above the
    // largest, and 18446744073709551615, the largest 64-bit value, is read but refused for the
    // same reason. A null payload is accepted for a capability and refused for a dashboard.
    const Case kCases[] = {
        {"velmar:asset", "{}", {"none"}},
        {"velmar:AssetGone ", "{}", {"none"}},
        {"velmar:Asset", "x", {"diag velmar:Asset body is not JSON; dropped"}},
        {"velmar:Asset", dashboard(1), {}},  // equal to the stored row, payload kept
        {"velmar:Asset", dashboard(1, R"([{"version":3,"id":30}])", 5), {"put 1"}},
        {"velmar:Asset", R"({"id":2,"type":"TEMPLATE"})", {"gone 2"}},
        {"velmar:Asset", R"({"id":9,"type":"TEMPLATE"})", {}},
        {"velmar:AssetGone", R"({"id":7})", {"gone 7"}},
        {"velmar:AssetGone", R"({"id":"7"})", {"diag velmar:AssetGone without id; dropped"}},
        {"velmar:AssetList", "{}", {"diag velmar:AssetList body is not a JSON array; dropped"}},
        {"velmar:AssetList", "[]", {"gone 1", "gone 2"}},
        {"velmar:AssetList",
         "[" + dashboard(1) + R"(,{"id":2,"type":"DASHBOARD","versions":[{"version":-1}]}])",
         {"diag asset in listing dropped: asset 2: malformed version -1", "gone 2"}},
        {"velmar:AssetPayload", "x", {"diag velmar:AssetPayload body is not JSON; dropped"}},
        {"velmar:AssetPayload",
         R"({"assetId":1,"payload":{"payloadType":"DASHBOARD","layout":1}})",
         {"diag velmar:AssetPayload without assetId/version; dropped"}},
        {"velmar:AssetPayload",
         R"({"assetId":1,"version":2})",
         {"diag velmar:AssetPayload for asset 1 without payload; dropped"}},
        {"velmar:AssetPayload",
         R"({"assetId":5,"version":2,"payload":null})",
         {"diag velmar:AssetPayload for asset 5: payload without payloadType; dropped"}},
        {"velmar:AssetPayload",
         R"({"assetId":5,"version":2,"payload":{"payloadType":"DASHBOARD","layout":1}})",
         {"diag velmar:AssetPayload for unknown asset 5; dropped"}},
        {"velmar:AssetPayload",
         R"({"assetId":2,"version":2,"payload":{"payloadType":"DASHBOARD","layout":[1]}})",
         {"payload 2 v2 [1]"}},
        {"velmar:AssetPayload",
         R"({"assetId":2,"version":18446744073709551615,"payload":{"payloadType":"DASHBOARD","layout":1}})",
         {"diag velmar:AssetPayload for asset 2: version 18446744073709551615 does not fit 32 bits; dropped"}},
        {"velmar:CapabilityAsset", R"({"id":8,"type":"ROLE","name":"r"})", {}},
        {"velmar:CapabilityAsset", R"({"id":8,"type":"DASHBOARD"})", {"cap gone 8"}},
        {"velmar:CapabilityList",
         R"([{"id":8,"type":"DASHBOARD"},{"id":9,"type":"SKILL"}])",
         {"cap put 9", "cap gone 8"}},
        {"velmar:CapabilityGone", "[]", {"diag velmar:CapabilityGone without id; dropped"}},
        {"velmar:CapabilityPayload", R"({"assetId":8,"version":1,"payload":null})", {"cap payload 8 v1 null"}},
        {"velmar:CapabilityPayload",
         R"({"assetId":3,"version":1,"payload":{}})",
         {"diag velmar:CapabilityPayload for unknown asset 3; dropped"}},
        {"velmar:CapabilityPayload",
         R"({"assetId":8,"version":4294967296,"payload":{}})",
         {"diag velmar:CapabilityPayload for asset 8: version 4294967296 does not fit 32 bits; dropped"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.text);
        // feed applies its writes, so the store is copied first and moved back afterwards. Without
        // this the empty listing would remove both dashboards and the later payload case for asset
        // 2 would report an unknown asset.
        event_store::EventStore saved = store_;
        EXPECT_EQ(feed(c.type, c.text), c.writes);
        store_ = std::move(saved);
    }
}

// Both listings act on the same store, so the second is compared with the row the first one left,
// not with the fixture's row.
TEST_F(AssetFramesTest, ListingKeepsAFetchedLayoutWhileItsVersionIsListed) {
    // Dashboard 1 gains version 4 and is put again; dashboard 2 is equal to its stored row and
    // gives no line.
    EXPECT_EQ(feed("velmar:AssetList",
                   "[" + dashboard(1, R"([{"version":3,"id":30},{"version":4,"id":40}])") + "," + dashboard(2) + "]"),
              Lines{"put 1"});
    // The fetched payload belongs to version 3, which is still listed, so the put must carry it
    // over. The assertion stops the test before the next line reads an empty optional.
    ASSERT_TRUE(store_.dashboard.find(1)->payload.content.has_value());
    EXPECT_EQ(store_.dashboard.find(1)->payload.content->version, 3u);

    // Version 3 is no longer listed, so its layout must go, even though version 4 remains: no
    // payload for 4 was ever fed.
    EXPECT_EQ(feed("velmar:AssetList", "[" + dashboard(1, R"([{"version":4,"id":40}])") + "," + dashboard(2) + "]"),
              Lines{"put 1"});
    EXPECT_FALSE(store_.dashboard.find(1)->payload.content.has_value());
}

TEST(JsonEqual, NumbersByTextObjectsAsSets) {
    // Dereferences the parse result unchecked, so each literal passed in has to be valid JSON.
    auto v = [](std::string_view text) { return *json::parse(text); };
    EXPECT_TRUE(json::equal_ignoring_order(v(R"({"a":1,"b":[1,"x"]})"), v(R"({"b":[1,"x"],"a":1})")));
    // The two numbers have the same value but different text, and the text decides.
    EXPECT_FALSE(json::equal_ignoring_order(v("1"), v("1.0")));
    EXPECT_FALSE(json::equal_ignoring_order(v("[1,2]"), v("[2,1]")));
    // The second object holds everything the first does plus "b", so a comparison that looked up
    // just the first object's members would wrongly succeed.
    EXPECT_FALSE(json::equal_ignoring_order(v(R"({"a":1})"), v(R"({"a":1,"b":2})")));
    EXPECT_FALSE(json::equal_ignoring_order(v("null"), v("false")));
}

}  // namespace
}  // namespace velmar::pipeline
