/*
 * Drives a WirePane the way a host would and checks what it shows, paints and reports. The fixture
 * holds a model, a directory and a pane laid out at 1000 by 560, and the fixed pointer positions
 * in its tests count on that size. Input goes in as presses, releases, hovers, wheel turns and
 * keys, with a sync after it where the pane has to take up the model again. What the pane wants
 * done comes out as queued intents, which the tests drain and compare as short text lines. Painted
 * output is read back from a recording sink.
 */
#include "feeds/wire_pane/wire_pane.hpp"

#include <tuple>

#include <gtest/gtest.h>

#include <cmath>

#include "feeds/wire_pane/tests/feeds_scene.hpp"
#include "tests/support/paint/recording_sink.hpp"
#include "ui/ui_core/menu.hpp"
#include "ui/ui_edit/tests/golden_scene.hpp"

namespace velmar::wire_pane {
namespace {

using ui_edit::fonts;

// Keeps the display order, so a comparison with a list of ids checks the sorting as well as the
// filtering.
std::vector<std::string> pane_row_ids(const WirePane& pane) {
    std::vector<std::string> ids;
    for (const FeedListRow& row : pane.display_rows()) ids.push_back(row.id);
    return ids;
}

// Gives one line per intent, so that a failed comparison reads as text. A Select without an id
// becomes "Select none", and a kind that is not handled here becomes "other", so an unexpected
// intent still breaks the comparison. CreateSignal shows only its topic; the chosen channel does
// not appear.
std::string intent_line(const wire::WireIntent& intent) {
    if (const auto* select = std::get_if<wire::WireIntent::Select>(&intent.value))
        return "Select " + select->id.value_or("none");
    if (const auto* publish = std::get_if<wire::WireIntent::PublishNow>(&intent.value)) return "PublishNow " + publish->id;
    if (const auto* cancel = std::get_if<wire::WireIntent::CancelSchedule>(&intent.value))
        return "CancelSchedule " + cancel->id;
    if (const auto* create = std::get_if<wire::WireIntent::CreateSignal>(&intent.value))
        return "CreateSignal " + create->form.topic;
    if (const auto* show = std::get_if<wire::WireIntent::ShowOnDashboard>(&intent.value))
        return "ShowOnDashboard " + show->address.channel + " " + show->address.topic;
    if (std::holds_alternative<wire::WireIntent::Refresh>(intent.value)) return "Refresh";
    if (const auto* dismiss = std::get_if<wire::WireIntent::DismissNotice>(&intent.value))
        return "DismissNotice " + std::to_string(dismiss->index);
    return "other";
}

// The pane starts laid out and synced, with nothing selected. Tests change `model` directly and
// must call sync before the pane can show the change.
struct PaneFixture : testing::Test {
    wire::WireModel model = feeds_scene::model();
    principals::Directory people = feeds_scene::directory();
    WirePane pane{fonts()};

    PaneFixture() {
        pane.set_bounds({0, 0, 1000, 560}, fonts());
        pane.sync(model, &people, 0, fonts());
    }
    // Presses and releases at one point, then syncs, so the pane has settled before the next
    // check. Intents caused by the click stay queued until intents() takes them.
    void click(Point at) {
        pane.press(at, fonts());
        pane.release(at, fonts());
        pane.sync(model, &people, 0, fonts());
    }
    // A point 10 below the top of a row, counted from the unscrolled list: row 1 lies at the
    // list's top plus the header plus 32 + 10. It is wrong once the list has scrolled; the scroll
    // test asks row_rect instead.
    Point row_point(std::size_t row) const {
        return {200, pane.list_rect().y + wire::Look::for_density(1).header_height() + 32 * static_cast<float>(row) + 10};
    }
    // Taking the intents empties the pane's queue, so each call returns just what came since the
    // previous one. Some tests call it and drop the result to discard the selection's own intent.
    std::vector<std::string> intents() {
        std::vector<std::string> lines;
        for (const wire::WireIntent& intent : pane.take_intents()) lines.push_back(intent_line(intent));
        return lines;
    }
};

TEST_F(PaneFixture, ListsOneKindAtATimeAndFiltersIt) {
    EXPECT_EQ(pane_row_ids(pane), (std::vector<std::string>{"s1", "s2", "s3"}));
    click({150, 30});  // "Signals"
    EXPECT_EQ(pane.segment(), 1);
    EXPECT_EQ(pane_row_ids(pane), (std::vector<std::string>{"s4", "s5"}));

    // The filter lower-cases the row's texts: "OPER" finds the Operations channel.
    click({200, 66});
    pane.type("oper", fonts());
    EXPECT_EQ(pane_row_ids(pane), std::vector<std::string>{"s4"});
    // Typed text is appended, so the filter is now "operx", which no row contains.
    pane.type("x", fonts());
    EXPECT_TRUE(pane.display_rows().empty());
}

TEST_F(PaneFixture, SelectingARowShowsItsDetailAndAVanishedSelectionIsCleared) {
    click(row_point(1));
    EXPECT_EQ(pane.selected(), std::optional<std::string>("s2"));
    EXPECT_EQ(intents(), std::vector<std::string>{"Select s2"});
    EXPECT_EQ(pane.detail().title(), "exposure");
    EXPECT_EQ(pane.detail().subtitle(), "Subscription · Risk desk");

    // Works on a copy of the entries and hands it back through replace_entries, leaving s2 out
    // while the pane still has it selected.
    std::vector<feed_service::FeedEntry> left = model.entries;
    std::erase_if(left, [](const feed_service::FeedEntry& entry) { return entry.id == "s2"; });
    model.replace_entries(std::move(left));
    pane.sync(model, &people, 0, fonts());
    // The pane gives up the selection by itself during the sync, and reports that as an intent
    // just as it would for a user's change.
    EXPECT_FALSE(pane.selected());
    EXPECT_EQ(intents(), std::vector<std::string>{"Select none"});
    EXPECT_FALSE(pane.detail().feed_id());
}

TEST_F(PaneFixture, TheDetailFallsBackToReadableInksAndSnapsItsRequestPanel) {
    click(row_point(0));
    WireDetail& detail = pane.detail();
    ASSERT_TRUE(detail.request_rect().width > 0) << "the first row shows its request";
    // The fractional top of 7.3 carries into the rectangles below it. paint_request then brings in
    // the scale of 1.5, which makes the detail lay itself out again with the top of the request
    // lists rounded to whole device pixels.
    detail.set_bounds({600, 7.3f, 400, 553}, fonts());
    detail.paint_request(fonts(), ui_paint::Theme::light(), 1.5f);
    // Kept for the loop below, which finds the hairline by its bottom edge. Nothing in the loop
    // changes the bounds or the scale, so the value holds for each case.
    const float top = detail.request_rect().y;
    EXPECT_FLOAT_EQ(std::round(top * 1.5f), top * 1.5f) << "on the device grid";

    struct Case {
        const char* name;
        std::uint32_t faint;  // 0: the theme's own
        bool faint_readable, divider_visible;
    };
    const Case cases[] = {
        {"readable", 0, true, true},
        {"faint", 0xFFF4F4F4u, false, true},  // near white on the light background
        // 4.54 against white by the sRGB curve, 4.50 by a 2.2 power: the ink is readable (the
        // case sets a white background).
        {"sRGB grey", 0xFF767676u, true, true},
        {"faint divider", 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new light theme, so one case's ink or divider cannot leak into
        // the next.
        ui_paint::Theme theme = ui_paint::Theme::light();
        if (c.faint != 0) theme.muted_text_word = c.faint;
        if (c.faint == 0xFF767676u) theme.background = ui_paint::Linear{1.0f, 1.0f, 1.0f, 1.0f};
        // A divider equal to the background has a contrast of exactly 1, below the 1.15 the detail
        // asks for, so the stronger line must be drawn in its place.
        theme.divider = c.divider_visible ? ui_paint::Linear{0.2f, 0.2f, 0.2f, 1.0f} : theme.background;
        test_support::RecordingSink sink;
        detail.paint(sink, theme, fonts());
        const auto texts = sink.of(test_support::PaintOp::Kind::kText);
        // The subtitle is drawn in the faint ink, so its colour tells which ink the readability
        // test chose.
        const auto subtitle = std::ranges::find_if(texts, [&](const auto* op) { return op->text == detail.subtitle(); });
        ASSERT_NE(subtitle, texts.end());
        EXPECT_EQ((*subtitle)->colour, ui_paint::from_word(c.faint_readable ? theme.muted_text_word : theme.secondary_text_word));
        const ui_paint::Rgba line = ui_paint::from_linear(c.divider_visible ? theme.divider : theme.line_strong);
        const auto fills = sink.of(test_support::PaintOp::Kind::kFillRect);
        // The request's hairline is picked out by its place: it ends where the lists begin and is
        // as wide as they are. The divider above the buttons lies elsewhere and does not match.
        const auto hairline = std::ranges::find_if(fills, [&](const auto* op) {
            return op->rect.y + op->rect.height == top && op->rect.width == detail.request_rect().width;
        });
        ASSERT_NE(hairline, fills.end());
        // One device pixel at a scale of 1.5 is 1 / 1.5, about 0.667 units.
        EXPECT_FLOAT_EQ((*hairline)->rect.height, 1.0f / 1.5f);
        EXPECT_EQ((*hairline)->colour, line);
        const std::vector<std::string> icons = sink.icons();  // the request's fields come first
        ASSERT_GE(icons.size(), 2u);
        // The buttons are painted after the request's lists, publish before cancel, so their icons
        // are the last two however many the lists draw.
        EXPECT_EQ(std::vector<std::string>(icons.end() - 2, icons.end()), (std::vector<std::string>{"arrow-clockwise", "trash"}));
    }
}

TEST_F(PaneFixture, DetailActionsAreConfirmedBeforeTheyGoOut) {
    click(row_point(0));
    // Drops the "Select s1" from the click, so that the later comparisons hold the answer to the
    // question alone.
    intents();
    const Point publish{645, 530}, cancel{760, 530};
    click(publish);
    // The click has sent nothing yet: the button opens a question, and the intent waits for its
    // answer.
    ASSERT_TRUE(pane.confirmation());
    EXPECT_EQ(pane.confirmation()->topic, "positions");
    EXPECT_EQ(pane.confirmation()->channel, "Risk desk");
    // Enter means yes for a publish but no for a cancel, as the second half of the test shows. A
    // change to the key's handling has to keep the two kinds apart.
    pane.key(FormKey::kEnter, fonts());
    EXPECT_EQ(intents(), std::vector<std::string>{"PublishNow s1"});

    // "Keep", Enter or Escape on a cancel confirmation send nothing.
    click(cancel);
    ASSERT_TRUE(pane.confirmation());
    EXPECT_EQ(pane.confirmation()->kind, PendingConfirm::Kind::kCancelSchedule);
    pane.key(FormKey::kEnter, fonts());
    EXPECT_FALSE(pane.confirmation());
    EXPECT_TRUE(intents().empty());
}

TEST_F(PaneFixture, TheConfirmationEasesOpenItsButtonsHoverAndActOnlyOnTheirOwnRelease) {
    click(row_point(0));
    intents();
    const std::uint64_t handled = pane.input_generation();
    click({645, 530});  // the detail's "Publish now…"
    ASSERT_TRUE(pane.confirmation());
    EXPECT_EQ(pane.input_generation(), handled + 2) << "the press and the release";

    // Records the overlays as they stand at the moment of the call and returns the operations by
    // value, so an earlier recording such as `half` stays unchanged while the pane goes on.
    const auto painted = [&] {
        test_support::RecordingSink sink;
        pane.paint_overlays(sink, ui_paint::Theme::light(), fonts());
        return sink.ops;
    };
    // The scrim is the one fill as large as the whole pane. The answer of -1 is no possible alpha,
    // so "not drawn" cannot be mistaken for "drawn but transparent".
    const auto scrim_alpha = [&](const std::vector<test_support::PaintOp>& ops) {
        for (const test_support::PaintOp& op : ops)
            if (op.kind == test_support::PaintOp::Kind::kFillRect && op.rect.width == 1000 && op.rect.height == 560)
                return op.colour.a;
        return -1.0f;
    };
    EXPECT_EQ(scrim_alpha(painted()), -1.0f) << "nothing shows before the opening advances";
    pane.animate(0.075f);  // t = 0.5, e = 0.5
    const std::vector<test_support::PaintOp> half = painted();
    // Half of the scrim's full 0.45, which is 0.225.
    EXPECT_NEAR(scrim_alpha(half), 0.45f * 0.5f, 1e-5f);
    // The text is compared whole, so the title "Publish now?" is not taken for the button's label.
    const auto act = std::ranges::find_if(half, [](const auto& op) { return op.text == "Publish now"; });
    ASSERT_NE(act, half.end());
    // 0.075 + 0.1 = 0.175 s in all, past the 0.15 s that the half-way point at 0.075 implies.
    pane.animate(0.1f);  // fully open

    // The title strip moves the window, and its buttons with it.
    const auto title = std::ranges::find_if(half, [](const auto& op) { return op.text == "Publish now?"; });
    ASSERT_NE(title, half.end());
    // The drag begins 4 units inside the title's text and moves by -100 and +50. The button's
    // label must then have moved by the same amounts.
    pane.press({title->x + 4, title->y + 4}, fonts());
    pane.hover({title->x + 4 - 100, title->y + 4 + 50});
    pane.release({title->x + 4 - 100, title->y + 4 + 50}, fonts());
    EXPECT_TRUE(pane.confirmation()) << "a drag answers nothing";
    const std::vector<test_support::PaintOp> moved = painted();
    const auto moved_act = std::ranges::find_if(moved, [](const auto& op) { return op.text == "Publish now"; });
    ASSERT_NE(moved_act, moved.end());
    // `act` was recorded half open and `moved_act` fully open, so the check also requires that the
    // opening does not shift the label.
    EXPECT_FLOAT_EQ(moved_act->x, act->x - 100);
    EXPECT_FLOAT_EQ(moved_act->y, act->y + 50);
    const Point on_moved{moved_act->x + 2, moved_act->y + 4};
    // Moves the pointer off the button first, so the next hover is a real change and returns true.
    // The same point again changes nothing and returns false.
    pane.hover({0, 0});
    EXPECT_TRUE(pane.hover(on_moved)) << "the pointer's move reaches the open confirmation";
    EXPECT_FALSE(pane.hover(on_moved));
    // Pressed on the action, released beside it: nothing goes out and the question stays.
    pane.press(on_moved, fonts());
    pane.release({on_moved.x - 300, on_moved.y}, fonts());
    EXPECT_TRUE(pane.confirmation());
    EXPECT_TRUE(intents().empty());
    // With press and release both on the action the question is answered: it closes and the intent
    // goes out once.
    pane.press(on_moved, fonts());
    pane.release(on_moved, fonts());
    EXPECT_FALSE(pane.confirmation());
    EXPECT_EQ(intents(), std::vector<std::string>{"PublishNow s1"});
    pane.animate(0.05f);
    EXPECT_GT(scrim_alpha(painted()), 0.0f) << "it closes over 0.1 s";
    // The second 0.05 s completes the closing, after which no scrim is drawn at all.
    pane.animate(0.05f);
    EXPECT_EQ(scrim_alpha(painted()), -1.0f);
}

TEST_F(PaneFixture, TheRowMenuOffersWhatTheRowAllows) {
    // Adds " (off)" to a disabled item, so one comparison covers the texts, their order and what
    // can be chosen.
    const auto labels = [&] {
        std::vector<std::string> shown;
        for (const ui_core::MenuItem& item : pane.menu().items)
            shown.push_back(item.label + (item.enabled ? "" : " (off)"));
        return shown;
    };
    // A busy subscription: no publish or cancel while its request is out.
    pane.secondary_press(row_point(1), fonts());
    // A secondary press on a row selects it before the menu opens, so the menu's actions concern
    // the row under the pointer.
    EXPECT_EQ(intents(), std::vector<std::string>{"Select s2"});
    EXPECT_EQ(labels(), (std::vector<std::string>{"Publish now… (off)", "Show on dashboard…", "Cancel… (off)", "Refresh"}));
    // The second item, one menu row (26) under the first, below the popup's 2 px inset.
    const Point show{row_point(1).x + 40, row_point(1).y + 2 + 26 + 13};
    click(show);
    EXPECT_EQ(intents(), std::vector<std::string>{"ShowOnDashboard ch-risk exposure"});
    EXPECT_FALSE(pane.menu().open);

    // Below the rows only "Refresh" is offered.
    pane.secondary_press({200, 400}, fonts());
    EXPECT_EQ(labels(), std::vector<std::string>{"Refresh"});
    // The popup opens at the pointer, so its first item is centred 2 + 13 below the press.
    click({240, 400 + 2 + 13});
    // No Select comes with it: a secondary press below the rows chooses no row.
    EXPECT_EQ(intents(), std::vector<std::string>{"Refresh"});
}

// Scrolled down, the list's rows under the pointer are the ones drawn there.
TEST_F(PaneFixture, TheRowUnderThePointerFollowsTheListsScroll) {
    pane.set_bounds({0, 0, 1000, 230}, fonts());  // room for fewer rows than the list holds
    pane.sync(model, &people, 0, fonts());
    ASSERT_TRUE(pane.scroll(row_point(0), -1.0f));
    // row_rect returns nothing for a row scrolled out of view, so the first row that has a
    // rectangle is the top one drawn.
    std::optional<std::size_t> first;
    for (std::size_t row = 0; row < pane.display_rows().size() && !first; ++row)
        if (pane.row_rect(row)) first = row;
    ASSERT_TRUE(first);
    ASSERT_GT(*first, 0u) << "the wheel scrolled the list";
    const Rect drawn = *pane.row_rect(*first);
    // Aims at the middle of the rectangle actually drawn. If hit testing ignored the scroll
    // offset, it would report an earlier row than the one at `first`.
    pane.secondary_press({drawn.x + 40, drawn.y + drawn.height / 2}, fonts());
    EXPECT_EQ(intents(), std::vector<std::string>{"Select " + pane.display_rows()[*first].id});
}

TEST_F(PaneFixture, TheDividerMovesTheSplitAndTheListKeepsItsInput) {
    // Half a unit past the list lies inside the divider, which is one unit wide.
    const float divider = pane.list_rect().width + 0.5f;  // the list side is 620 of 1000
    EXPECT_EQ(pane.cursor_kind({divider, 300}), 0);
    EXPECT_EQ(pane.cursor_kind({divider + 10, 300}), 2);
    pane.press({divider, 300}, fonts());
    // The divider now follows the pointer to 500, while the cursor is asked for at 700, well away
    // from it. The answer must come from the running drag and not from the position.
    pane.hover({500, 300});
    EXPECT_EQ(pane.cursor_kind({700, 300}), 0) << "the resize cursor stays for the whole drag";
    pane.release({500, 300}, fonts());
    pane.set_bounds({0, 0, 1000, 560}, fonts());
    EXPECT_EQ(pane.list_rect().width, 500.0f);
    // 500 of 1000 is remembered as a share of the width, so doubling the pane doubles the list.
    pane.set_bounds({0, 0, 2000, 560}, fonts());
    EXPECT_EQ(pane.list_rect().width, 1000.0f) << "a moved divider keeps its fraction";

    EXPECT_FALSE(pane.secondary_press({1500, 300}, fonts())) << "outside the list";
    EXPECT_TRUE(pane.scroll(row_point(0), -1.0f));
    EXPECT_FALSE(pane.scroll({1500, 300}, -1.0f));
}

TEST_F(PaneFixture, KeysMoveAndClearTheSelectionAndTheHostRevealsFeeds) {
    // With nothing selected, the first Down chooses the first row. Four keys give three intents,
    // because the last Up is already at the top and changes nothing.
    pane.key(FormKey::kDown, fonts());
    pane.key(FormKey::kDown, fonts());
    pane.key(FormKey::kUp, fonts());
    pane.key(FormKey::kUp, fonts());  // clamped at the first row
    EXPECT_EQ(intents(), (std::vector<std::string>{"Select s1", "Select s2", "Select s1"}));
    // Returns true because there was a selection to clear. With none, the same key returns false
    // in the loop below.
    EXPECT_TRUE(pane.key(FormKey::kEscape, fonts()));
    EXPECT_EQ(intents(), std::vector<std::string>{"Select none"});
    // With nothing left to undo, the keys the pane does not use are the host's.
    for (FormKey unused : {FormKey::kEscape, FormKey::kEnter, FormKey::kBackspace, FormKey::kLeft})
        EXPECT_FALSE(pane.key(unused, fonts())) << static_cast<int>(unused);
    // Typing reaches the filter only after it has been given the keys, by a click on it for
    // example.
    EXPECT_FALSE(pane.type("x", fonts())) << "the filter does not hold the keys";

    // A revealed signal switches the list, unreported; one not listed yet waits for its row.
    EXPECT_TRUE(pane.select(std::string("s4"), fonts()));
    EXPECT_EQ(pane.segment(), 1);
    EXPECT_EQ(pane.selected(), std::optional<std::string>("s4"));
    // False says that the feed is not listed, yet the request is remembered: the sync after s9
    // arrives selects it.
    EXPECT_FALSE(pane.select(std::string("s9"), fonts()));
    std::vector<feed_service::FeedEntry> more = model.entries;
    more.push_back(feeds_scene::feed("s9", "ch-ops", "fresh", {feed_service::FeedSchedule::Live{}},
                                     {feed_service::FeedStatus::Pending{}}, std::nullopt));
    model.replace_entries(std::move(more));
    pane.sync(model, &people, 0, fonts());
    EXPECT_EQ(pane.selected(), std::optional<std::string>("s9"));
    // s9 is a subscription, so carrying out the waiting selection also switches the list back from
    // signals.
    EXPECT_EQ(pane.segment(), 0);
    // None of the selections asked for by the host is queued as an intent, not even the one
    // delayed until the sync.
    EXPECT_TRUE(intents().empty());
    // The same selection by address: channel ch-risk with topic exposure is found as s2.
    EXPECT_TRUE(pane.select_feed(dataview::FeedAddress::make("ch-risk", "exposure"), fonts()));
    EXPECT_EQ(pane.selected(), std::optional<std::string>("s2"));
}

TEST(WireDetailLook, EachTextSizeHasItsOwnTypeAndHeader) {
    constexpr std::tuple<std::uint64_t, float, float, float, float, float, float, float> kCases[] = {
        // size  caption  line  hint  line  header  heading  line
        {0, 12, 16, 10, 13, 32, 11, 14},
        {1, 13, 18, 11, 14, 36, 12, 16},
        {2, 14, 20, 12, 16, 40, 13, 18},
    };
    for (auto [size, caption, caption_line, hint, hint_line, header, heading, heading_line] : kCases) {
        SCOPED_TRACE(size);
        // Goes the whole way from a look to its size set to the panel's metrics. The row for size
        // 1 checks the default member values of DetailMetrics, since for_density returns those for
        // it.
        const DetailMetrics m = DetailMetrics::from_set(WireDetail::metrics_for_density(wire::Look::for_density(size)));
        EXPECT_EQ(m.caption_size, caption);
        EXPECT_EQ(m.caption_line, caption_line);
        EXPECT_EQ(m.hint_size, hint);
        EXPECT_EQ(m.hint_line, hint_line);
        EXPECT_EQ(m.header_height, header);
        EXPECT_EQ(m.heading_size, heading);
        EXPECT_EQ(m.heading_line, heading_line);
    }
}

TEST_F(PaneFixture, OnlyADifferentLookIsAdopted) {
    // The pane already starts at density 1, so this look equals the one it holds and is refused.
    EXPECT_FALSE(pane.set_look(wire::Look::for_density(1), fonts()));
    EXPECT_TRUE(pane.set_look(wire::Look::for_density(2), fonts()));
    // The bounds are the same as before but have to be set again, since the list's share of the
    // width depends on the look: 0.68 × 999 = 679.32, which gives 679.
    pane.set_bounds({0, 0, 1000, 560}, fonts());
    EXPECT_EQ(pane.list_rect().width, 679.0f) << "the larger look's list side: 0.68 of the 999 beside the divider";
    EXPECT_FALSE(pane.set_look(wire::Look::for_density(7), fonts())) << "any density above 2 is 2";
}

TEST(WirePaneStart, AnEmptyModelSaysItIsConnectingAboveAnEmptyList) {
    wire::WireModel empty;
    WirePane pane{fonts()};
    pane.set_bounds({0, 0, 1000, 560}, fonts());
    // A null directory is accepted; there are simply no owners to look up.
    pane.sync(empty, nullptr, 0, fonts());
    EXPECT_EQ(pane.banner(), "Connecting…");
    EXPECT_TRUE(pane.display_rows().empty());
    // The list's top is kept while the banner is shown. Once connected, the list must move up by
    // exactly the banner's line and its gap.
    const float with_banner = pane.list_rect().y;
    empty.connection = 1;
    // The test writes the connection directly, so it also has to raise the generation counter that
    // goes with it.
    ++empty.connection_gen;
    pane.sync(empty, nullptr, 0, fonts());
    EXPECT_EQ(pane.banner(), "");
    const wire::Look look = wire::Look::for_density(1);
    EXPECT_EQ(with_banner - pane.list_rect().y, look.small_line + look.space[3]);
}

TEST_F(PaneFixture, APressIsForgottenWhenThePointerLeaves) {
    pane.press({60, 530}, fonts());  // "New signal…"
    // True because a press was being held. The release that follows on the same button therefore
    // opens no form.
    EXPECT_TRUE(pane.pointer_left());
    pane.release({60, 530}, fonts());
    EXPECT_FALSE(pane.form().is_open());
    EXPECT_FALSE(pane.pointer_left()) << "nothing left to forget";
}

TEST_F(PaneFixture, TheCreateFormsRequestBecomesAnIntent) {
    click({60, 530});  // "New signal…"
    ASSERT_TRUE(pane.form().is_open());
    // Chooses a channel by index; the text typed next goes to the form's topic, and Enter sends
    // the request.
    pane.form().choose_channel(1);
    pane.type("alerts", fonts());
    pane.key(FormKey::kEnter, fonts());
    EXPECT_FALSE(pane.form().is_open());
    EXPECT_EQ(intents(), std::vector<std::string>{"CreateSignal alerts"});
}

TEST_F(PaneFixture, NoticesCloseByTheirButtonAndTheBannerFollowsTheConnection) {
    model.push_notice(wire::WireNotice::Level::kError, "That schedule no longer exists.");
    model.connection = 2;
    ++model.connection_gen;
    pane.sync(model, &people, 0, fonts());
    EXPECT_EQ(pane.banner(), "Connection lost — showing the last list");
    const float close = 28;
    // The close button is 28 square and sits 16 in from the top right corner, so its centre is at
    // 970, 30.
    click({1000 - 16 - close / 2, 16 + close / 2});
    // The pane only asks for the dismissal, naming the notice by its index. The notice stays in
    // the model, which belongs to the host.
    EXPECT_EQ(intents(), std::vector<std::string>{"DismissNotice 0"});
}

TEST_F(PaneFixture, ALongNoticeWrapsAndPushesTheNextOneDown) {
    const std::string long_text =
        "The schedule could not be created: the channel refused the request because its owner has not "
        "granted the scheduler the right to publish there. Ask the owner to add it, then try again.";
    model.push_notice(wire::WireNotice::Level::kError, long_text);
    model.push_notice(wire::WireNotice::Level::kInfo, "Refreshed.");
    pane.sync(model, &people, 0, fonts());
    test_support::RecordingSink sink;
    pane.paint(sink, ui_paint::Theme::light(), fonts());

    // Every word of the long notice is drawn, over several lines one under the other.
    std::vector<const test_support::PaintOp*> lines;
    std::string joined;
    float refreshed_y = -1;
    for (const test_support::PaintOp& op : sink.ops) {
        if (op.kind != test_support::PaintOp::Kind::kText) continue;
        if (op.text == "Refreshed.") refreshed_y = op.y;
        // Any drawn text that occurs in the long notice counts as one of its lines. The limit of
        // 10 bytes keeps out short texts that happen to occur in it as well.
        if (!op.text.empty() && long_text.find(op.text) != std::string::npos && op.text.size() > 10) {
            lines.push_back(&op);
            joined += (joined.empty() ? "" : " ") + op.text;
        }
    }
    ASSERT_GE(lines.size(), 2u);
    // Joined with single spaces, the lines must give back the whole text, so no word may be
    // dropped, repeated or cut by the wrapping.
    EXPECT_EQ(joined, long_text);
    for (std::size_t line = 1; line < lines.size(); ++line) EXPECT_GT(lines[line]->y, lines[line - 1]->y);
    EXPECT_GT(refreshed_y, lines.back()->y);

    // The second notice's close button sits below the wrapped one and still dismisses it.
    const float close = 28;
    // The button's x is the same as for a single notice, while its y is taken from the second
    // notice's painted text, because it depends on how many lines the first one takes.
    click({1000 - 16 - close / 2, refreshed_y + 7});
    EXPECT_EQ(intents(), std::vector<std::string>{"DismissNotice 1"});
}

TEST_F(PaneFixture, ThreeNoticesPutTheDetail120BelowTheTop) {
    // Measured before there are notices, so the difference below is their height alone.
    const float top = pane.detail().bounds().y;
    for (const char* text : {"One.", "Two.", "Three."}) model.push_notice(wire::WireNotice::Level::kError, text);
    pane.sync(model, &people, 0, fonts());
    // 3 × (control height 28 + space[1] 4) + space[5] 16 + space[3] 8
    EXPECT_FLOAT_EQ(pane.detail().bounds().y - top, 120.0f);
}

TEST_F(PaneFixture, TheNamedColumnsWidthsFollowTheListWidthInTheTableState) {
    struct Case {
        // The list side takes 0.62 of the 999 beside the divider at density 1, and the same share after.
        float bounds_width;
        std::array<float, 4> widths;  // Channel, Schedule, Status, Owner
    };
    // The widths are whole numbers. In the second case 0.9 × 499 = 449.1, so the list side is 449.
    const Case cases[] = {
        {1000.0f, {129.0f, 89.0f, 79.0f, 193.0f}},  // 619 of 1000
        {500.0f, {94.0f, 65.0f, 57.0f, 139.0f}},  // 449 of 500 (the 0.9 clamp)
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.bounds_width);
        // A new pane for each case, so no column width is carried over from the other size.
        WirePane fresh{fonts()};
        fresh.set_bounds({0, 0, one.bounds_width, 560}, fonts());
        fresh.sync(model, &people, 0, fonts());
        // The first entry of kFeedColumns is not among the four checked, hence the + 1.
        for (std::size_t index = 0; index < one.widths.size(); ++index)
            EXPECT_EQ(fresh.table_state().column_width(kFeedColumns[index + 1]), one.widths[index]) << kFeedColumns[index + 1];
    }
}

TEST_F(PaneFixture, OnlyOtherBoundsMakeThePaneDirty) {
    struct Case { Rect bounds; bool dirty; };
    // The cases build on each other: every one is compared with the bounds the previous one left,
    // so the third repeats the second and is clean. A shift of half a unit already counts as other
    // bounds.
    const Case cases[] = {
        {{0, 0, 1000, 560}, false},  // the held bounds
        {{0, 0, 1000, 561}, true},
        {{0, 0, 1000, 561}, false},
        {{0.5f, 0, 1000, 561}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bounds.x << "," << c.bounds.height);
        pane.clear_dirty();
        pane.set_bounds(c.bounds, fonts());
        EXPECT_EQ(pane.dirty(), c.dirty);
    }
}

TEST_F(PaneFixture, AnimateAsksForFramesUntilNothingChanges) {
    EXPECT_TRUE(pane.animate(1.0f / 60.0f));  // the first sync changed everything
    // Runs until the pane stops asking for frames. The limit of 120 ticks, two seconds at 60 a
    // second, ends the loop if it never does, and the next check then fails.
    for (int tick = 0; tick < 120 && pane.animate(1.0f / 60.0f); ++tick) {}
    EXPECT_FALSE(pane.animate(1.0f / 60.0f));
    EXPECT_FALSE(pane.animating());
    // A hover and a selection wake the pane again after it has come to rest.
    pane.hover(row_point(1));
    click(row_point(1));
    EXPECT_TRUE(pane.animate(1.0f / 60.0f));
}

// Only a form opened with a view chosen for it reports being closed without creating, once; a
// plain form's cancel and a seeded form's create say nothing.
TEST_F(PaneFixture, ASeededFormClosedWithoutCreatingIsReportedOnce) {
    const wire::ViewOffer offer{"Morning book", "Positions", feeds_scene::positions_view(), false, false, 0};
    pane.open_form(FormKind::kSubscription, fonts());
    pane.key(FormKey::kEscape, fonts());
    EXPECT_FALSE(pane.take_seeded_form_closed()) << "the form was not seeded";

    pane.open_form_with_view(offer, fonts());
    pane.key(FormKey::kEscape, fonts());
    EXPECT_TRUE(pane.take_seeded_form_closed());
    EXPECT_FALSE(pane.take_seeded_form_closed()) << "taken once";

    pane.open_form_with_view(offer, fonts());
    // Opening a plain form over the seeded one drops the seed, so the Escape that follows has
    // nothing to report.
    pane.open_form(FormKind::kSignal, fonts());
    pane.key(FormKey::kEscape, fonts());
    EXPECT_FALSE(pane.take_seeded_form_closed()) << "reopened plain before the cancel";
}

}  // namespace
}  // namespace velmar::wire_pane
