/*
 * Checks the decision made for each renderer notice, without a window or a renderer.
 * route_render_notice takes the notice and a description of the moment it arrived, and returns
 * effects for the caller to carry out, together with a reply. The tests start from a common notice
 * and one of two common situations, then change the few fields that matter. A notice that cannot
 * be acted on yet is held, and the last test covers merge_window_notices, which folds one window's
 * held notices into a single ledger and passes the others on.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "app/velmar_client/frame/render_notices.hpp"
#include "shell/ui_shell_gfx/shell_types.hpp"

namespace velmar::velmar_client {
namespace {

// presented and visible are true whatever the tag, so a kind that must ignore them is tested with
// them set. The serial 42 and the time 7.5 are recognisable values that a presentation's reply has
// to carry.
ui_shell_gfx::RenderNotice notice_of(NoticeTag tag) {
    ui_shell_gfx::RenderNotice notice;
    notice.window = 1;
    notice.serial = 42;
    notice.presented_ms = 7.5;
    notice.presented = true;
    notice.visible = true;
    notice.tag = static_cast<std::uint8_t>(tag);
    return notice;
}

// The window's frame is being built and its record is open, which lets a notice take effect at
// once.
NoticeSituation inline_frame() {
    return NoticeSituation{.window = NoticeWindow::kDashboard, .initialised = true, .current = true, .record_open = true};
}
// The same window with no frame under way: current and record_open are not set.
NoticeSituation between_frames() {
    return NoticeSituation{.window = NoticeWindow::kDashboard, .initialised = true};
}

// Which effects each kind has on a dashboard window, built inline or arriving between frames.
TEST(RenderNotices, DashboardKindsActNowInlineAndWaitBetweenFrames) {
    // One flag for each effect, so a row also checks that the effects it does not expect stay off.
    struct Case {
        const char* name;
        NoticeTag tag;
        NoticeSituation situation;
        bool hold, notice_seen, presented, sticky, report, hud, paint, deck, readback, visibility;
        std::uint8_t hint;
    };
    // Where a notice arrives decides much of the outcome. Between frames reports, paint records
    // and deck frames are held, while a read-back is handled at once in both places. A
    // presentation is not held either: it clears the sticky flag and hints 1, but does not mark
    // the record presented. Plain and timed reports also give the HUD its sample while they wait,
    // which the third kind does not.
    const Case kCases[] = {
        // name                        tag                          where             hold  seen  pres  stick rep   hud   paint deck  read  vis   hint
        {"presented inline",          NoticeTag::kPresented,       inline_frame(),   false, true, true, true, false, false, false, false, false, false, 0},
        {"paint records inline",      NoticeTag::kPaintRecords,    inline_frame(),   false, true, false, false, false, false, true, false, false, false, 0},
        {"deck frame inline",         NoticeTag::kDeckFrame,       inline_frame(),   false, true, false, false, false, false, false, true, false, false, 0},
        {"read-back inline",          NoticeTag::kReadback,        inline_frame(),   false, true, false, false, false, false, false, false, true, false, 0},
        {"report inline",             NoticeTag::kReport,          inline_frame(),   false, true, false, false, true, false, false, false, false, false, 0},
        {"third report inline",       NoticeTag::kReportThird,     inline_frame(),   false, true, false, false, true, false, false, false, false, false, 0},
        {"visibility inline",         NoticeTag::kVisibility,      inline_frame(),   false, true, false, true, false, false, false, false, false, true, 0},
        {"presented between",         NoticeTag::kPresented,       between_frames(), false, false, false, true, false, false, false, false, false, false, 1},
        {"report between is held",    NoticeTag::kReport,          between_frames(), true, false, false, false, false, true, false, false, false, false, 0},
        {"timed report between",      NoticeTag::kTimedReport,     between_frames(), true, false, false, false, false, true, false, false, false, false, 0},
        {"third report between",      NoticeTag::kReportThird,     between_frames(), true, false, false, false, false, false, false, false, false, false, 0},
        {"paint records between",     NoticeTag::kPaintRecords,    between_frames(), true, false, false, false, false, false, false, false, false, false, 0},
        {"deck frame between",        NoticeTag::kDeckFrame,       between_frames(), true, false, false, false, false, false, false, false, false, false, 2},
        {"read-back between",         NoticeTag::kReadback,        between_frames(), false, false, false, false, false, false, false, false, true, false, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const NoticeEffects effects = route_render_notice(notice_of(c.tag), c.situation);
        EXPECT_EQ(effects.hold, c.hold);
        EXPECT_EQ(effects.notice_seen, c.notice_seen);
        EXPECT_EQ(effects.mark_presented, c.presented);
        EXPECT_EQ(effects.clear_sticky, c.sticky);
        EXPECT_EQ(effects.add_report, c.report);
        EXPECT_EQ(effects.hud_sample, c.hud);
        EXPECT_EQ(effects.paint_records, c.paint);
        EXPECT_EQ(effects.deck_frame, c.deck);
        EXPECT_EQ(effects.readback, c.readback);
        EXPECT_EQ(effects.store_visibility, c.visibility);
        EXPECT_EQ(effects.reply.redraw_hint, c.hint);
    }
}

TEST(RenderNotices, APresentationIsHandedBackUnchanged) {
    const NoticeEffects effects = route_render_notice(notice_of(NoticeTag::kPresented), between_frames());
    // The serial comes back as presented_value and presented_ms as presented_time. Comparing whole
    // replies also checks that the fields not named here, such as needs_frame, keep their
    // defaults.
    EXPECT_EQ(effects.reply, (NoticeReply{.presented = 1, .presented_value = 42, .presented_time = 7.5, .redraw_hint = 1}));
    // Anything else says nothing about presentation.
    EXPECT_EQ(route_render_notice(notice_of(NoticeTag::kReport), inline_frame()).reply.presented, 2);
}

TEST(RenderNotices, AReportOwesAFrameWhileRenderingRemains) {
    // Any one of the three conditions is enough to need a frame. Pending work alone leaves no
    // mark, and when direct and backlog are both true the direct mark comes first.
    constexpr std::tuple<bool, bool, std::uint64_t, std::uint8_t, const char*> kCases[] = {
        // direct  backlog  pending  needs  mark
        {false, false, 0, 0, ""},
        {false, false, 3, 1, ""},
        {true, false, 0, 1, "live.viewer.direct"},
        {false, true, 0, 1, "live.viewer.render_backlog"},
        {true, true, 0, 1, "live.viewer.direct"},
    };
    for (auto [direct, backlog, pending, needs, mark] : kCases) {
        SCOPED_TRACE(testing::Message() << "direct=" << direct << " backlog=" << backlog << " pending=" << pending);
        NoticeSituation situation = inline_frame();
        situation.viewer_direct = direct;
        situation.viewer_backlog = backlog;
        ui_shell_gfx::RenderNotice report = notice_of(NoticeTag::kTimedReport);
        report.pending_work = pending;
        const NoticeEffects effects = route_render_notice(report, situation);
        EXPECT_EQ(effects.reply.needs_frame, needs);
        EXPECT_EQ(effects.set_owed, needs == 1) << "a report never clears the owed flag";
        // marks may be empty, so front() is read only after that check, and an empty list compares
        // equal to the table's "".
        EXPECT_EQ(effects.marks.empty() ? std::string() : std::string(effects.marks.front()), mark);
    }
}

TEST(RenderNotices, VisibilityClearsTheStickyFlagOnlyWhenShownAndAsksOnlyBeforeAReport) {
    // notice_of makes a visible notice, so the flag has to be turned off here. The sticky flag
    // then stays set both inline and between frames, whereas the table's visible notice clears it.
    ui_shell_gfx::RenderNotice hidden = notice_of(NoticeTag::kVisibility);
    hidden.visible = false;
    EXPECT_FALSE(route_render_notice(hidden, inline_frame()).clear_sticky);
    EXPECT_FALSE(route_render_notice(hidden, between_frames()).clear_sticky);

    NoticeSituation backlog = inline_frame();
    backlog.viewer_backlog = true;
    EXPECT_EQ(route_render_notice(hidden, backlog).reply.needs_frame, 1);
    // report_seen is the one difference between the two calls: the same backlog answers 1 before
    // the frame's report and 2 after it.
    backlog.report_seen = true;
    EXPECT_EQ(route_render_notice(hidden, backlog).reply.needs_frame, 2) << "the report already said";
}

TEST(RenderNotices, ThreadedNoticesAndClosedRecordsNeverActInline) {
    // current and record_open are still true here, so threaded alone turns a report that would be
    // added at once into a held one.
    NoticeSituation threaded = inline_frame();
    threaded.threaded = true;
    EXPECT_TRUE(route_render_notice(notice_of(NoticeTag::kReport), threaded).hold);

    NoticeSituation closed = inline_frame();
    // A closed record during the current frame is a third outcome: the report is neither acted on
    // nor held, so it is gone.
    closed.record_open = false;
    const NoticeEffects dropped = route_render_notice(notice_of(NoticeTag::kReport), closed);
    EXPECT_FALSE(dropped.hold || dropped.add_report || dropped.notice_seen);

    // An unknown window and an uninitialised client each end the routing early. Even a
    // presentation, which would otherwise be reported with its serial, gets the default reply.
    for (const NoticeSituation& nowhere : {NoticeSituation{.window = NoticeWindow::kUnknown, .initialised = true},
                                           NoticeSituation{.window = NoticeWindow::kDashboard, .initialised = false}}) {
        const NoticeEffects none = route_render_notice(notice_of(NoticeTag::kPresented), nowhere);
        EXPECT_FALSE(none.hold || none.mark_presented || none.clear_sticky);
        EXPECT_EQ(none.reply, NoticeReply{});
    }
}

TEST(RenderNotices, ASatelliteTakesItsOwnRecordsAndHintsOnlyWhileShown) {
    // A satellite is described by current and shown. record_open is not set, and its paint records
    // are still taken at once.
    NoticeSituation shown{.window = NoticeWindow::kSatellite, .initialised = true, .current = true, .shown = true};
    ui_shell_gfx::RenderNotice busy = notice_of(NoticeTag::kPaintRecords);
    busy.busy = true;
    const NoticeEffects painted = route_render_notice(busy, shown);
    EXPECT_TRUE(painted.paint_records && painted.satellite_busy);
    // A busy satellite asks for another frame and hints 2, where the table's paint records on a
    // dashboard window hint 0.
    EXPECT_EQ(painted.reply.needs_frame, 1);
    EXPECT_EQ(painted.reply.redraw_hint, 2);
    ASSERT_EQ(painted.marks.size(), 1u);
    EXPECT_EQ(painted.marks.front(), "live.sheet.busy");

    EXPECT_TRUE(route_render_notice(notice_of(NoticeTag::kReport), shown).marks.empty());
    EXPECT_FALSE(route_render_notice(notice_of(NoticeTag::kReport), shown).hold) << "its own frame's report is dropped";

    // Hidden and outside its own frame, the satellite still has its presentation marked, unlike a
    // dashboard window between frames, but the redraw hint is 0. Its paint records are now held.
    NoticeSituation hidden = shown;
    hidden.shown = false;
    hidden.current = false;
    EXPECT_EQ(route_render_notice(notice_of(NoticeTag::kPresented), hidden).reply.redraw_hint, 0);
    EXPECT_TRUE(route_render_notice(notice_of(NoticeTag::kPresented), hidden).mark_presented);
    EXPECT_TRUE(route_render_notice(busy, hidden).hold);
}

TEST(RenderNotices, AWindowsHeldNoticesMergeIntoOneLedgerAndTheOthersWait) {
    auto held = [](std::uint64_t window, NoticeTag tag) {
        ui_shell_gfx::RenderNotice notice = notice_of(tag);
        notice.window = window;
        return notice;
    };
    // The late counts differ, 2 here and 1 in the later report, so a ledger that kept one of them
    // instead of adding could not show the expected 3.
    ui_shell_gfx::RenderNotice timed = held(1, NoticeTag::kTimedReport);
    timed.late = 2;
    timed.frame_ms = 6.5f;
    timed.pending_work = 1;
    ui_shell_gfx::RenderNotice later = held(1, NoticeTag::kReport);
    later.late = 1;
    later.very_late = 1;
    later.failures = 3;
    ui_shell_gfx::RenderNotice deck = held(1, NoticeTag::kDeckFrame);
    deck.deck_value = 77;
    const ui_shell_gfx::RenderNotice other = held(2, NoticeTag::kReport);

    // Window 2's notices are mixed in among those of window 1, so the merge has to pick by window
    // and not by position.
    MergedNotices merged = merge_window_notices({timed, other, deck, later, held(2, NoticeTag::kDeckFrame)}, 1);
    ASSERT_TRUE(merged.ledger);
    // The deck frame is merged too but is not a report, so three notices of window 1 give a count
    // of 2.
    EXPECT_EQ(merged.ledger->reports, 2u);
    EXPECT_EQ(merged.ledger->late, 3u);
    EXPECT_EQ(merged.ledger->very_late, 1u);
    EXPECT_EQ(merged.ledger->failures, 3u);
    // The later report leaves pending_work at its default, and the 1 from the timed report
    // survives the merge.
    EXPECT_EQ(merged.ledger->pending_work, 1u);
    EXPECT_EQ(merged.ledger->frame_ms, 6.5f) << "only a timed report carries a frame time";
    EXPECT_EQ(merged.ledger->deck_value, 77u);
    ASSERT_EQ(merged.others.size(), 2u);
    EXPECT_EQ(merged.others[0].tag, static_cast<std::uint8_t>(NoticeTag::kReport)) << "the others keep their order";
    EXPECT_EQ(merged.others[1].tag, static_cast<std::uint8_t>(NoticeTag::kDeckFrame));

    // The ledger is optional and stays empty when nothing was held for the window, so a caller has
    // to test it before reading.
    EXPECT_FALSE(merge_window_notices({other}, 1).ledger) << "no notice for the window: no ledger";
}

}  // namespace
}  // namespace velmar::velmar_client
