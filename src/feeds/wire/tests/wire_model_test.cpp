/*
 * The tests drive WireModel directly and watch two things: the lists it holds, and the generation
 * counters that tell the pane what to rebuild. The counter checks matter as much as the contents,
 * since a needless bump costs a rebuild and a lacking one leaves the pane stale.
 */
#include "feeds/wire/wire_model.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmar::wire {
namespace {

using Level = WireNotice::Level;

FeedEntry listed(std::string id) {
    FeedEntry entry;
    entry.id = std::move(id);
    return entry;
}

std::vector<std::string> notice_texts(const WireModel& model) {
    std::vector<std::string> texts;
    for (const WireNotice& notice : model.notices) texts.push_back(notice.text);
    return texts;
}

TEST(WireModelNotices, OneInformationNoticeAndAtMostFour) {
    WireModel model;
    model.push_notice(Level::kInfo, "i1");
    model.push_notice(Level::kInfo, "i2");
    EXPECT_EQ(notice_texts(model), (std::vector<std::string>{"i2"}));
    // The first error removes i2, because a push of either level clears the information notice.
    for (const char* error : {"e1", "e2", "e3", "e4"}) model.push_notice(Level::kError, error);
    EXPECT_EQ(notice_texts(model), (std::vector<std::string>{"e1", "e2", "e3", "e4"}));
    model.push_notice(Level::kError, "e5");
    model.push_notice(Level::kInfo, "i3");
    // Pushing e5 drops e1, and pushing i3 makes five again and drops e2, so the oldest go first
    // whatever the level.
    EXPECT_EQ(notice_texts(model), (std::vector<std::string>{"e3", "e4", "e5", "i3"}));

    const std::uint64_t before = model.notices_gen;
    // Four notices are held, so index 4 is one past the end: nothing is removed and the counter
    // stays.
    model.on_event({WireIntent::DismissNotice{4}});
    EXPECT_EQ(model.notices_gen, before);
    model.on_event({WireIntent::DismissNotice{0}});
    EXPECT_EQ(notice_texts(model), (std::vector<std::string>{"e4", "e5", "i3"}));
    EXPECT_EQ(model.notices_gen, before + 1);
}

TEST(WireModelIntents, QueueRequestsAndMarkBusyOnce) {
    WireModel model;
    EXPECT_TRUE(model.on_event({WireIntent::PublishNow{"a"}}));
    EXPECT_TRUE(model.on_event({WireIntent::PublishNow{"a"}}));
    EXPECT_TRUE(model.on_event({WireIntent::CancelSchedule{"b"}}));
    EXPECT_TRUE(model.on_event({WireIntent::Refresh{}}));
    EXPECT_TRUE(model.on_event({WireIntent::Select{"a"}}));
    EXPECT_FALSE(model.on_event({WireIntent::ShowOnDashboard{dataview::FeedAddress::make("c", "t")}}));

    std::vector<std::size_t> kinds;
    for (const WireRequest& request : model.requests) kinds.push_back(request.value.index());
    // The numbers are WireRequest's alternative indexes: PublishNow twice, CancelSchedule,
    // Refresh. Select queues nothing, and neither does ShowOnDashboard.
    EXPECT_EQ(kinds, (std::vector<std::size_t>{2, 2, 1, 0}));
    EXPECT_EQ(model.busy, (std::vector<std::string>{"a", "b"}));
    // The second publish of "a" is queued again, but finds the id already busy and does not bump.
    EXPECT_EQ(model.busy_gen, 2u);
}

TEST(WireModelGuards, EqualInputsBumpNothing) {
    WireModel model;
    model.set_rows({{"ch", "Channel"}});
    model.replace_key({{"a", "in 5 min"}});
    const std::uint64_t changed = model.changed;
    model.set_rows({{"ch", "Channel"}});
    model.replace_key({{"a", "in 5 min"}});
    EXPECT_EQ(model.changed, changed);
    model.set_rows({{"ch", "Renamed"}});
    // Only the two label lists that differed counted, the first one and the renamed one.
    EXPECT_EQ(model.inputs_gen, 2u);
    EXPECT_EQ(model.changed, changed + 1);

    // View offers share the inputs counter and compare by value, the specification included.
    ViewOffer offer{"Desk", "Positions", {}, true, false, 0};
    model.apply({offer});
    model.apply({offer});
    EXPECT_EQ(model.inputs_gen, 3u);
    offer.spec.name = "Renamed";
    model.apply({offer});
    EXPECT_EQ(model.inputs_gen, 4u);
    EXPECT_EQ(model.views.front().spec.name, "Renamed");
}

TEST(WireModelListing, PrunesBusyIdsThatLeft) {
    WireModel model;
    model.mark_busy("a");
    model.mark_busy("b");
    model.replace_entries({listed("a"), listed("b")});
    // Both ids are listed, so nothing is pruned and the count stays at the two marks.
    EXPECT_EQ(model.busy_gen, 2u);
    EXPECT_EQ(model.entries_gen, 1u);
    model.replace_entries({listed("b")});
    EXPECT_EQ(model.busy, (std::vector<std::string>{"b"}));
    EXPECT_EQ(model.busy_gen, 3u);
    EXPECT_EQ(model.entries_gen, 2u);
    ASSERT_NE(model.find("b"), nullptr);
    EXPECT_EQ(model.find("a"), nullptr);
}

}  // namespace
}  // namespace velmar::wire
