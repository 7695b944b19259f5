#include "feeds/wire_pane/wire_form.hpp"

#include <gtest/gtest.h>

#include "feeds/wire_pane/tests/feeds_scene.hpp"
#include "paint/ui_paint/widgets.hpp"
#include "tests/support/paint/recording_sink.hpp"
#include "ui/ui_edit/tests/golden_scene.hpp"

namespace velmar::wire_pane {
namespace {

using ui_edit::fonts;

const std::vector<ChannelChoice> kFormChannels = {{"ch-risk", "Risk desk"}, {"ch-ops", "Operations"}};

ViewChoice form_view(std::string name, bool schedule_only) {
    return {"Morning book", std::move(name), feeds_scene::positions_view(), schedule_only};
}

struct FormFixture : testing::Test {
    WireForm form{fonts()};
    std::vector<feed_service::FeedEntry> existing = feeds_scene::model().entries;

    void open_signal(std::vector<ChannelChoice> channels = kFormChannels) {
        form.open(FormKind::kSignal, std::move(channels), {}, existing, fonts());
    }
    void set_cron(std::string_view text) {
        form.key(FormKey::kTab, fonts());  // topic → description
        form.key(FormKey::kTab, fonts());  // → cron
        for (int count = 0; count < 40; ++count) form.key(FormKey::kBackspace, fonts());
        form.type(text, fonts());
    }
};

TEST_F(FormFixture, PresetsFollowTheCronText) {
    open_signal();
    EXPECT_EQ(form.cron_text(), "0 0 0 * * ?");
    EXPECT_EQ(form.preset(), std::optional<std::size_t>(2));
    const std::pair<std::string_view, std::optional<std::size_t>> kCases[] = {
        {"  0 0 9 ? * MON-FRI ", 3}, {"0 0 9 * * ?", std::nullopt}, {"0 * * * * ?", 0}};
    for (const auto& [text, preset] : kCases) {
        SCOPED_TRACE(text);
        set_cron(text);
        EXPECT_EQ(form.preset(), preset);
        form.key(FormKey::kTab, fonts());  // back to the topic for the next case
    }
    // A preset replaces the whole text wherever the caret stands.
    form.key(FormKey::kLeft, fonts());
    form.choose_preset(4, fonts());
    EXPECT_EQ(form.cron_text(), "0 0 0 1 * ?");
    EXPECT_EQ(form.preset(), std::optional<std::size_t>(4));
}

TEST_F(FormFixture, CreateNeedsAChannelATopicAndAScheduleOfTheRightShape) {
    open_signal();
    EXPECT_FALSE(form.channel()) << "two channels: none is picked for the user";
    form.type("alerts", fonts());
    EXPECT_FALSE(form.create_enabled());
    form.choose_channel(1);
    EXPECT_TRUE(form.create_enabled());
    EXPECT_EQ(form.cron_description(), "At midnight");

    struct Case {
        std::string_view cron;
        std::string_view error;
        std::string_view description;  // when accepted
    };
    const Case kCases[] = {
        {"0 0 0 1 * 2", "Day-of-month and day-of-week cannot both be specified (one must be '?')", ""},
        {"0 0 *", "Expected at least 6 fields", ""},
        {"0 0 0 1 * ?", "", "At midnight, on day 1"},
        // The values are the server's to judge: the form takes any field its parser accepts.
        {"0 99 abc * * ?", "", "At minute 99 past hour abc"},
    };
    for (const Case& test : kCases) {
        SCOPED_TRACE(test.cron);
        set_cron(test.cron);
        EXPECT_EQ(form.cron_error(), test.error);
        EXPECT_EQ(form.create_enabled(), test.error.empty());
        if (test.error.empty()) {
            EXPECT_EQ(form.cron_description(), test.description);
        }
        form.key(FormKey::kTab, fonts());
    }

    // A topic of blanks is no topic.
    WireForm single{fonts()};
    single.open(FormKind::kSignal, {kFormChannels[0]}, {}, existing, fonts());
    EXPECT_EQ(single.channel(), std::optional<std::size_t>(0)) << "one channel is picked at once";
    single.type("   ", fonts());
    EXPECT_FALSE(single.create_enabled());
}

TEST_F(FormFixture, ASubmittedFormQueuesOneTrimmedRequestAndACancelOneCancelled) {
    open_signal();
    form.choose_channel(0);
    form.type("  alerts ", fonts());
    form.key(FormKey::kEnter, fonts());
    ASSERT_FALSE(form.is_open());
    std::vector<FormOutcome> outcomes = form.take_outcomes();
    ASSERT_EQ(outcomes.size(), 1u);
    const auto& signal = std::get<feed_service::NewSignal>(outcomes[0].value);
    EXPECT_EQ(signal.channel, "ch-risk");
    EXPECT_EQ(signal.topic, "alerts");
    EXPECT_EQ(signal.description, "") << "the description is never required";
    EXPECT_EQ(signal.cron, "0 0 0 * * ?");

    // Live subscriptions carry no cron, whatever the field holds.
    form.open(FormKind::kSubscription, kFormChannels, {form_view("Positions", false)}, existing, fonts());
    form.choose_channel(0);
    form.choose_view(0);
    form.type("book", fonts());
    EXPECT_EQ(form.publish(), PublishMode::kLive);
    form.submit();
    outcomes = form.take_outcomes();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_FALSE(std::get<feed_service::NewSubscription>(outcomes[0].value).cron);

    form.open(FormKind::kSignal, kFormChannels, {}, existing, fonts());
    form.type("edited", fonts());
    form.key(FormKey::kEscape, fonts());
    outcomes = form.take_outcomes();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<FormOutcome::Cancelled>(outcomes[0].value));
    form.cancel();
    EXPECT_TRUE(form.take_outcomes().empty()) << "a closed form cancels nothing";
}

TEST_F(FormFixture, AScheduleOnlyViewPublishesOnASchedule) {
    form.open(FormKind::kSubscription, kFormChannels, {form_view("Positions", false), form_view("Seam", true)},
              existing, fonts());
    form.choose_channel(0);
    form.type("book", fonts());
    // Picked in the view list as a user does: a click on the box, then on the second row.
    form.layout({0, 0, 900, 640}, fonts());
    const Rect box = form.view_box();
    const Point centre{box.x + box.width / 2, box.y + box.height / 2};
    form.press(centre, fonts());
    form.release(centre, fonts());
    const Rect list = form.open_list();
    ASSERT_GT(list.y, box.y);
    form.press({list.x + 20, list.y + 6 + 32 + 16}, fonts());
    EXPECT_EQ(form.open_list().height, 0.0f);
    EXPECT_EQ(form.publish(), PublishMode::kOnSchedule);
    form.choose_publish(PublishMode::kLive);
    EXPECT_EQ(form.publish(), PublishMode::kOnSchedule) << "Live is disabled for it";
    EXPECT_TRUE(form.create_enabled());
    form.submit();
    const std::vector<FormOutcome> outcomes = form.take_outcomes();
    ASSERT_EQ(outcomes.size(), 1u);
    const auto& subscription = std::get<feed_service::NewSubscription>(outcomes[0].value);
    EXPECT_EQ(subscription.cron, std::optional<std::string>("0 0 0 * * ?"));
    EXPECT_TRUE(subscription.schedule_only);
}

TEST_F(FormFixture, OpeningForAViewPutsAMissingOneFirst) {
    const std::vector<ViewChoice> views = {form_view("Positions", false), form_view("Trades", false)};
    form.open_for_view(form_view("Trades", false), kFormChannels, views, existing, fonts());
    form.choose_channel(0);
    form.type("t", fonts());
    form.submit();
    EXPECT_EQ(form.take_outcomes().size(), 1u);

    form.open_for_view(form_view("Risk", true), kFormChannels, views, existing, fonts());
    EXPECT_EQ(form.publish(), PublishMode::kOnSchedule) << "the new first view is chosen and applied";
}

TEST_F(FormFixture, ATopicTheChannelCarriesWarnsWithoutBlocking) {
    open_signal();
    form.choose_channel(0);
    form.type("positions", fonts());
    EXPECT_EQ(form.warning(),
              "‘positions’ already publishes on Risk desk — the new feed will overlap it until the old one is cancelled");
    EXPECT_TRUE(form.create_enabled());
    // The failing "pnl" feed is no overlap.
    form.open(FormKind::kSignal, {{"ch-unlabelled", "Other"}}, {}, existing, fonts());
    form.type("pnl", fonts());
    EXPECT_EQ(form.warning(), "");
}

// A list longer than its largest height hangs under the box, scrolls three rows a wheel notch
// until its last row shows, lights the row under the pointer and picks the row pressed.
TEST_F(FormFixture, ALongChannelListScrollsUnderTheWheelAndPicksTheRowPressed) {
    std::vector<ChannelChoice> channels;
    for (int at = 0; at < 12; ++at) channels.push_back({"ch-" + std::to_string(at), "Desk " + std::to_string(at)});
    open_signal(channels);
    form.layout({0, 0, 900, 640}, fonts());
    const Rect box = form.channel_box();
    const Point centre{box.x + box.width / 2, box.y + box.height / 2};
    form.press(centre, fonts());
    form.release(centre, fonts());
    const Rect list = form.open_list();
    ASSERT_GT(list.height, 0.0f);
    EXPECT_GT(list.y, box.y + box.height) << "the list opens under its box";
    EXPECT_LE(list.height, 220.0f + 12.0f) << "rows at most 220 high in the list's frame";
    form.press({list.x + 20, list.y + list.height - 2}, fonts());  // the frame's edge under the rows
    EXPECT_EQ(form.channel(), std::nullopt) << "the frame's edge chooses nothing";
    ASSERT_GT(form.open_list().height, 0.0f) << "and keeps the list open";

    const float row = 32;  // the default text size's list row
    const Point low{list.x + 20, list.y + list.height - 6 - row / 2};  // over the lowest row in view
    EXPECT_TRUE(form.scroll(low, -1.0f));
    EXPECT_TRUE(form.scroll(low, -1.0f));
    EXPECT_FALSE(form.scroll(low, -1.0f)) << "the last row is shown; the list stops";
    EXPECT_TRUE(form.hover({low.x, low.y - row})) << "the pointer lights the row under it";
    EXPECT_TRUE(form.any_hover());
    form.key(FormKey::kEnter, fonts());
    EXPECT_EQ(form.channel(), std::optional<std::size_t>(10)) << "Enter picks the lit row";
    EXPECT_EQ(form.open_list().height, 0.0f);

    form.press(centre, fonts());
    form.release(centre, fonts());
    EXPECT_FALSE(form.hover(low)) << "reopened, the chosen row is lit and the lowest in view";
    EXPECT_TRUE(form.scroll(low, -1.0f));
    form.press(low, fonts());
    EXPECT_EQ(form.channel(), std::optional<std::size_t>(11));
    EXPECT_FALSE(form.scroll(low, -1.0f)) << "the list closed with the choice";
}

// The keyboard moves the list's highlight: from nothing lit the first Down or Up lights the first
// row, then each moves one row and stops at the ends; Enter picks what is lit, Escape and a press
// outside close the list choosing nothing, and typing meanwhile changes no field.
TEST_F(FormFixture, DownInAFreshlyOpenedListLightsTheFirstRow) {
    using enum FormKey;
    struct Case {
        std::vector<FormKey> keys;
        std::optional<std::size_t> chosen;
    };
    const Case kCases[] = {
        {{kDown, kEnter}, 0},
        {{kUp, kEnter}, 0},
        {{kDown, kDown, kEnter}, 1},
        {{kDown, kDown, kDown, kDown, kEnter}, 2},
        {{kDown, kDown, kUp, kEnter}, 0},
        {{kEnter}, std::nullopt},  // nothing lit: the list closes choosing nothing
        {{kDown, kEscape}, std::nullopt},
    };
    const Point away{5, 5};  // outside the window and the list
    for (const Case& test : kCases) {
        SCOPED_TRACE(testing::Message() << "keys " << test.keys.size() << " chosen " << test.chosen.value_or(99));
        open_signal({{"ch-a", "Desk A"}, {"ch-b", "Desk B"}, {"ch-c", "Desk C"}});
        form.layout({0, 0, 900, 640}, fonts());
        const Rect box = form.channel_box();
        const Point centre{box.x + box.width / 2, box.y + box.height / 2};
        form.press(centre, fonts());
        form.release(centre, fonts());
        ASSERT_GT(form.open_list().height, 0.0f);
        form.type("x", fonts());
        for (FormKey key : test.keys) form.key(key, fonts());
        EXPECT_EQ(form.channel(), test.chosen);
        EXPECT_EQ(form.open_list().height, 0.0f) << "Enter and Escape close the list";
        form.key(kTab, fonts());  // the topic took no "x" while the list was open
        form.key(kTab, fonts());
        EXPECT_TRUE(form.is_open()) << "the keys went to the list, not to the form";
    }
    // Reopened over a chosen row, Down goes on from it; a press outside closes and picks nothing.
    open_signal({{"ch-a", "Desk A"}, {"ch-b", "Desk B"}, {"ch-c", "Desk C"}});
    form.layout({0, 0, 900, 640}, fonts());
    form.choose_channel(1);
    const Rect box = form.channel_box();
    const Point centre{box.x + box.width / 2, box.y + box.height / 2};
    form.press(centre, fonts());
    form.release(centre, fonts());
    form.key(kDown, fonts());
    form.press(away, fonts());
    EXPECT_EQ(form.open_list().height, 0.0f);
    EXPECT_EQ(form.channel(), std::optional<std::size_t>(1));
    form.press(centre, fonts());
    form.release(centre, fonts());
    form.key(kDown, fonts());
    form.key(kEnter, fonts());
    EXPECT_EQ(form.channel(), std::optional<std::size_t>(2));
}

TEST_F(FormFixture, TheWindowFadesInAndMovesByItsTitleBarKeepingTheFocus) {
    const Rect host{0, 0, 900, 640};
    open_signal();
    form.layout(host, fonts());
    EXPECT_TRUE(form.advance(0.1f)) << "a new form fades in";
    while (form.advance(0.05f)) {
    }
    EXPECT_FALSE(form.advance(0.05f));

    const Rect before = form.window();
    const Point grab{before.x + 40, before.y + 10};  // on the title bar
    form.type("al", fonts());
    form.press(grab, fonts());
    EXPECT_TRUE(form.hover({grab.x - 100, grab.y + 60}));
    form.release({grab.x - 100, grab.y + 60}, fonts());
    EXPECT_EQ(form.window().x, before.x - 100);
    EXPECT_EQ(form.window().y, before.y + 60);
    form.type("erts", fonts());  // the topic kept the focus through the move
    form.choose_channel(0);
    EXPECT_TRUE(form.create_enabled());
    // The new place holds through a layout; a drag far away keeps the window inside the host's
    // margin.
    form.layout(host, fonts());
    EXPECT_EQ(form.window().x, before.x - 100);
    form.press({form.window().x + 40, form.window().y + 10}, fonts());
    form.hover({-5000, -5000});
    EXPECT_EQ(form.window().x, 16);
    EXPECT_EQ(form.window().y, 16);
    form.release({-5000, -5000}, fonts());
    // A cancel fades the window out; it takes no input meanwhile.
    form.cancel();
    EXPECT_FALSE(form.is_open());
    EXPECT_TRUE(form.advance(0.05f)) << "the window fades out";
    EXPECT_FALSE(form.press({form.window().x + 40, form.window().y + 60}, fonts()));
    while (form.advance(0.05f)) {
    }
    // Reopened, it stands centred again.
    open_signal();
    form.layout(host, fonts());
    EXPECT_EQ(form.window().x, before.x);
}

TEST_F(FormFixture, PaintingReadsWhatLayoutShapedAndAClosedFormKeepsNoMarks) {
    const Rect host{0, 0, 900, 640};
    open_signal();
    while (form.advance(0.05f)) {
    }
    form.layout(host, fonts());
    const Rect box = form.channel_box();
    const Point over_box{box.x + 10, box.y + 10};
    EXPECT_TRUE(form.hover(over_box));
    set_cron("0 0 9 * * ?");
    form.layout(host, fonts());
    const ui_paint::Theme theme = ui_paint::Theme::light();
    const std::uint64_t shaped = form.shaped_count();
    test_support::RecordingSink sink;
    form.paint(sink, theme, fonts());
    EXPECT_EQ(form.shaped_count(), shaped) << "painting shapes nothing";
    // A signal's five rows (channel, topic, description, schedule, cron) each take a control and
    // a gap under the window's title bar (34) and padding (10); the status line stands the status
    // gap under them, in the muted ink that reads on the sheet, as the title's ink does.
    const FormMetrics m;
    const float step = m.control_height + m.row_gap;
    EXPECT_FLOAT_EQ(box.y, form.window().y + 34 + 10);
    EXPECT_FLOAT_EQ(form.window().height,
                    34 + 2 * 10 + 5 * step + m.status_gap + m.hint_line + m.button_gap + m.control_height);
    const auto [title_ink, muted] = ui_paint::pill_colours(true, theme, 1.0f);
    const auto texts = sink.of(test_support::PaintOp::Kind::kText);
    const auto text_op = [&](std::string_view wanted) {
        const auto found = std::ranges::find_if(texts, [&](const auto* op) { return op->text == wanted; });
        return found == texts.end() ? nullptr : *found;
    };
    const auto* status = text_op(form.cron_description());
    ASSERT_NE(status, nullptr);
    EXPECT_FLOAT_EQ(status->y, box.y + 5 * step + m.status_gap);
    EXPECT_EQ(status->colour, muted);
    ASSERT_NE(text_op("New signal"), nullptr);
    EXPECT_EQ(text_op("New signal")->colour, title_ink);
    // The empty fields say what they are for, in the caption type.
    for (const std::string_view placeholder : {kTopicPlaceholder, kDescriptionPlaceholder}) {
        const auto* drawn = text_op(placeholder);
        ASSERT_NE(drawn, nullptr) << placeholder;
        EXPECT_EQ(drawn->buffer->font_size(), m.caption_size);
    }
    form.key(FormKey::kTab, fonts());  // back to the topic
    form.type("pnl", fonts());
    form.layout(host, fonts());
    test_support::RecordingSink typed;
    form.paint(typed, theme, fonts());
    EXPECT_TRUE(std::ranges::none_of(typed.of(test_support::PaintOp::Kind::kText),
                                     [](const auto* op) { return op->text == kTopicPlaceholder; }))
        << "a field with text shows no placeholder";

    form.key(FormKey::kEscape, fonts());
    EXPECT_FALSE(form.is_open());
    EXPECT_FALSE(form.any_hover()) << "the fading window shows no hover";
    EXPECT_FALSE(form.hover(over_box)) << "nor takes one";
}

}  // namespace
}  // namespace velmar::wire_pane
