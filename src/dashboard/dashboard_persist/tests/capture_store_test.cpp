/*
 * Feeds batches of store replies to a capture and checks the store a later replay reads. `record`
 * takes users from listings and documents from loads of a latest version, and its result tells
 * whether the batch changed anything; `set_principal` adds the signed-in user. `snapshot` freezes
 * that state, and `write_capture_store` turns a snapshot into a folder with "mock-store.json" and
 * "principal.json". The tests run these steps in that order, since later calls build on what
 * earlier ones recorded.
 */
#include "dashboard/dashboard_persist/capture_store.hpp"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/fixtures.hpp"

namespace velmar::dashboard_persist {
namespace {

// `updated` is 500 while `created` stays 0, so a 500 found in the store can only come from
// `updated`. The visibility stays private, which the grant test relies on.
DashboardSummary captured_summary(std::string id, std::string owner, std::string owner_name, std::uint32_t latest) {
    DashboardSummary summary;
    summary.id = std::move(id);
    summary.owner = std::move(owner);
    summary.owner_name = std::move(owner_name);
    summary.name = "Desk " + summary.id;
    summary.updated = 500;
    summary.latest = latest;
    return summary;
}

// `version` is given apart from the summary's `latest`, so that a test can load an old version: 4
// of 5, for example.
LoadedReply captured_load(DashboardSummary summary, std::uint32_t version) {
    LoadedDashboard loaded;
    loaded.summary = std::move(summary);
    loaded.version = version;
    return LoadedReply{1, std::move(loaded)};
}

TEST(CaptureStore, RecordsListedOwnersOnceAndLatestLoadsAsOneVersion) {
    CaptureStore capture;
    // "bo@x" is listed under two display names, and the first one, "Bo", is kept. A listing
    // carries no definitions, so it adds users but no documents.
    const std::vector<StoreReply> listing = {
        ListingReply{1, std::vector{captured_summary("42", "bo@x", "Bo", 5), captured_summary("43", "bo@x", "Bobby", 1),
                                    captured_summary("44", "cy@x", "Cy", 1)}}};
    EXPECT_TRUE(capture.record(listing));
    EXPECT_EQ(capture.store().users, (std::vector<std::pair<std::string, std::string>>{{"bo@x", "Bo"}, {"cy@x", "Cy"}}));
    EXPECT_TRUE(capture.store().docs.empty());

    // Version 4 is not the latest of 5, and its owner is already a user, so nothing is left to
    // record. The changed and meta replies add nothing either.
    const std::vector<StoreReply> older = {captured_load(captured_summary("42", "bo@x", "Bo", 5), 4),
                                           ChangedReply{"42"}, MetaReply{2, {}}};
    EXPECT_FALSE(capture.record(older)) << "an older version records nothing";

    const CaptureSnapshot before = capture.snapshot();
    const std::vector<StoreReply> latest = {captured_load(captured_summary("42", "bo@x", "Bo", 5), 5),
                                            captured_load(captured_summary("44", "cy@x", "Cy", 1), 1),
                                            captured_load(captured_summary("42", "bo@x", "Bo", 5), 5)};
    EXPECT_TRUE(capture.record(latest));
    ASSERT_EQ(capture.store().docs.size(), 2u);
    EXPECT_EQ(capture.store().docs[0].id, "42") << "a second load replaces in place";
    // Versions are numbered by position, and only the loaded one is kept, so live version 5
    // becomes version 1 here.
    EXPECT_EQ(capture.store().docs[0].latest(), 1u);
    EXPECT_EQ(capture.store().docs[0].versions[0].created, 500u);
    EXPECT_TRUE(before.store->docs.empty()) << "a snapshot keeps the store it was taken from";

    EXPECT_TRUE(capture.set_principal("ana@x", "Ana"));
    EXPECT_TRUE(capture.set_principal("other@x", "Other")) << "a later principal is still a user";
    // The id decides: a known user under another display name is no change.
    EXPECT_FALSE(capture.set_principal("ana@x", "Ana again"));
    EXPECT_EQ(capture.principal()->first, "ana@x");
}

// A replay opens the captured dashboards in store order: the listing's, however the loads landed.
TEST(CaptureStore, KeepsTheListingsOrderWhateverOrderTheLoadsLandIn) {
    CaptureStore capture;
    // "9" loads before the listing arrives and still ends up behind the listed ones, so the order
    // cannot simply be that of arrival.
    const std::vector<StoreReply> replies = {
        captured_load(captured_summary("9", "cy@x", "Cy", 1), 1),
        ListingReply{1, std::vector{captured_summary("42", "bo@x", "Bo", 1), captured_summary("43", "bo@x", "Bo", 1),
                                    captured_summary("44", "cy@x", "Cy", 1)}},
        captured_load(captured_summary("44", "cy@x", "Cy", 1), 1),
        captured_load(captured_summary("42", "bo@x", "Bo", 1), 1),
        captured_load(captured_summary("43", "bo@x", "Bo", 1), 1)};
    EXPECT_TRUE(capture.record(replies));
    std::vector<std::string> ids;
    for (const StoredDoc& doc : capture.store().docs) ids.push_back(doc.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"42", "43", "44", "9"})) << "one the listing does not name goes last";
}

TEST(CaptureStore, WritesAReplayableFolder) {
    test_support::TempDir dir;
    CaptureStore capture;
    ASSERT_TRUE(write_capture_store(dir.path() / "run", capture.snapshot()));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "run" / "mock-store.json"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "run" / "principal.json")) << "no principal known yet";

    capture.set_principal("ana@x", "Ana");
    ASSERT_TRUE(write_capture_store(dir.path() / "run", capture.snapshot()));
    std::ifstream in(dir.path() / "run" / "principal.json");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), R"({"id":"ana@x","display":"Ana"})");
    Store back;
    // `load_file` also succeeds when the file is missing, so the users compared next are what show
    // that the content was read.
    ASSERT_TRUE(back.load_file(dir.path() / "run" / "mock-store.json"));
    EXPECT_EQ(back.users, capture.store().users);
}

// Another user's private dashboard that loaded was read through a grant to the principal: the
// folder names it beside the principal, and forgets it once it is shared with everyone.
TEST(CaptureStore, KeepsWhatThePrincipalReadThroughAGrantOfTheirOwn) {
    test_support::TempDir dir;
    CaptureStore capture;
    capture.set_principal("ana@x", "Ana");
    // Of the three loads only "46" counts as a grant: "44" is the principal's own and "45" is open
    // to the organisation.
    DashboardSummary everyone = captured_summary("45", "bo@x", "Bo", 1);
    everyone.visibility = Visibility::kOrganisation;
    DashboardSummary granted = captured_summary("46", "bo@x", "Bo", 1);
    const std::vector<StoreReply> loads = {captured_load(captured_summary("44", "ana@x", "Ana", 1), 1),
                                           captured_load(everyone, 1), captured_load(granted, 1)};
    ASSERT_TRUE(capture.record(loads));
    EXPECT_EQ(capture.shared(), std::vector<DashboardDocId>{"46"});
    ASSERT_TRUE(write_capture_store(dir.path(), capture.snapshot()));
    std::ifstream in(dir.path() / "principal.json");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), R"({"id":"ana@x","display":"Ana","shared":["46"]})");

    granted.visibility = Visibility::kOrganisation;
    // Loading the same version again with another visibility counts as a change and takes "46" off
    // the shared list.
    ASSERT_TRUE(capture.record(std::vector<StoreReply>{captured_load(granted, 1)}));
    EXPECT_TRUE(capture.shared().empty());
}

}  // namespace
}  // namespace velmar::dashboard_persist
