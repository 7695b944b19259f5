// The live dashboard service over a signed-in socket and real REST calls to the loopback backend.
#include <gtest/gtest.h>

#include "dashboard/velmar_dashboard/tests/service_fixture.hpp"

namespace velmar::velmar_dashboard {
namespace {

using namespace testing_service;
using dashboard_persist::ChangedReply;
using dashboard_persist::CreatedReply;
using dashboard_persist::DashboardError;
using dashboard_persist::DefinitionDoc;
using dashboard_persist::MetaReply;
using dashboard_persist::HistoryReply;
using dashboard_persist::ListingReply;
using dashboard_persist::LoadedReply;
using dashboard_persist::SavedReply;
using dashboard_persist::VersionRef;
using dashboard_persist::Visibility;
using StoreKind = DashboardError::Kind;
using test_support::HttpAnswer;

// A split with a bare component on the left and a card around a component on the right. Loading it
// gives two tabs: "Positions", named by the `dataViewSpec`, and "Notes", named by the card.
constexpr std::string_view kLegacyDesk =
    R"({"name":"Desk","child":{"type":"hsplit","divider":0.25,"left":{"type":"component","typeId":"Data View","instanceId":"dv-1"},)"
    R"("right":{"type":"card","title":"Notes","child":{"type":"component","typeId":"hub.v1","instanceId":"hub-1"}}},)"
    R"("componentProperties":{"dv-1":{"dataViewSpec":{"name":"Positions"},"feed":"f","columnWidths":[80]}}})";
// The same kind of content in the document format: one panel with one tab. It serves both as a
// stored layout to load and as the input of a create.
constexpr std::string_view kDocDesk =
    R"({"format":1,"root":{"kind":"panel","tabs":[{"title":"Only","type_id":"table.v1","instance_id":"t-1"}]},"config":{}})";

// Reads the error without looking for a value first, so it belongs where the operation is expected
// to fail.
StoreKind kind_of(const auto& result) { return result.error().kind; }

// Four dashboards are stored and three come back. 42 is the user's own, 43 is public and 45 is
// granted directly, while 44 has another owner and no grant. The world still counts all four, so
// the filtering happens when the listing is made.
TEST_F(ServiceFixture, ListsWhatThePrincipalMayReadAndNamesOwners) {
    assets.add_dashboard({.id = 42, .name = "Mine", .owner = DashboardBackend::kMe, .layouts = {"{}"}});
    assets.add_dashboard({.id = 43, .name = "Everyone's", .owner = 9, .layouts = {"{}", "{}"}});
    assets.add_dashboard({.id = 44, .name = "Hidden", .owner = 9, .layouts = {"{}"}});
    assets.add_dashboard({.id = 45, .name = "Shared with me", .owner = 10, .layouts = {"{}"}});
    assets.grant_public(43);
    assets.grant_me(45);
    // The number 9 ties this directory entry to the owner of 43. Owner 10 has no entry, which
    // gives the "user:10" fallback below.
    const principals::User nine{principals::PrincipalId::user("bo@example.com"), "bo", 9u, "Bo Builder"};
    service->set_directory(std::span(&nine, 1));

    const auto job = service->list();
    const ListingReply listing = await<ListingReply>(job);
    ASSERT_TRUE(listing.result) << listing.result.error().describe();
    ASSERT_EQ(listing.result->size(), 3u);
    const auto& rows = *listing.result;
    EXPECT_EQ(rows[0].id, "42");
    // The user's own name comes from the signed-in identity, since the directory holds just the
    // other owner.
    EXPECT_EQ(rows[0].owner, "ana@example.com");
    EXPECT_EQ(rows[0].owner_name, "Ana Example");
    EXPECT_EQ(rows[1].id, "43");
    EXPECT_EQ(rows[1].owner_name, "Bo Builder");
    // Two stored layouts make version 2 the latest.
    EXPECT_EQ(rows[1].latest, 2u);
    EXPECT_EQ(rows[1].visibility, Visibility::kOrganisation);
    EXPECT_EQ(rows[2].id, "45");
    EXPECT_EQ(rows[2].owner, "user:10") << "owners outside the directory fall back to their id";
    // A direct grant to the user does not make a dashboard public, so 45 is listed as private
    // although somebody else owns it.
    EXPECT_EQ(rows[2].visibility, Visibility::kPrivate);
    EXPECT_TRUE(log.contains("[velmar-dashboard] world ready (4 dashboards)"));
    EXPECT_GE(requests_to("GET", "/api/auth/role/3/grant"), 1u) << "the PUBLIC ACCESS role's grants are a world piece";
    EXPECT_EQ(service->me(), (std::pair<std::string, std::string>{"ana@example.com", "Ana Example"}));

    // The standing subscriptions leave once, on the first tick after the connection.
    ASSERT_TRUE(run_until([&] {
        // Recounted from zero on every check, because `received_texts()` gives the whole history
        // and not just the new messages.
        std::size_t subscriptions = 0;
        for (const std::string& text : socket->received_texts())
            subscriptions += text.find("NewSubscriptionRequestDTO") != std::string::npos;
        return subscriptions == 2;
    }));
    // A service that subscribed on every tick would push the count past 2 within these extra
    // frames.
    for (int extra = 0; extra < 5; ++extra) frame();
    std::size_t subscriptions = 0;
    for (const std::string& text : socket->received_texts())
        subscriptions += text.find("NewSubscriptionRequestDTO") != std::string::npos;
    EXPECT_EQ(subscriptions, 2u);
}

// The role here is named "public access" in lower case and does not count as PUBLIC ACCESS, so the
// name match is case sensitive. Listing still works, but without the role there is nothing to
// grant visibility through.
TEST_F(ServiceFixture, ServerWithoutPublicRoleListsEverythingPrivate) {
    assets.set_roles(R"([{"id":1,"displayName":"public access"}])");
    assets.add_dashboard({.id = 42, .name = "Mine", .owner = DashboardBackend::kMe, .layouts = {"{}"}});
    const ListingReply listing = await<ListingReply>(service->list());
    ASSERT_TRUE(listing.result);
    ASSERT_EQ(listing.result->size(), 1u);
    EXPECT_EQ(listing.result->front().visibility, Visibility::kPrivate);
    EXPECT_TRUE(log.contains("no PUBLIC ACCESS role on this server; visibility is Private-only"));

    const MetaReply shared = await<MetaReply>(service->set_visibility("42", true));
    EXPECT_EQ(kind_of(shared.result), StoreKind::kUnavailable);
    // No patch reaches role 1, which shows that the lookalike role was not used in place of the
    // real one.
    EXPECT_EQ(requests_to("PATCH", "/api/auth/role/1"), 0u);
    EXPECT_TRUE(log.contains("[velmar-dashboard] set_visibility: no PUBLIC ACCESS role known; cannot map"));
}

// Both operations start before the first frame, so they wait for the world. When the identity step
// fails, each of them must still get a reply, or its caller would wait until the timeout.
TEST_F(ServiceFixture, IdentityWithoutEmailFailsTheWorldAndEveryQueuedOperation) {
    assets.set_me(R"({"id":7,"displayName":"Ana"})");
    const auto listing = service->list();
    // No dashboard 42 exists in this test. The answer is still `kUnavailable` and not `kNotFound`,
    // because without a world nothing can be said about the id.
    const auto history = service->history("42");
    EXPECT_EQ(kind_of(await<ListingReply>(listing).result), StoreKind::kUnavailable);
    EXPECT_EQ(kind_of(await<HistoryReply>(history).result), StoreKind::kUnavailable);
    EXPECT_TRUE(log.contains("[velmar-dashboard] world fetch failed at me: identity reply without id/email"));
    EXPECT_FALSE(service->me());
}

// Dashboard 42 holds a legacy layout as version 1 and a document as version 2, so pinning and
// asking for the latest run different decoders on the same asset.
TEST_F(ServiceFixture, LoadsLegacyAndDocumentLayoutsAndRefusesATabHoldingALayout) {
    assets.add_dashboard({.id = 42, .name = "Desk", .owner = DashboardBackend::kMe,
                          .layouts = {std::string(kLegacyDesk), std::string(kDocDesk)}});
    assets.add_dashboard({.id = 50, .name = "Nested", .owner = DashboardBackend::kMe,
                          .layouts = {R"({"child":{"type":"tabs","tabs":[{"name":"Risk","child":{"type":"vsplit",)"
                                      R"("top":{"type":"component","typeId":"x","instanceId":"a"},)"
                                      R"("bottom":{"type":"component","typeId":"x","instanceId":"b"}}}]}})"}});

    // Pinning version 1 returns the older content, while the summary still reports 2 as the
    // latest.
    const LoadedReply legacy = await<LoadedReply>(service->load("42", VersionRef::pin(1)));
    ASSERT_TRUE(legacy.result) << legacy.result.error().describe();
    EXPECT_EQ(legacy.result->version, 1u);
    EXPECT_EQ(legacy.result->summary.latest, 2u);
    const auto tabs = legacy.result->doc.tabs();
    ASSERT_EQ(tabs.size(), 2u);
    EXPECT_EQ(tabs[0]->title, "Positions");
    // The legacy type name "Data View" is translated to "dataview.v1".
    EXPECT_EQ(tabs[0]->type_id, "dataview.v1");
    EXPECT_EQ(tabs[1]->title, "Notes");
    // Column widths are split from the component's shared properties and handed over separately
    // under its instance id; `feed` and `dataViewSpec` are not among them.
    EXPECT_EQ(json::write(legacy.result->foreign_personal.at("dv-1")), R"({"columnWidths":[80]})");

    const LoadedReply latest = await<LoadedReply>(service->load("42", VersionRef::latest()));
    ASSERT_TRUE(latest.result) << latest.result.error().describe();
    EXPECT_EQ(latest.result->version, 2u);
    ASSERT_EQ(latest.result->doc.tabs().size(), 1u);
    EXPECT_EQ(latest.result->doc.tabs()[0]->instance_id, "t-1");
    // The document's tab carries no legacy properties, so nothing personal is split off.
    EXPECT_TRUE(latest.result->foreign_personal.empty());

    const LoadedReply nested = await<LoadedReply>(service->load("50", VersionRef::latest()));
    EXPECT_EQ(kind_of(nested.result), StoreKind::kUnsupportedLayout);
    EXPECT_TRUE(log.contains("[velmar-dashboard] load 50 v1: layout did not decode (legacy layout: tab 'Risk' holds a "
                             "layout (vsplit), which a v1 tab cannot) -- UnsupportedLayout"));

    // Taken right before the load, so the difference counts that load's requests alone. Version 9
    // lies beyond the latest, 2, which the asset itself already reveals.
    const auto payloads_before = http->request_count();
    const LoadedReply missing = await<LoadedReply>(service->load("42", VersionRef::pin(9)));
    EXPECT_EQ(kind_of(missing.result), StoreKind::kNotFound);
    EXPECT_EQ(http->request_count(), payloads_before + 1) << "only the asset was read, no payload";

    const HistoryReply history = await<HistoryReply>(service->history("42"));
    ASSERT_TRUE(history.result);
    ASSERT_EQ(history.result->size(), 2u);
    // History runs oldest first: index 1 holds version 2.
    EXPECT_EQ((*history.result)[1].number, 2u);
    EXPECT_EQ((*history.result)[1].created_by, "user:7") << "authors come from the directory, which is empty here";
}

// The asset is found and its payload arrives with status 200, yet the `payloadType` inside is
// wrong. The loader must report a format error before it tries to decode the empty layout.
TEST_F(ServiceFixture, PayloadOfAnotherTypeIsAFormatError) {
    assets.add_dashboard({.id = 42, .name = "Desk", .owner = DashboardBackend::kMe, .layouts = {"{}"}});
    assets.set_override([](const HttpSeen& seen) -> std::optional<HttpAnswer> {
        if (seen.target.starts_with("/api/asset-payload")) return HttpAnswer{.body = R"({"payloadType":"ASSET_DASHBOARD","layout":{}})"};
        // An empty optional passes the request on to the ordinary dashboard routes, so the
        // override replaces the payload and leaves sign-in data and assets alone.
        return std::nullopt;
    });
    const LoadedReply loaded = await<LoadedReply>(service->load("42", VersionRef::latest()));
    EXPECT_EQ(kind_of(loaded.result), StoreKind::kFormatError);
    EXPECT_TRUE(log.contains("load 42 v1: payloadType 'ASSET_DASHBOARD' is not DASHBOARD -- FormatError"));
}

// Creating stores the document in the legacy shape: the single tab turns into a card with the
// tab's title around its component. The clash check then runs on the names the service already
// knows.
TEST_F(ServiceFixture, CreatesCommitsVersionOneAndRefusesOwnNamesLocally) {
    assets.add_dashboard({.id = 42, .name = "Desk", .owner = DashboardBackend::kMe, .layouts = {"{}"}});
    auto doc = DefinitionDoc::parse(kDocDesk);
    ASSERT_TRUE(doc);
    // The world must be complete before creating: a later refetch could add change notices of its
    // own and upset the `changed_ids()` check.
    settle();

    const CreatedReply created = await<CreatedReply>(service->create("Rates", "curve work", *doc));
    ASSERT_TRUE(created.result) << created.result.error().describe();
    EXPECT_EQ(created.result->name, "Rates");
    EXPECT_EQ(created.result->latest, 1u);
    // The service handles ids as strings and the backend as numbers, hence the conversion.
    const auto stored = assets.dashboard(std::stoll(created.result->id));
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->layouts.size(), 1u);
    EXPECT_EQ(stored->layouts[0],
              R"({"name":"Rates","child":{"type":"card","title":"Only","child":{"type":"component","typeId":"table.v1","instanceId":"t-1"}}})");
    EXPECT_EQ(changed_ids(), std::vector<std::string>{created.result->id});

    const auto requests = http->request_count();
    // "dESK" clashes with "Desk", so names are compared without regard to case. The error carries
    // the id of the dashboard that holds the name.
    const CreatedReply clash = await<CreatedReply>(service->create("dESK", "", *doc));
    EXPECT_EQ(clash.result.error(), DashboardError::name_exists("42", 1));
    EXPECT_EQ(http->request_count(), requests) << "a clash with an own name is found without a call";
}

// A create takes two steps, first the asset and then the commit of version 1. When the commit is
// refused, the asset would remain without a version, so the service deletes it again.
TEST_F(ServiceFixture, CreateWhoseCommitFailsRemovesTheOrphan) {
    assets.set_override([](const HttpSeen& seen) -> std::optional<HttpAnswer> {
        // Just the commit is refused; the request that creates the asset still reaches the
        // ordinary routes.
        if (seen.target.ends_with("/latest-version")) return HttpAnswer{.status = 409, .body = "busy"};
        return std::nullopt;
    });
    const CreatedReply created = await<CreatedReply>(service->create("Rates", "", DefinitionDoc{}));
    EXPECT_EQ(kind_of(created.result), StoreKind::kUnavailable);
    EXPECT_TRUE(log.contains("[velmar-dashboard] create: v1 commit: HTTP 409 -- busy"));
    // The delete may follow the reply, so frames keep running until the backend has seen it. The
    // path relies on the backend numbering the new asset 100.
    ASSERT_TRUE(run_until([&] { return requests_to("DELETE", "/api/asset/100") == 1; }));
    EXPECT_FALSE(assets.dashboard(100));
}

// A save names the version it was based on. Base 1 on a dashboard at version 1 produces version 2;
// base 3 on one at version 7 is a conflict, and the error carries the 7.
TEST_F(ServiceFixture, SavesANewVersionAndReportsAConflictWithTheServersLatest) {
    assets.add_dashboard({.id = 42, .name = "Desk", .owner = DashboardBackend::kMe, .layouts = {"{}"}});
    std::vector<std::string> seven(7, "{}");
    assets.add_dashboard({.id = 60, .name = "Busy", .owner = DashboardBackend::kMe, .layouts = seven});
    settle();

    const SavedReply saved = await<SavedReply>(service->save("42", 1, DefinitionDoc{}));
    ASSERT_TRUE(saved.result) << saved.result.error().describe();
    EXPECT_EQ(saved.result->number, 2u);
    EXPECT_EQ(saved.result->created_by, "ana@example.com");
    // An empty document is stored with nothing but the dashboard's name.
    EXPECT_EQ(assets.dashboard(42)->layouts.back(), R"({"name":"Desk"})");
    EXPECT_EQ(changed_ids(), std::vector<std::string>{"42"});

    // The conflict must cost exactly one more read of the asset, which is where the latest number
    // comes from.
    const auto reads_before = requests_to("GET", "/api/asset/60");
    const SavedReply conflict = await<SavedReply>(service->save("60", 3, DefinitionDoc{}));
    EXPECT_EQ(conflict.result.error(), DashboardError::conflict(7));
    EXPECT_EQ(requests_to("GET", "/api/asset/60"), reads_before + 1);

    const SavedReply unknown = await<SavedReply>(service->save("61", 1, DefinitionDoc{}));
    EXPECT_EQ(kind_of(unknown.result), StoreKind::kNotFound) << "a dashboard the listing never had";
}

// A server that takes the version but answers without its number: the asset tells the number, so
// the next save's base is the real one, not 0.
TEST_F(ServiceFixture, SaveWithAnUnreadableReplyReadsTheVersionBack) {
    assets.add_dashboard({.id = 42, .name = "Desk", .owner = DashboardBackend::kMe, .layouts = {"{}", "{}"}});
    // Listing first completes the world, so the overrides below meet the save's own requests.
    ASSERT_TRUE(await<ListingReply>(service->list()).result);
    assets.set_override([this](const HttpSeen& seen) -> std::optional<HttpAnswer> {
        if (!seen.target.ends_with("/save-version")) return std::nullopt;
        // The override removes itself on its first hit. The dashboard is then stored again with
        // three layouts, as if the save had landed, and the read that follows gets version 3 from
        // the ordinary routes.
        assets.set_override({});
        assets.add_dashboard({.id = 42, .name = "Desk", .owner = DashboardBackend::kMe, .layouts = {"{}", "{}", "{}"}});
        return HttpAnswer{.body = "<html>ok</html>"};
    });
    const SavedReply saved = await<SavedReply>(service->save("42", 2, DefinitionDoc{}));
    ASSERT_TRUE(saved.result) << saved.result.error().describe();
    EXPECT_EQ(saved.result->number, 3u);

    // Now the body is valid JSON without a number, and reading the asset back fails too. With no
    // source left for the version, the save cannot be reported as done.
    assets.set_override([](const HttpSeen& seen) -> std::optional<HttpAnswer> {
        if (seen.target.ends_with("/save-version")) return HttpAnswer{.body = "{}"};
        if (seen.target == "/api/asset/42") return HttpAnswer{.status = 500, .body = "down"};
        return std::nullopt;
    });
    const SavedReply unknown = await<SavedReply>(service->save("42", 3, DefinitionDoc{}));
    EXPECT_EQ(kind_of(unknown.result), StoreKind::kUnavailable);

    // A 2xx page that is not the server's answer, and the asset holds nothing after the base: the
    // edit was not saved, whatever the status said.
    assets.set_override([](const HttpSeen& seen) -> std::optional<HttpAnswer> {
        if (seen.target.ends_with("/save-version")) return HttpAnswer{.body = "<html>gateway</html>"};
        return std::nullopt;
    });
    // Base 3 is also the newest version the asset has. Without a version 4 there, nothing shows
    // that the save took place.
    const SavedReply unsaved = await<SavedReply>(service->save("42", 3, DefinitionDoc{}));
    EXPECT_EQ(kind_of(unsaved.result), StoreKind::kUnavailable);
    EXPECT_EQ(assets.dashboard(42)->layouts.size(), 3u);
}

// One run through the operations that change a dashboard without writing a layout, checking the
// backend's state after the successful changes and the notices at the end.
TEST_F(ServiceFixture, RenamesSharesAndDeletes) {
    assets.add_dashboard({.id = 42, .name = "Desk", .owner = DashboardBackend::kMe, .layouts = {"{}"}});
    assets.add_dashboard({.id = 43, .name = "Rates", .owner = DashboardBackend::kMe, .layouts = {"{}"}});
    settle();

    // "rates" meets "Rates" on dashboard 43, so the rename is refused with that dashboard's id.
    EXPECT_EQ(await<MetaReply>(service->rename("42", "rates")).result.error(), DashboardError::name_exists("43", 1));
    EXPECT_TRUE(await<MetaReply>(service->rename("42", "DESK")).result) << "its own name is no clash";
    EXPECT_EQ(assets.dashboard(42)->name, "DESK");
    EXPECT_TRUE(await<MetaReply>(service->describe("42", "the morning view")).result);
    EXPECT_EQ(assets.dashboard(42)->description, "the morning view");

    EXPECT_TRUE(await<MetaReply>(service->set_visibility("42", true)).result);
    EXPECT_EQ(assets.public_grants(), std::set<std::int64_t>{42});
    const ListingReply listing = await<ListingReply>(service->list());
    ASSERT_TRUE(listing.result);
    EXPECT_EQ(listing.result->front().name, "DESK");
    EXPECT_EQ(listing.result->front().visibility, Visibility::kOrganisation);

    EXPECT_TRUE(await<MetaReply>(service->delete_doc("43")).result);
    // The second delete finds the dashboard gone and says so, where repeating it might have passed
    // as a success.
    EXPECT_EQ(kind_of(await<MetaReply>(service->delete_doc("43")).result), StoreKind::kNotFound);
    // Rename, description and visibility each announce 42, and the delete announces 43. The
    // refused rename and the second delete announce nothing.
    EXPECT_EQ(changed_ids(), (std::vector<std::string>{"42", "42", "42", "43"}));
}

// A visibility change whose answer was lost on the way back: the PUBLIC ACCESS role's grants,
// read after it, say whether the backend made it; grants that cannot be read leave it unconfirmed.
TEST_F(ServiceFixture, AVisibilityChangeWhoseReplyWasLostIsReadFromThePublicGrants) {
    assets.add_dashboard({.id = 42, .name = "Desk", .owner = DashboardBackend::kMe, .layouts = {"{}"}});
    settle();
    struct Case {
        const char* name;
        bool lands;          // the backend carries the patch out before the connection drops
        bool grants_answer;  // the grants listing read after it answers
        // Whether the reply should report success.
        bool done;
        std::string line;
    };
    const Case kCases[] = {
        {"made", true, true, true, "[velmar-dashboard] set_visibility 42: the reply was lost; the PUBLIC ACCESS grants show it -- done"},
        {"never landed", false, true, false,
         "[velmar-dashboard] set_visibility 42: the reply was lost; the PUBLIC ACCESS grants do not show it -- not changed"},
        {"grants unreadable", true, false, false,
         "[velmar-dashboard] set_visibility 42: not confirmed -- the reply was lost and the PUBLIC ACCESS grants could not "
         "be read (Unavailable)"},
    };
    // The visibility the next case asks for. It flips after a patch that landed, so each case
    // requests a real change: the first makes 42 public, the second tries to make it private and
    // is dropped, the third makes it private.
    bool make_public = true;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Taken before the request, as the value to expect when the patch does not land.
        const bool was_public = assets.public_grants().contains(42);
        assets.set_override([&](const HttpSeen& seen) -> std::optional<HttpAnswer> {
            if (seen.method == "PATCH" && seen.target == "/api/auth/role/3") {
                // The connection drops before the routes see the patch, so the grants stay as they
                // were.
                if (!c.lands) return HttpAnswer{.drop = true};
                // Swapped before `serve()` runs again below. `serve()` consults the override, so
                // with this one still installed the patch would come straight back here instead of
                // reaching the routes.
                assets.set_override([&](const HttpSeen& later) -> std::optional<HttpAnswer> {
                    if (!c.grants_answer && later.target == "/api/auth/role/3/grant") return HttpAnswer{.status = 500, .body = "down"};
                    return std::nullopt;
                });
                // Carries out the patch and discards its answer; the service sees nothing but the
                // dropped connection.
                assets.serve(seen);
                return HttpAnswer{.drop = true};
            }
            return std::nullopt;
        });
        const MetaReply reply = await<MetaReply>(service->set_visibility("42", make_public));
        // Cleared before the case ends, because the handlers hold references to this iteration's
        // variables.
        assets.set_override({});
        EXPECT_EQ(reply.result.has_value(), c.done);
        if (!c.done) EXPECT_EQ(kind_of(reply.result), StoreKind::kUnavailable);
        EXPECT_TRUE(log.contains(c.line)) << c.line;
        // Asks the backend directly and not the service. In the third case the change was made
        // although the reply could not confirm it.
        EXPECT_EQ(assets.public_grants().contains(42), c.lands ? make_public : was_public);
        if (c.lands) make_public = !make_public;
    }
}

}  // namespace
}  // namespace velmar::velmar_dashboard
