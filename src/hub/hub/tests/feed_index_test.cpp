#include "hub/hub/feed_index.hpp"

#include <gtest/gtest.h>

#include "hub/hub/session.hpp"

namespace velmar::hub {
namespace {

std::shared_ptr<const TranscriptEvent> publication(std::string id, std::int64_t time, std::string topic = "prices",
                                                   std::string tool = "seamRequestData", bool complete = true) {
    auto event = std::make_shared<TranscriptEvent>();
    event->id = std::move(id);
    event->time = time;
    event->channel = "feeds";
    event->kind = static_cast<std::uint8_t>(TranscriptEventKind::kScheduled);
    event->complete = complete;
    event->tool = std::move(tool);
    event->request = json::Object{{"topic", json::Value(std::move(topic))}};
    return event;
}

std::vector<std::string> ids_of(const FeedIndex& index, const char* topic = "prices") {
    std::vector<std::string> ids;
    const auto found = index.entries().find(FeedKey{"feeds", topic});
    if (found != index.entries().end())
        for (const FeedItem& item : found->second.items) ids.push_back(item.id);
    return ids;
}

FeedBuild build(EventSnapshot events, std::shared_ptr<const FeedIndex> previous = nullptr) {
    return FeedIndex::build(std::make_shared<const EventSnapshot>(std::move(events)), std::move(previous), {});
}

TEST(FeedIndex, KeepsTheTwoLatestPublicationsOfEachFeed) {
    struct Case {
        const char* what;
        EventSnapshot events;
        std::vector<std::string> ids;
    };
    const Case cases[] = {
        {"latest two", {publication("a", 1), publication("b", 3), publication("c", 2)}, {"c", "b"}},
        {"an older fourth changes nothing",
         {publication("a", 1), publication("b", 3), publication("c", 2), publication("d", 0)},
         {"c", "b"}},
        {"equal times by id", {publication("y", 5), publication("x", 5)}, {"x", "y"}},
        {"failed runs, other tools and kinds skipped",
         {publication("a", 1, "prices", "seamRequestData", false), publication("b", 2, "prices", "echo"),
          publication("c", 3, "prices", "Brix:dataview:requestData")},
         {"c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ids_of(*build(c.events).index), c.ids);
    }
}

TEST(FeedIndex, LabelsSayWhetherAComparisonIsPossible) {
    const auto one = build({publication("a", 1)});
    EXPECT_EQ(one.index->entries().begin()->second.label, "Show changes · prices — two events needed");
    const auto two = build({publication("a", 1), publication("b", 2)});
    EXPECT_EQ(two.index->entries().begin()->second.label, "Show changes · prices");
}

TEST(FeedIndex, ChangeIgnoresMovedPositions) {
    const auto first = build({publication("a", 1), publication("b", 2)});
    auto unrelated = std::make_shared<TranscriptEvent>();
    unrelated->id = "m";
    const auto shifted = build({unrelated, publication("a", 1), publication("b", 2)}, first.index);
    EXPECT_FALSE(shifted.changed);
    EXPECT_TRUE(build({publication("a", 1), publication("c", 2)}, first.index).changed);
    EXPECT_FALSE(build({}, build({}).index).changed);
}

TEST(FeedIndex, AnswersOnlyWhileBuiltForTheSessionsCurrentEvents) {
    HubSession session("ann@example.org");
    session.set_events({publication("a", 1), publication("b", 2), publication("c", 3, "volumes")});
    FeedBuild built = FeedIndex::build(session.events(), session.feed_index(), session.stamp());
    EXPECT_FALSE(FeedIndex::pair(session, "feeds", "prices"));  // nothing adopted yet
    ASSERT_TRUE(session.adopt_feed_index(built));
    EXPECT_EQ(session.index_changes(), 1u);

    const auto pair = FeedIndex::pair(session, "feeds", "prices");
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->first->id, "a");
    EXPECT_EQ(pair->second->id, "b");
    EXPECT_FALSE(FeedIndex::pair(session, "feeds", "volumes"));  // one publication
    EXPECT_EQ(FeedIndex::topics(session, "feeds").size(), 2u);

    session.set_events({publication("a", 1), publication("b", 2)});  // the index is now stale
    EXPECT_FALSE(FeedIndex::pair(session, "feeds", "prices"));
    EXPECT_TRUE(FeedIndex::topics(session, "feeds").empty());
    EXPECT_FALSE(session.adopt_feed_index(built));  // built for the old snapshot
}

}  // namespace
}  // namespace velmar::hub
