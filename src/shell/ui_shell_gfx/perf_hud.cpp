/*
 * Turns the timing record of each finished frame into "[perf]" text lines. end_frame takes one
 * record, collects what the ui_shell recorder gathered, explains a late or held frame with the two
 * frames before it, and adds the figures to running sums. report prints those sums and starts a
 * new window, after 120 frames or, once other notices have come in, after two seconds. frame
 * counts such notices and can close a window by time alone, so a report may cover few frames or
 * none. History and the toggle countdown live on across reports.
 */
#include "shell/ui_shell_gfx/perf_hud.hpp"

#include <algorithm>
#include <cstdio>

#include <fmt/core.h>

#include "base/log_line.hpp"
#include "shell/ui_shell_gfx/report_texts.hpp"

namespace velmar::ui_shell_gfx {

namespace {

constexpr std::uint32_t kReportFrames = 120;
constexpr auto kScarceWindow = std::chrono::seconds(2);

// A period of 1 ms or less, zero included, is taken as unknown and replaced by that of a 60 Hz
// display, so the thresholds built on it never collapse to nothing.
float effective_period(float period) { return period <= 1.0f ? 16.666666f : period; }

// The floating-point duration keeps fractions: a span of 1,500,000 ns gives 1.5, where a cast to
// whole milliseconds would give 1.
double ms(std::chrono::nanoseconds span) { return std::chrono::duration<double, std::milli>(span).count(); }

// One table of the tally in its fixed name order; names it does not list count as "other".
std::string named_counts(const NamedTally& tally) {
    NamedCounters counters;
    for (std::size_t index = 0; index < tally.names().size(); ++index)
        counters.names.emplace_back(std::string(tally.names()[index]), tally.at(index));
    counters.other = tally.overflow();
    return perf_counter_line(counters);
}

// The pairs only view the names, so the line is built before they go out of scope and while the
// caller's marks are still alive.
std::string frame_marks(std::span<const ui_shell::PerfMark> marks) {
    std::vector<std::pair<std::string_view, std::uint64_t>> pairs;
    pairs.reserve(marks.size());
    for (const ui_shell::PerfMark& mark : marks) pairs.emplace_back(mark.name, mark.total);
    return marks_line(pairs);
}

// A missing value prints as "-", which keeps it apart from a measured 0.00.
std::string optional_ms(const std::optional<float>& value) { return value ? fmt::format("{:.2f}", *value) : "-"; }

// Gives two fields in either case, the GPU time and the first extra figure, so the columns of a
// line stay in place when no reading exists. Further extra figures appear only in gpu_summary.
std::string gpu_text(const std::optional<GpuTimes>& gpu) {
    if (!gpu) return "- -";
    return fmt::format("{:.2f} {}", gpu->gpu_ms, optional_ms(gpu->extra[0]));
}

}  // namespace

// Times are in milliseconds. With a period of 16.67, an interval up to 25.0 is on time, one up to
// about 41.7 is late and a longer one is lost. An idle wait turns a late or lost frame into a held
// one, as the gap was then a pause and not slow work. When a request time is known it must also be
// within 25.0: an interval of 50 with an idle wait is held at a request time of 10 but lost at 30.
FrameClass classify_frame(float interval, float frame_period, bool idle, std::optional<float> request_ms) {
    const float period = effective_period(frame_period);
    if (interval <= 1.5f * period) return FrameClass::kOnTime;
    const FrameClass late = interval > 2.5f * period ? FrameClass::kLost : FrameClass::kLate;
    if (request_ms) return idle && *request_ms <= 1.5f * period ? FrameClass::kHeld : late;
    return idle ? FrameClass::kHeld : late;
}

// Formats inside the callback, while the tally's view is at hand, and returns the finished string,
// so nothing of the view is kept afterwards.
std::string idle_text(ShellTally& tally, std::uint64_t guard_refused, float between_ms) {
    // Each account covers the time since the previous one, so its per-minute figure stays a rate.
    return tally.take([&](const ShellTally::View& view) {
        // Scales the waits to a minute and avoids a division by zero: 3 waits in 50 ms give 3 *
        // 60000 / 50 = 3600, and a gap of 0 gives 0. The fraction is cut off when printed.
        const double per_minute = between_ms > 0.0f ? static_cast<double>(view.evt_wait) * 60000.0 / between_ms : 0.0;
        return fmt::format(
            "start: init {} poll {} cancelled {} resumed {} | wake: {} | redraw: {} | evt: {} | guard.refused {} | "
            "evt.wait {} over between {} ms = {} /min",
            view.starts[0], view.starts[1], view.starts[2], view.starts[3], named_counts(view.wakes),
            named_counts(view.redraws), named_counts(view.events), guard_refused, view.evt_wait, between_ms,
            static_cast<std::uint64_t>(per_minute));
    });
}

// The summary's times and frame_period are in seconds here, unlike the milliseconds of
// classify_frame, and are scaled on the way out. The lag is wall time that was neither advanced
// nor forgiven: wall 2.0, advanced 1.5 and forgiven 0.25 print a lag of 250 ms. The forgiven part
// is named only when it is above zero.
std::string animation_summary_line(const AnimationSummary& summary, float frame_period) {
    const double wall = summary.wall * 1000.0, advanced = summary.advanced * 1000.0, forgiven = summary.forgiven * 1000.0;
    return fmt::format(
        "[perf] animation:{} {} frames, wall {} ms, advanced {} ms (lag {} ms{}) | interval mean {:.1f} max {:.1f} ms (pulse {:.1f}) | "
        "{} multi-pulse frames",
        summary.fixed ? " FIXED (a golden run: not the R11 gate's number)" : "", summary.frames,
        static_cast<std::int64_t>(wall), static_cast<std::int64_t>(advanced),
        static_cast<std::int64_t>(wall - advanced - forgiven),
        forgiven > 0.0 ? fmt::format(", FORGAVE {} ms of stall", static_cast<std::int64_t>(forgiven)) : "",
        summary.mean_interval * 1000.0, summary.longest_interval * 1000.0, frame_period * 1000.0, summary.multi_pulse_frames);
}

// The tally is borrowed and may be null, in which case late frames print an empty idle account;
// otherwise it must outlive this object.
PerfHud::PerfHud(bool threaded, ShellTally* tallies, Sink sink, Now now)
    : threaded_(threaded), tallies_(tallies), sink_(std::move(sink)), now_(std::move(now)) {
    // Empty callables get their defaults first, because the opening line and the first clock
    // reading below already need them. Passing a clock of one's own lets the two-second rule run
    // without real waiting.
    if (!sink_) sink_ = [](const std::string& line) { log::line("ui_shell_gfx::perf", line); };
    if (!now_) now_ = [] { return std::chrono::steady_clock::now(); };
    ui_shell::perf_set_recording(true);
    print(fmt::format("[perf] DASH_PERF=1: frame-thread CPU every {} frames; level toggles + {} frames after{}", kReportFrames,
                      kFollowFrames, threaded_ ? "; the render thread's line every 120 of ITS frames" : ""));
    // The first window is timed from here, not from the first frame.
    window_start_ = now_();
}

// Before two frames have passed there is no record to show, so a placeholder of the same shape
// keeps the line's layout.
std::string PerfHud::history_part(const History& history) const {
    if (!history.record) return "between 0.00 cpu 0.00 acquire 0.00 gpu - - | marks: ";
    const FrameTimingRecord& r = *history.record;
    const std::string marks = frame_marks(history.marks);
    return fmt::format("between {:.2f} cpu {:.2f} acquire {:.2f} gpu {} | marks: {}", r.between, r.prepare + r.raster + r.present,
                       r.acquire, gpu_text(r.gpu), marks);
}

// Called once per finished frame. The order of the steps matters: a late GPU reading is put into
// the history first, the late-frame line then reads that history, and only after that does the
// history move on by one. The sums come last, so that a report made here includes this frame.
void PerfHud::end_frame(const FrameTimingRecord& incoming, bool flat, std::uint64_t dashboards) {
    FrameTimingRecord record = incoming;
    record.counters.show_forced = shows_forced_;
    record.counters.show_occluded = occluded_births_;
    for (const ui_shell::SlowSpan& slow : ui_shell::perf_take_slow_spans())
        print(fmt::format("[perf] SLOW section {}: {:.1f} ms", slow.name, ms(slow.duration)));
    if (const std::optional<ui_shell::ResolveRecord> resolve = ui_shell::perf_take_resolve_record())
        print(fmt::format("[perf] SLOW resolve (F2): {:.1f} ms for {} nodes, {} collapsed paths -> {} rows", ms(resolve->duration),
                          resolve->nodes, resolve->collapsed_paths, resolve->rows));
    if (const std::optional<ui_shell::ToggleRecord> toggle = ui_shell::perf_take_toggle_record()) {
        print(fmt::format("[perf] {}: {:.2f} ms (animate_rows total {:.2f} ms); next {} frames follow", toggle->name,
                          ms(toggle->duration), ms(toggle->animate_rows), kFollowFrames));
        // The frame that delivers the toggle is itself number 1, so only kFollowFrames - 1 more
        // are owed. A new toggle during a countdown starts the numbering again.
        follow_index_ = 1;
        follow_left_ = kFollowFrames - 1;
    } else {
        if (follow_left_ > 0) {
            --follow_left_;
            ++follow_index_;
        } else {
            // Zero means no toggle is being followed and silences the line below.
            follow_index_ = 0;
        }
    }
    if (follow_index_ > 0)
        print(fmt::format("[perf]   toggle+{:2}: cpu {:7.2f} ms = prepare {:7.2f} + raster {:6.2f} + present {:5.2f}  (acquire {:6.2f})",
                          follow_index_, record.prepare + record.raster + record.present, record.prepare,
                          record.raster, record.present, record.acquire));

    // Taken once and shared by the idle test, the refusal count, the printed line and the history,
    // so all of them see the same marks.
    const std::vector<ui_shell::PerfMark> marks = ui_shell::perf_take_marks();

    // A GPU reading may belong to an earlier frame. One from a frame or two back is written into
    // that frame's history entry, so a later line shows it beside the right CPU times; an older
    // one goes into the sums only.
    if (record.gpu) {
        const GpuTimes& gpu = *record.gpu;
        if (gpu.frames_back == 1 && previous_.record) previous_.record->gpu = gpu;
        else if (gpu.frames_back == 2 && two_back_.record) two_back_.record->gpu = gpu;
        // The sums take a reading whatever frame it belongs to, since a mean and a maximum need no
        // exact match.
        gpu_.add(gpu.gpu_ms);
        for (std::size_t figure = 0; figure < gpu.extra.size(); ++figure) {
            if (!gpu.extra[figure]) continue;
            gpu_extra_[figure].add(*gpu.extra[figure]);
            ++gpu_extra_frames_[figure];
        }
        // Keeps another frame's GPU time from being printed or stored as this one's. The local gpu
        // refers into this optional, so nothing may use it after the reset.
        if (gpu.frames_back != 0) record.gpu.reset();
    }

    // The presence of the mark is enough; its total is not looked at.
    const bool idle = std::any_of(marks.begin(), marks.end(), [](const ui_shell::PerfMark& mark) { return mark.name == "idle.wait"; });
    const FrameClass kind = classify_frame(record.interval, record.frame_period, idle, record.request_ms);

    std::uint64_t refused = 0;
    for (const ui_shell::PerfMark& mark : marks)
        if (mark.name == "acquire.guard_refused") refused += mark.total;
    // A running total that report leaves alone, so the account shows all refusals so far and not
    // just this frame's.
    guard_refused_total_ += refused;
    std::string idle_account;
    if (tallies_) {
        if (kind != FrameClass::kOnTime) {
            idle_account = idle_text(*tallies_, guard_refused_total_, record.between);
        } else {
            // An on-time frame needs no explanation, so its table counts are dropped and do not
            // show up in the account of a later late frame.
            tallies_->clear_tables();
        }
    }

    if (kind != FrameClass::kOnTime) {
        const std::string this_marks = frame_marks(marks);
        // Lost frames are labelled LATE as well; the two are told apart only in the report's
        // counts.
        print(fmt::format("[perf] {} frame: interval {:.1f} ms | this frame: between {:.2f} cpu {:.2f} (prepare {:.2f} raster {:.2f} "
                          "present {:.2f}) acquire {:.2f} gpu {} | marks: {} | previous: {} | two back: {} | idle: {}",
                          kind == FrameClass::kHeld ? "HOLD" : "LATE", record.interval, record.between,
                          record.prepare + record.raster + record.present, record.prepare, record.raster, record.present,
                          record.acquire, gpu_text(record.gpu), this_marks, history_part(previous_), history_part(two_back_),
                          idle_account));
    }

    // The older slot is filled first; the other way round, both would hold the current frame.
    two_back_ = std::move(previous_);
    previous_ = History{record, marks};
    // Counters are running totals, so the first frame only sets the starting point. If it brings
    // 40 published packets and the last frame of the window 159, the report prints 119.
    if (!has_baseline_) {
        baseline_ = record.counters;
        has_baseline_ = true;
    }
    ++frames_;
    // Acquire, encode, publish and between are not part of this sum: prepare 4, raster 3 and
    // present 1 give 8 ms, even beside an acquire of 10.
    cpu_.add(record.prepare + record.raster + record.present);
    between_.add(record.between);
    prepare_.add(record.prepare);
    encode_.add(record.encode);
    raster_.add(record.raster);
    present_.add(record.present);
    acquire_.add(record.acquire);
    publish_.add(record.publish);
    if (record.request_ms) request_.add(*record.request_ms);
    if (record.animation) {
        anim_advanced_ += record.animation->first;
        anim_wall_ += record.animation->second;
    }
    last_counters_ = record.counters;
    last_targets_ = record.targets;
    // An interval of zero counts nowhere. Held frames are only counted, so that pauses do not
    // raise the mean and maximum interval.
    if (record.interval > 0.0f) {
        if (kind == FrameClass::kHeld) {
            ++held_;
        } else {
            interval_.add(record.interval);
            ++interval_count_;
            if (kind == FrameClass::kLost) ++lost_;
            else if (kind == FrameClass::kLate) ++late_;
        }
    }
    flat_ = flat;
    dashboards_ = dashboards;
    if (frames_ >= kReportFrames) report();
    else if (notices_ > 0 && now_() - window_start_ >= kScarceWindow) report();
}

// A code past the end of the table is ignored, not written out of bounds.
void PerfHud::count_present(std::uint8_t code) {
    if (code < presents_.size()) ++presents_[code];
}

void PerfHud::sample_wake_latency(float ms) {
    wake_latency_.sum += ms;
    if (ms > wake_latency_.max) wake_latency_.max = ms;  // a NaN sample leaves the maximum
    ++wake_latency_.count;
}

// Lets a window close when notices keep coming but few frames finish, as end_frame would then
// seldom run to check the time.
void PerfHud::frame() {
    ++notices_;
    if (frames_ < kReportFrames && now_() - window_start_ >= kScarceWindow) report();
}

// "mean/max" of the GPU time, then, when any reading carried them, the extra figures in order
// ("-" for one no reading carried).
std::string PerfHud::gpu_summary(double frames) const {
    // Covers a window without readings as well as one whose readings were all zero.
    if (gpu_.max <= 0.0f) return "-";
    std::string text = fmt::format("{:.2f}/{:.2f}", gpu_.sum / frames, gpu_.max);
    if (std::all_of(gpu_extra_frames_.begin(), gpu_extra_frames_.end(), [](std::uint32_t n) { return n == 0; }))
        return text;
    text += " (";
    for (std::size_t figure = 0; figure < gpu_extra_.size(); ++figure) {
        if (figure > 0) text += ", ";
        const Stage& extra = gpu_extra_[figure];
        // An extra figure is averaged over the readings that carried it: 1.0 and 2.0 from two
        // readings print as 1.50/2.00, however many frames the window had.
        text += gpu_extra_frames_[figure] == 0
                    ? std::string("-")
                    : fmt::format("{:.2f}/{:.2f}", extra.sum / gpu_extra_frames_[figure], extra.max);
    }
    return text + ")";
}

// Prints the window and then clears it. The values in the long format calls are matched by
// position, and most neighbours share a type, so a swapped pair would still compile and print
// under the wrong label.
void PerfHud::report() {
    // frame can bring a report before any frame has finished; the floor of 1 then makes the means
    // 0 instead of dividing by zero.
    const double count = std::max<std::uint32_t>(frames_, 1);
    // Has a count of its own, because held frames and zero intervals were never added to the sum.
    const double interval_mean = interval_count_ > 0 ? interval_.sum / static_cast<double>(interval_count_) : 0.0;
    const FrameCounters& now = last_counters_;
    const FrameCounters& base = baseline_;
    // The counters are unsigned, so one that went back, say from 7 to 5, gives 0 here and not a
    // huge wrapped number.
    auto grew = [](std::uint64_t current, std::uint64_t start) { return current >= start ? current - start : 0; };
    const std::string mode = flat_ ? "flat" : "3D";
    std::string targets = fmt::format("root {}, +{} other{}", frames_, notices_, last_targets_.empty() ? "" : " " + last_targets_);
    // The renderer's own reports and the frames that brought no new picture close the list.
    if (frame_time_.count > 0)
        targets += fmt::format(", render frame {:.2f}/{:.2f} ms (mean/max) over {}", frame_time_.sum / frame_time_.count,
                               frame_time_.max, frame_time_.count);
    if (unsubmitted_ > 0 || unchanged_ > 0)
        targets += fmt::format(", frames without a new picture {}, tool frames unchanged {}", unsubmitted_, unchanged_);
    if (!threaded_) {
        print(fmt::format(
            "[perf] {} frames ({}, {} dashboards): cpu/frame mean {:.2f} max {:.2f} ms | between {:.2f}/{:.2f} | prepare {:.2f}/{:.2f} "
            "(encode {:.2f}/{:.2f}) | raster {:.2f}/{:.2f} | present {:.2f}/{:.2f} | acquire {:.2f}/{:.2f} (mean/max ms) | gpu {} | "
            "interval {:.1f}/{:.1f} ms, {} lost, {} late, {} held | anim {}/{} ms (advanced/wall) | publish {:.2f}/{:.2f} | packets {} "
            "published {} dropped | publish.skipped {} | alloc.record {} | show.forced {} | show.occluded {} | bodies {} returned "
            "{} dropped | mailboxes {} dropped | targets: {}{}",
            frames_, mode, dashboards_, cpu_.sum / count, cpu_.max, between_.sum / count, between_.max, prepare_.sum / count,
            prepare_.max, encode_.sum / count, encode_.max, raster_.sum / count, raster_.max, present_.sum / count, present_.max,
            acquire_.sum / count, acquire_.max, gpu_summary(count),
            interval_mean, interval_.max, lost_, late_, held_, static_cast<std::int64_t>(anim_advanced_),
            static_cast<std::int64_t>(anim_wall_), publish_.sum / count, publish_.max,
            grew(now.packets_published, base.packets_published), grew(now.packets_dropped, base.packets_dropped),
            grew(now.publish_skipped, base.publish_skipped), grew(now.alloc_record, base.alloc_record),
            grew(now.show_forced, base.show_forced), grew(now.show_occluded, base.show_occluded),
            grew(now.bodies_returned, base.bodies_returned), grew(now.bodies_dropped, base.bodies_dropped),
            grew(now.mailboxes_dropped, base.mailboxes_dropped), targets, ""));
    } else {
        // The threaded line leaves out the present, encode, acquire and GPU figures and adds the
        // request time, the packet age and the counts of presented packets.
        print(fmt::format(
            "[perf] ui {} turns ({}, {} dashboards): cpu/turn mean {:.2f} max {:.2f} ms | between {:.2f}/{:.2f} | request_ms {} | "
            "prepare {:.2f}/{:.2f} | raster {:.2f}/{:.2f} (mean/max ms) | interval {:.1f}/{:.1f} ms, {} lost, {} late, {} held | anim "
            "{}/{} ms (advanced/wall) | publish {:.2f}/{:.2f} | packets {} published {} dropped | publish.skipped {} | packet.age {} | "
            "present.to_publish {} | presented.freed {} | presented.stale {} | alloc.record {} | show.forced {} | show.occluded {} "
            "| bodies.ui {} returned {} dropped | mailboxes {} dropped | targets: {}",
            frames_, mode, dashboards_, cpu_.sum / count, cpu_.max, between_.sum / count, between_.max,
            fmt::format("{:.2f}/{:.2f}", request_.sum / count, request_.max), prepare_.sum / count, prepare_.max,
            raster_.sum / count, raster_.max, interval_mean, interval_.max, lost_, late_, held_,
            static_cast<std::int64_t>(anim_advanced_), static_cast<std::int64_t>(anim_wall_), publish_.sum / count, publish_.max,
            grew(now.packets_published, base.packets_published), grew(now.packets_dropped, base.packets_dropped),
            grew(now.publish_skipped, base.publish_skipped), grew(now.packet_age, base.packet_age),
            grew(now.present_to_publish, base.present_to_publish), grew(now.presented_freed, base.presented_freed),
            grew(now.presented_stale, base.presented_stale), grew(now.alloc_record, base.alloc_record),
            grew(now.show_forced, base.show_forced), grew(now.show_occluded, base.show_occluded),
            grew(now.bodies_returned, base.bodies_returned), grew(now.bodies_dropped, base.bodies_dropped),
            grew(now.mailboxes_dropped, base.mailboxes_dropped), targets));
    }
    std::vector<ui_shell::PerfSpanTotal> spans = ui_shell::perf_take_spans();
    // Costliest first; the loop below then leaves out spans that total under 2 ms.
    std::sort(spans.begin(), spans.end(), [](const auto& a, const auto& b) { return a.total > b.total; });
    for (const ui_shell::PerfSpanTotal& span : spans)
        if (ms(span.total) >= 2.0)
            print(fmt::format("[perf]   {}: {:.1f} ms over {} calls (max {:.1f})", span.name, ms(span.total), span.samples, ms(span.longest)));
    for (const ui_shell::PerfCount& count_entry : ui_shell::perf_take_counts())
        print(fmt::format("[perf]   {}: {} over {} calls (max {})", count_entry.name, count_entry.total, count_entry.samples,
                          count_entry.largest));

    cpu_ = between_ = prepare_ = encode_ = raster_ = present_ = acquire_ = publish_ = gpu_ = request_ = interval_ = Stage{};
    gpu_extra_ = {};
    gpu_extra_frames_ = {};
    interval_count_ = lost_ = late_ = held_ = 0;
    anim_advanced_ = anim_wall_ = 0.0;
    frames_ = notices_ = 0;
    frame_time_ = Samples{};
    unsubmitted_ = unchanged_ = 0;
    // The next window counts its growth from this one's last frame, so nothing is counted twice or
    // lost between reports.
    baseline_ = last_counters_;
    // Read after the printing, so the time spent on these lines does not use up the next window's
    // two seconds.
    window_start_ = now_();
}

}  // namespace velmar::ui_shell_gfx
