/*
 * Checks the list rows and the detail panel against one shared scene of three subscriptions, s1 to
 * s3, and two signals, s4 and s5. The row tests call feed_list_rows directly. The detail tests
 * drive a WireDetail through set_item and set_bounds, then read back its facts and counters, paint
 * it into a recording sink or send it presses and releases. The expected texts and counts come
 * from that scene, so a change to its entries shows up here.
 */
#include "feeds/wire_pane/feed_rows.hpp"

#include <gtest/gtest.h>

#include "feeds/wire_pane/tests/feeds_scene.hpp"
#include "feeds/wire_pane/wire_detail.hpp"
#include "tests/support/paint/recording_sink.hpp"
#include "ui/ui_edit/tests/golden_scene.hpp"

namespace velmar::wire_pane {
namespace {

TEST(FeedListRows, WordEveryCellFromTheEntry) {
    const wire::WireModel model = feeds_scene::model();
    const principals::Directory people = feeds_scene::directory();
    const std::vector<FeedListRow> rows = feed_list_rows(model, false, &people, "");
    // Stops the test on a wrong count, since the loop below reads kRows by the same index.
    ASSERT_EQ(rows.size(), 3u);
    struct Expected {
        std::string_view channel, schedule, status, owner;
        bool error, busy;
    };
    // In listing order, as rows are compared by position and not by id.
    const Expected kRows[] = {
        {"Risk desk", "live", "OK", "Ana Lindqvist", false, false},
        {"Risk desk", "At minute 0/5", "Pending", "Bo Chen", false, true},
        {"ch-unlabelled", "At 9 AM", "Error", "", true, false},  // no label: the raw id
    };
    for (std::size_t index = 0; index < rows.size(); ++index) {
        SCOPED_TRACE(rows[index].id);
        EXPECT_EQ(rows[index].channel, kRows[index].channel);
        EXPECT_EQ(rows[index].schedule, kRows[index].schedule);
        EXPECT_EQ(rows[index].status, kRows[index].status);
        EXPECT_EQ(rows[index].owner_name, kRows[index].owner);
        EXPECT_EQ(rows[index].is_error, kRows[index].error);
        EXPECT_EQ(rows[index].busy, kRows[index].busy);
    }
    // The signal owned by an id the directory does not know has no owner.
    const std::vector<FeedListRow> signals = feed_list_rows(model, true, &people, "");
    // Must hold before the second signal is read.
    ASSERT_EQ(signals.size(), 2u);
    EXPECT_FALSE(signals[1].owner);
}

TEST(FeedListRows, TheFilterMatchesLowerCasedFieldsOfOneKind) {
    const wire::WireModel model = feeds_scene::model();
    const principals::Directory people = feeds_scene::directory();
    // Each query hits a different cell: "risk" the channel label of s1 and s2, "bo chen" an owner,
    // "9 am" the schedule in words. They are written in lower case because the filter expects its
    // query that way.
    const std::pair<std::string_view, std::vector<std::string>> kCases[] = {
        {"", {"s1", "s2", "s3"}}, {"risk", {"s1", "s2"}}, {"bo chen", {"s2"}}, {"9 am", {"s3"}},
        {"morning-report", {}},  // a signal's topic never shows among subscriptions
    };
    for (const auto& [query, ids] : kCases) {
        SCOPED_TRACE(query);
        std::vector<std::string> found;
        for (const FeedListRow& row : feed_list_rows(model, false, &people, query)) found.push_back(row.id);
        EXPECT_EQ(found, ids);
    }
}

// A value wider than the room beside the caption column ends in "…" and fits; a wide panel shows
// every fact whole; the room never falls under 120.
TEST(FeedDetail, FactsAreFittedToThePanelWithAnEllipsis) {
    const wire::WireModel model = feeds_scene::model();
    const principals::Directory people = feeds_scene::directory();
    WireDetail detail;
    // s3 serves here because its Shape value is long enough to need cutting in a narrow panel.
    detail.set_item(model.find("s3"), nullptr, &people, model.channel_labels, false, ui_edit::fonts());
    detail.set_bounds({0, 0, 800, 500}, ui_edit::fonts());
    // At 800 wide nothing is cut, which gives the baseline for the narrow case.
    EXPECT_EQ(detail.shown_facts(), detail.facts());

    detail.set_bounds({0, 0, 150, 500}, ui_edit::fonts());  // under the floor: 120 of room
    // Fitting may shorten a value but not drop a fact; the loop relies on both lists having the
    // same length.
    ASSERT_EQ(detail.shown_facts().size(), detail.facts().size());
    bool any_cut = false;
    for (std::size_t index = 0; index < detail.facts().size(); ++index) {
        const std::string& whole = detail.facts()[index].value;
        const std::string& shown = detail.shown_facts()[index].value;
        SCOPED_TRACE(whole);
        EXPECT_LE(ui_paint::text_width(shown, 13, 18, ui_edit::fonts()), 120.0f);
        if (shown == whole) continue;
        any_cut = true;
        ASSERT_TRUE(shown.ends_with("\u2026"));
        // The ellipsis takes three bytes in UTF-8, so dropping three leaves the kept part, which
        // has to be a prefix of the whole value.
        EXPECT_TRUE(whole.starts_with(shown.substr(0, shown.size() - 3)));
    }
    // Without this the loop would also pass if every value had been left whole.
    EXPECT_TRUE(any_cut) << "\"Tree · Strategy · Exposure\" does not fit 120";
}

// The header's owner square: a photo tile (keyed by the owner) and no initials when the directory
// holds the owner's photo; initials on the tint otherwise.
TEST(FeedDetail, TheOwnersPhotoTakesThePlaceOfTheInitials) {
    const wire::WireModel model = feeds_scene::model();
    // Each pass builds its own directory and panel, so nothing from the photo case carries into
    // the initials case.
    for (const bool photo : {true, false}) {
        SCOPED_TRACE(photo);
        principals::Directory people;
        // This principal has to be the owner of s1 for the panel to find the name; "Ana Lindqvist"
        // gives the initials "AL" looked for below.
        principals::User ana{principals::PrincipalId::user("ana@example.com"), "ana", 7, "Ana Lindqvist",
                             photo ? principals::PhotoState::kPresent : principals::PhotoState::kAbsent};
        people.apply(principals::UsersAnswer{{ana}});
        WireDetail detail;
        detail.set_item(model.find("s1"), nullptr, &people, model.channel_labels, false, ui_edit::fonts());
        detail.set_bounds({0, 0, 380, 500}, ui_edit::fonts());
        test_support::RecordingSink sink;
        // Read after set_item and set_bounds, so that only shaping done by paint itself could move
        // the count.
        const std::uint64_t shaped = detail.shaped_count();
        detail.paint(sink, ui_paint::Theme::light(), ui_edit::fonts());
        EXPECT_EQ(detail.shaped_count(), shaped) << "painting shapes nothing";
        const auto images = sink.of(test_support::PaintOp::Kind::kImage);
        const auto texts = sink.of(test_support::PaintOp::Kind::kText);
        const bool initials = std::ranges::any_of(texts, [](const auto* op) { return op->text == "AL"; });
        EXPECT_EQ(initials, !photo);
        // A hard stop, because the next check reads the first image.
        ASSERT_EQ(images.size(), photo ? 1u : 0u);
        if (photo) EXPECT_EQ(images[0]->texture, principals::AvatarKey::hash(ana.principal));
    }
}

TEST(FeedDetail, FactsAndTextFollowTheEntry) {
    const wire::WireModel model = feeds_scene::model();
    const principals::Directory people = feeds_scene::directory();
    // One panel is reused for all the entries below, so a value left over from the previous entry
    // would fail the checks.
    WireDetail detail;
    detail.set_bounds({0, 0, 380, 500}, ui_edit::fonts());

    // A failing subscription without owner or next run: muted dashes and the last error.
    detail.set_item(model.find("s3"), nullptr, &people, model.channel_labels, false, ui_edit::fonts());
    // The whole list is compared, so the order of the facts counts as well as their text and tone.
    EXPECT_EQ(detail.facts(), (std::vector<FactRow>{{"Topic", "pnl", FactTone::kNormal},
                                                 {"Channel", "ch-unlabelled", FactTone::kNormal},
                                                 {"Publishes", "At 9 AM", FactTone::kNormal},
                                                 {"Next fire", "—", FactTone::kMuted},
                                                 {"Owner", "—", FactTone::kMuted},
                                                 {"Status", "Error", FactTone::kError},
                                                 {"Shape", "Tree · Strategy · Exposure", FactTone::kNormal}}));
    EXPECT_EQ(detail.text_heading(), "Last error");
    EXPECT_NE(detail.request_fields(), nullptr) << "a failing subscription still shows its request";

    // A signal with an empty topic shows dashes, no shape and its description.
    const std::string next = "in 5 min";
    // The next-run text is handed in ready-made and shown as given; the null passed for s3 above
    // became a muted dash.
    detail.set_item(model.find("s5"), &next, &people, model.channel_labels, false, ui_edit::fonts());
    EXPECT_EQ(detail.title(), "—");
    // One fewer than the seven of s3, as the Shape row is gone.
    EXPECT_EQ(detail.facts().size(), 6u);
    EXPECT_EQ(detail.facts()[3], (FactRow{"Next fire", "in 5 min", FactTone::kNormal}));
    EXPECT_EQ(detail.text_heading(), "");
    detail.set_item(model.find("s4"), nullptr, &people, model.channel_labels, false, ui_edit::fonts());
    EXPECT_EQ(detail.text_heading(), "Description");
    EXPECT_EQ(detail.subtitle(), "Signal · Operations");
    EXPECT_EQ(detail.request_fields(), nullptr) << "signals have no request";

    // A subscription whose request did not read says so.
    feed_service::FeedEntry unread = *model.find("s1");
    // Works on a copy, so the model's own s1 keeps its request.
    unread.spec.reset();
    detail.set_item(&unread, nullptr, &people, model.channel_labels, false, ui_edit::fonts());
    EXPECT_EQ(detail.facts().back(), (FactRow{"Request", "spec unreadable", FactTone::kMuted}));

    // While busy the buttons arm nothing.
    detail.set_item(&unread, nullptr, &people, model.channel_labels, true, ui_edit::fonts());
    detail.set_bounds({0, 0, 380, 500}, ui_edit::fonts());
    // The point lies on the publish button near the panel's foot. Even while busy the panel takes
    // the press; only the release shows that nothing was armed.
    EXPECT_TRUE(detail.press({30, 470}));
    EXPECT_EQ(detail.release({30, 470}).kind, DetailAction::Kind::kNone);
    // Same entry and same point with busy cleared, so the flag alone accounts for the different
    // result.
    detail.set_item(&unread, nullptr, &people, model.channel_labels, false, ui_edit::fonts());
    EXPECT_TRUE(detail.press({30, 470}));
    EXPECT_EQ(detail.release({30, 470}).kind, DetailAction::Kind::kPublishNow);
    EXPECT_TRUE(detail.press({30, 470}));
    // The press armed the button, but an action needs the release on it too.
    EXPECT_EQ(detail.release({300, 300}).kind, DetailAction::Kind::kNone) << "released outside";
}

TEST(FeedDetail, RequestListsLoadOnlyForAnotherRequest) {
    const wire::WireModel model = feeds_scene::model();
    const principals::Directory people = feeds_scene::directory();
    WireDetail detail;
    detail.set_bounds({0, 0, 380, 560}, ui_edit::fonts());
    // Only the entry varies between calls, so a change in the load count comes from the entry
    // shown.
    const auto show = [&](const feed_service::FeedEntry* entry) {
        detail.set_item(entry, nullptr, &people, model.channel_labels, false, ui_edit::fonts());
    };
    show(model.find("s1"));
    ASSERT_NE(detail.request_fields(), nullptr);
    EXPECT_EQ(detail.request_loads(), 1u);
    EXPECT_GT(detail.request_rect().height, 0.0f);

    show(model.find("s1"));  // the same feed, the same request: the lists stay as they are
    EXPECT_EQ(detail.request_loads(), 1u);
    // Deselecting hides the fields without forgetting which request is loaded, so the count is
    // still 1 when s1 comes back.
    show(nullptr);  // nothing selected keeps them for the feed's return
    EXPECT_EQ(detail.request_fields(), nullptr);
    show(model.find("s1"));
    EXPECT_EQ(detail.request_loads(), 1u);
    show(model.find("s2"));  // another feed with an equal request loads again
    EXPECT_EQ(detail.request_loads(), 2u);
    show(model.find("s4"));  // a signal has none
    EXPECT_EQ(detail.request_fields(), nullptr);
    EXPECT_EQ(detail.request_rect().height, 0.0f);
    // Unlike deselecting, showing a signal in between does drop the loaded request: s2, s4, s2
    // costs a third load.
    show(model.find("s2"));
    EXPECT_EQ(detail.request_loads(), 3u);

    // A press and release in the lists act on nothing but the lists.
    const Rect lists = detail.request_rect();
    EXPECT_TRUE(detail.press({lists.x + lists.width - 40, lists.y + 60}));
    EXPECT_EQ(detail.release({lists.x + 10, lists.y + 60}).kind, DetailAction::Kind::kNone);
    show(model.find("s2"));
    // Pointer input in the lists does not make the same feed count as a new request.
    EXPECT_EQ(detail.request_loads(), 3u);
}

}  // namespace
}  // namespace velmar::wire_pane
