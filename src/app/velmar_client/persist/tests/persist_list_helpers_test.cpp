// The persistence host's list helpers: visit filter, history rows, replay ids and the live view
// with its cache.
#include <gtest/gtest.h>

#include <memory>

#include "access/principals/directory.hpp"
#include "app/velmar_client/persist/list_helpers.hpp"

namespace velmar::velmar_client {
namespace {

namespace dp = dashboard_persist;

dp::DashboardSummary summary_owned_by(std::string id, std::string owner) {
    dp::DashboardSummary row;
    row.id = std::move(id);
    row.owner = std::move(owner);
    return row;
}

docking::SavedHalf half_text(std::string text) { return std::make_shared<const std::string>(std::move(text)); }

json::Value parsed_json(std::string_view text) { return *json::parse(text); }

}  // namespace

TEST(PersistListHelpers, VisitKeepsTheOwnersRowsAndReplayTheirIds) {
    const std::vector<dp::DashboardSummary> listing{summary_owned_by("d-1", "ana"), summary_owned_by("d-2", "bo"),
                                                    summary_owned_by("d-3", "ana"), summary_owned_by("d-4", "Ana")};
    const std::vector<dp::DashboardSummary> theirs = visit_filter(listing, "ana");
    ASSERT_EQ(theirs.size(), 2u);
    EXPECT_EQ(theirs[0].id, "d-1");
    EXPECT_EQ(theirs[1].id, "d-3");
    EXPECT_TRUE(visit_filter(listing, "cy").empty());
    // A replay opens what its user may read: their own rows and the organisation's, never
    // another user's private one (the store would answer PermissionDenied).
    std::vector<dp::DashboardSummary> shared = listing;
    shared[1].visibility = dp::Visibility::kOrganisation;
    EXPECT_EQ(replay_ids(shared, "ana"), (std::vector<std::string>{"d-1", "d-2", "d-3"}));
    EXPECT_EQ(replay_ids(shared, "bo"), (std::vector<std::string>{"d-2"}));
    // a grant to the user alone opens another user's private dashboard too
    EXPECT_EQ(replay_ids(shared, "bo", {"d-3"}), (std::vector<std::string>{"d-2", "d-3"}));
}

TEST(PersistListHelpers, HistoryRowsNameTheAuthorAndTheUtcMinute) {
    principals::Directory directory;
    directory.apply(principals::UsersAnswer{{
        {principals::PrincipalId::user("ana"), "ana", std::nullopt, "Ana Diaz", principals::PhotoState::kPresent},
        {principals::PrincipalId::user("bo"), "bo", std::nullopt, "Bo Lind", principals::PhotoState::kAbsent},
    }});
    const std::vector<HistoryRow> rows = history_rows(
        {{"ana", 0, 1}, {"bo", 951'782'400'000, 2}, {"ghost@example.org", 1'709'802'300'000, 3}}, directory);
    const auto hash = [](std::string_view id) {
        return principals::AvatarKey::hash(principals::PrincipalKind::kUser, id);
    };
    EXPECT_EQ(rows,
              (std::vector<HistoryRow>{
                  {hash("ana"), "Ana Diaz", "", 1, true},  // a seeded version: no time shown
                  {hash("bo"), "Bo Lind", "2000-02-29 00:00", 2, false},
                  {hash("ghost@example.org"), "ghost@example.org", "2024-03-07 09:05", 3, false},  // unknown author
              }));
}

TEST(PersistListHelpers, LiveViewParsesEachConfigTextOnce) {
    const docking::SavedHalf config = half_text(R"({"rows":10})");
    const docking::SavedHalf personal = half_text(R"({"scroll":3})");
    const std::vector<ComponentSnapshot> pane{
        {"Orders", "dataview.v1", "t-1", config, personal},
        {"Loose", "dataview.v1", std::nullopt, config, personal},  // no instance id: nothing cached
    };
    LiveCache cache;
    const std::vector<LiveComponent> first = live_components(pane, 7, cache);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].title, "Orders");
    EXPECT_EQ(first[0].config, parsed_json(R"({"rows":10})"));
    EXPECT_EQ(first[0].personal, personal);
    EXPECT_EQ(cache.seen_keys, (std::set<LiveCache::Key>{{7, "t-1"}}));

    // The cached value stands in for a parse: a doctored one shows through on the same text object.
    const LiveCache::Key key{7, "t-1"};
    cache.parsed_configs.at(key).second = parsed_json("42");
    const std::vector<LiveComponent> again = live_components(pane, 7, cache);
    EXPECT_EQ(again[0].config, parsed_json("42"));
    EXPECT_EQ(again[0].personal, nullptr);  // unchanged since it was passed on
    EXPECT_EQ(again[1].config, parsed_json(R"({"rows":10})"));
    EXPECT_EQ(again[1].personal, personal);

    // A new text object with the same content is parsed again; another owner has its own keys.
    std::vector<ComponentSnapshot> changed = pane;
    changed[0].config = half_text(*config);
    changed[0].personal = half_text(*personal);
    const std::vector<LiveComponent> renewed = live_components(changed, 7, cache);
    EXPECT_EQ(renewed[0].config, parsed_json(R"({"rows":10})"));
    EXPECT_EQ(renewed[0].personal, changed[0].personal);
    EXPECT_EQ(live_components(pane, 8, cache)[0].personal, personal);
}

TEST(PersistListHelpers, ConfigThatIsNotJsonIsAbsentButListed) {
    const std::vector<ComponentSnapshot> pane{{"Broken", "dataview.v1", "t-1", half_text("{oops"), nullptr},
                                              {"Bare", std::nullopt, std::nullopt, nullptr, nullptr}};
    LiveCache cache;
    for (bool cached : {false, true}) {
        SCOPED_TRACE(cached ? "with a cache" : "without a cache");
        testing::internal::CaptureStderr();
        const std::vector<LiveComponent> got = cached ? live_components(pane, 1, cache) : live_components(pane);
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_EQ(got.size(), 2u);
        EXPECT_FALSE(got[0].config);
        EXPECT_FALSE(got[1].config);
        EXPECT_TRUE(err.starts_with("[persist] a component's config half is not JSON (")) << err;
        EXPECT_TRUE(err.ends_with(") -- treated as absent (degrade, loudly)\n")) << err;
    }
    EXPECT_TRUE(cache.parsed_configs.empty());
}

TEST(PersistListHelpers, RemoveByKeyTakesEveryElementOfTheKeyAndKeepsTheOrder) {
    using List = std::deque<std::pair<std::string, std::uint32_t>>;
    List list{{"a", 1}, {"b", 2}, {"a", 3}, {"c", 4}};
    remove_by_key(list, std::string("a"));
    EXPECT_EQ(list, (List{{"b", 2}, {"c", 4}}));
    remove_by_key(list, std::string("z"));  // none of that key: untouched
    EXPECT_EQ(list, (List{{"b", 2}, {"c", 4}}));
}

}  // namespace velmar::velmar_client
