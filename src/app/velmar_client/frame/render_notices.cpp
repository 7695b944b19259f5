/*
 * Decides what a renderer's notice should cause and returns that as a NoticeEffects, without
 * carrying it out. route_render_notice picks a branch by the kind of window and whether its frame
 * is current, and apply_to_record writes the effects that concern a frame into its record. Notices
 * marked to be held can later be sorted by window, either kept whole by split_window_notices or
 * summed into a ledger by merge_window_notices.
 */
#include "app/velmar_client/frame/render_notices.hpp"

#include "shell/ui_shell/perf.hpp"
#include "shell/ui_shell_gfx/shell_types.hpp"

namespace velmar::velmar_client {

namespace {

using ui_shell_gfx::RenderNotice;

// The number is taken over unchecked; one that matches no case ends in the default branches of the
// switches here.
NoticeTag tag_of(const RenderNotice& notice) { return static_cast<NoticeTag>(notice.tag); }

void answer_presented(const RenderNotice& notice, NoticeEffects& effects) {
    effects.reply.presented = notice.presented ? 1 : 0;
    effects.reply.presented_value = notice.serial;
    effects.reply.presented_time = notice.presented_ms;
}

// The renderer's work that outlives the frame: a direct draw or a backlog keeps frames coming.
bool mark_viewer_backlog(const NoticeSituation& situation, NoticeEffects& effects) {
    if (!situation.viewer_direct && !situation.viewer_backlog) return false;
    // When both flags are set, the direct draw names the mark; just one mark is added for each
    // call.
    effects.marks.push_back(situation.viewer_direct ? "live.viewer.direct" : "live.viewer.render_backlog");
    return true;
}

// A notice that arrives between frames (or from the threaded executor) waits for whoever
// takes the window's held notices; frame reports are sampled by the HUD on the way.
void hold(NoticeTag tag, NoticeEffects& effects) {
    effects.hud_sample = tag == NoticeTag::kReport || tag == NoticeTag::kTimedReport;
    effects.hold = true;
}

// Paint records give 2 only when they are busy and the executor is not threaded; the same notice
// under a threaded executor gives 0.
std::uint8_t redraw_hint(NoticeTag tag, const RenderNotice& notice, const NoticeSituation& situation) {
    if (tag == NoticeTag::kPresented) return 1;
    if (tag == NoticeTag::kDeckFrame) return 2;
    if (tag == NoticeTag::kPaintRecords && !situation.threaded && notice.busy) return 2;
    return 0;
}

void dashboard_current(const RenderNotice& notice, NoticeTag tag, const NoticeSituation& situation,
                       NoticeEffects& effects) {
    effects.notice_seen = true;
    switch (tag) {
    case NoticeTag::kPresented:
        effects.mark_presented = true;
        effects.clear_sticky = true;
        answer_presented(notice, effects);
        break;
    case NoticeTag::kPaintRecords: effects.paint_records = true; break;
    case NoticeTag::kDeckFrame: effects.deck_frame = true; break;
    case NoticeTag::kReadback: effects.readback = true; break;
    case NoticeTag::kVisibility:
        effects.store_visibility = true;
        effects.reply.visibility = notice.visible ? 1 : 0;
        effects.clear_sticky = notice.visible;
        // Once a report has been seen, this branch leaves needs_frame alone and adds no backlog
        // mark.
        if (!situation.report_seen) effects.reply.needs_frame = mark_viewer_backlog(situation, effects) ? 1 : 0;
        break;
    default: {  // the three frame reports
        effects.add_report = true;
        // The call stands to the left of the "or" on purpose of its side effect: with the operands
        // swapped, pending work would skip the backlog mark.
        const bool owed = mark_viewer_backlog(situation, effects) || notice.pending_work > 0;
        effects.reply.needs_frame = owed ? 1 : 0;
        // A report only ever sets the owed flag; the deck update clears it for the next frame.
        effects.set_owed = owed;
        break;
    }
    }
}

// Sets none of the effects that apply_to_record looks at, so a notice routed here never alters a
// frame record.
void dashboard_between(const RenderNotice& notice, NoticeTag tag, NoticeEffects& effects) {
    switch (tag) {
    case NoticeTag::kPresented:
        effects.clear_sticky = true;
        answer_presented(notice, effects);
        break;
    case NoticeTag::kReadback: effects.readback = true; break;
    case NoticeTag::kVisibility:
        effects.reply.visibility = notice.visible ? 1 : 0;
        effects.clear_sticky = notice.visible;
        break;
    default: hold(tag, effects); break;
    }
}

void satellite(const RenderNotice& notice, NoticeTag tag, const NoticeSituation& situation, NoticeEffects& effects) {
    switch (tag) {
    case NoticeTag::kPresented:
        effects.mark_presented = true;
        answer_presented(notice, effects);
        break;
    case NoticeTag::kPaintRecords:
        // Paint records count at once only during the satellite's current frame; at other times
        // they are held.
        if (!situation.current) return hold(tag, effects);
        effects.paint_records = true;
        if (notice.busy) {
            effects.marks.push_back("live.sheet.busy");
            effects.satellite_busy = true;
            effects.reply.needs_frame = 1;
        }
        break;
    case NoticeTag::kReadback: effects.readback = true; break;
    case NoticeTag::kVisibility:
        effects.store_visibility = true;
        effects.reply.visibility = notice.visible ? 1 : 0;
        break;
    default:  // reports and deck frames: a satellite's own frame already accounted for them
        if (!situation.current) hold(tag, effects);
        break;
    }
}

}  // namespace

// Takes the list by value and moves each notice into one of two lists, keeping the order within
// both.
SplitNotices split_window_notices(std::vector<RenderNotice> held, std::uint64_t window) {
    SplitNotices split;
    for (RenderNotice& notice : held) (notice.window == window ? split.addressed : split.others).push_back(std::move(notice));
    return split;
}

NoticeEffects route_render_notice(const RenderNotice& notice, const NoticeSituation& situation) {
    NoticeEffects effects;
    // Returns empty effects without the hold flag, so the notice is not kept for later either.
    if (situation.window == NoticeWindow::kUnknown || !situation.initialised) return effects;
    const NoticeTag tag = tag_of(notice);
    if (situation.window == NoticeWindow::kSatellite) {
        // A satellite that is not shown gets no redraw hint, but its notice is still handled
        // below.
        if (situation.shown) effects.reply.redraw_hint = redraw_hint(tag, notice, situation);
        satellite(notice, tag, situation, effects);
        return effects;
    }
    // With a threaded executor even the current dashboard takes the path for notices between
    // frames. The direct path gives no redraw hint.
    if (situation.current && !situation.threaded) {
        // A notice for a frame whose record is already taken has nothing left to update.
        if (situation.record_open) dashboard_current(notice, tag, situation, effects);
        return effects;
    }
    effects.reply.redraw_hint = redraw_hint(tag, notice, situation);
    dashboard_between(notice, tag, effects);
    return effects;
}

MergedNotices merge_window_notices(std::vector<RenderNotice> held, std::uint64_t window) {
    MergedNotices merged;
    for (RenderNotice& notice : held) {
        if (notice.window != window) {
            merged.others.push_back(std::move(notice));
            continue;
        }
        // The first notice for the window creates the ledger, even a paint record that adds
        // nothing. A ledger with no reports is therefore possible, while no ledger means no notice
        // was held for this window.
        RenderLedger& ledger = merged.ledger ? *merged.ledger : merged.ledger.emplace();
        switch (tag_of(notice)) {
        // A timed report sets the frame time, where the last one wins, and then falls through to
        // be summed like the others. Two reports with pending work of 2 and 3 add 2 to the reports
        // and 5 to the pending work.
        case NoticeTag::kTimedReport: ledger.frame_ms = notice.frame_ms; [[fallthrough]];
        case NoticeTag::kReport:
        case NoticeTag::kReportThird:
            ++ledger.reports;
            ledger.pending_work += notice.pending_work;
            ledger.failures += notice.failures;
            ledger.late += notice.late;
            ledger.very_late += notice.very_late;
            break;
        case NoticeTag::kDeckFrame: ledger.deck_value = notice.deck_value; break;
        default: break;  // paint records carry nothing the ledger counts
        }
    }
    return merged;
}

// Flags are only ever raised here, never cleared. Report figures overwrite those of an earlier
// report, unlike the ledger, which adds them up.
void apply_to_record(const NoticeEffects& effects, const RenderNotice& notice, FrameRecord& record) {
    if (effects.notice_seen) record.notice_seen = true;
    if (effects.mark_presented) record.presented = true;
    if (effects.store_visibility) record.visibility = effects.reply.visibility;
    if (effects.add_report) {
        record.report_failures = notice.failures;
        record.report_pending = notice.pending_work;
    }
}

}  // namespace velmar::velmar_client
