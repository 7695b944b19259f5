/*
 * Measures a frame's GPU time by bracketing it with two timestamps and turning tick differences
 * into milliseconds. A slot becomes written when its frame ends, resolved at the next begin_frame,
 * mapping in arm_readbacks and mapped once its stamps are ready; read_back then decodes and frees
 * it, so a frame is read after the next begin_frame at the earliest. Slot s uses stamps 8s to
 * 8s+5: open, close, the cylinder pair, then the overlay pair. The GL query set at the end stores
 * them.
 */
#include "dashboard/dashboard_gfx/diag/gpu_clock.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <limits>
#include <vector>

#include <epoxy/gl.h>
#include <fmt/format.h>

#include "dashboard/dashboard_gfx/diag/terminal_line.hpp"
#include "base/unicode.hpp"

namespace velmar::dashboard_gfx {

bool gpu_bracket_scratch(const std::optional<std::string>& value) {
    if (!value) return false;
    return unicode::equals_ascii_ignoring_case(unicode::trim_ascii(*value), "scratch");
}

GpuClock GpuClock::create(std::unique_ptr<TimestampQueries> queries, bool scratch_bracket) {
    GpuClock clock;
    // Without queries the clock stays Off, and its methods then do nothing or return nothing, so
    // callers need no check of their own.
    if (!queries) {
        terminal_line("[perf] gpu clock: the device has no TIMESTAMP_QUERY -- the perf line prints `gpu -`");
        return clock;
    }
    terminal_line(fmt::format("[perf] gpu clock: TIMESTAMP_QUERY on, {:.3f} ns per tick, {}-deep ring, bracket {} "
                           "(DASH_GPU_BRACKET={})",
                           queries->period_ns(), kRing,
                           scratch_bracket ? "SCRATCH -- two 1x1 passes, the first cut"
                                           : "PASSES -- the end stamp on the resolve pass",
                           scratch_bracket ? "scratch" : "passes"));
    clock.queries_ = std::move(queries);
    clock.scratch_ = scratch_bracket;
    return clock;
}

void GpuClock::begin_frame() {
    if (off()) return;
    for (Slot& slot : slots_)
        if (slot.state == SlotState::kWritten) slot.state = SlotState::kResolved;
    // The number rises even for a skipped frame, so the ring keeps turning: frame 6 tries slot 2,
    // and if that is still busy, frame 7 tries slot 3.
    const std::uint64_t number = frames_begun_++;
    const auto candidate = static_cast<std::uint32_t>(number % kRing);
    if (slots_[candidate].state != SlotState::kFree) {
        ++frames_skipped;
        open_.reset();
        return;
    }
    // The slot stays kFree while open; end_frame decides whether it becomes written.
    open_ = candidate;
    slots_[candidate].frame = number;
    queries_->write(8 * candidate);
}

std::optional<PassStamps> GpuClock::pass_stamps() const {
    if (!open_) return std::nullopt;
    // Slot 2 gives base 18: cylinder at 18 and 19, overlay at 20 and 21.
    return PassStamps{8 * *open_ + 2};
}

std::optional<std::uint32_t> GpuClock::end_stamp() const {
    // In scratch mode end_frame writes the closing stamp itself, so the final pass gets none.
    if (!open_ || scratch_) return std::nullopt;
    return 8 * *open_ + 1;
}

void GpuClock::write_stamp(std::uint32_t index) {
    if (queries_ && index < kQueries) queries_->write(index);
}

void GpuClock::end_frame(bool presented) {
    if (off() || !open_) return;
    const std::uint32_t slot = *open_;
    // Closed on every path from here, so a second end_frame without a begin_frame does nothing.
    open_.reset();
    if (scratch_) {
        queries_->write(8 * slot + 1);
        slots_[slot].state = SlotState::kWritten;
    } else if (presented) {
        slots_[slot].state = SlotState::kWritten;
    } else {
        // The closing stamp rides on the present; a frame that did not present has none.
        slots_[slot].state = SlotState::kFree;
        ++frames_skipped;
    }
}

void GpuClock::arm_readbacks() {
    for (Slot& slot : slots_)
        if (slot.state == SlotState::kResolved) slot.state = SlotState::kMapping;
}

std::optional<GpuReading> GpuClock::read_back() {
    if (off()) return std::nullopt;
    // A slot whose six stamps are not all ready stays kMapping and is asked again at the next
    // call.
    for (std::uint32_t index = 0; index < kRing; ++index)
        if (slots_[index].state == SlotState::kMapping && queries_->ready(8 * index, 6))
            slots_[index].state = SlotState::kMapped;
    std::optional<GpuReading> best;
    std::uint64_t best_frame = 0;
    // Slots are visited by index, not age, so frame numbers pick the newest: with frame 8 in slot
    // 0 and frame 7 in slot 3, frame 8 wins. The older one is still decoded, which updates its
    // slot's remembered pass stamps and the counters.
    for (std::uint32_t index = 0; index < kRing; ++index) {
        Slot& slot = slots_[index];
        if (slot.state == SlotState::kMapFailed) {
            slot.state = SlotState::kFree;
            continue;
        }
        if (slot.state != SlotState::kMapped) continue;
        std::array<std::uint64_t, 8> ticks{};
        for (std::uint32_t stamp = 0; stamp < 6; ++stamp) ticks[stamp] = queries_->ticks(8 * index + stamp);
        std::optional<GpuReading> reading = decode(slot, ticks);
        slot.state = SlotState::kFree;
        if (!reading) continue;
        if (!best || slot.frame >= best_frame) {
            best = reading;
            best_frame = slot.frame;
        }
    }
    if (best) {
        // With 10 frames begun the latest is number 9, so a reading of frame 7 is 2 behind.
        const std::uint64_t latest = frames_begun_ == 0 ? 0 : frames_begun_ - 1;
        const std::uint64_t behind = latest > best_frame ? latest - best_frame : 0;
        best->frames_behind = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(behind, std::numeric_limits<std::uint32_t>::max()));
    }
    return best;
}

// The pass pairs are remembered per slot before the early return, so a rejected bracket does not
// make the same stamps look new next time. Pairs never written read 0 and match the zeroed start,
// so they are not new either.
std::optional<GpuReading> GpuClock::decode(Slot& slot, const std::array<std::uint64_t, 8>& ticks) {
    const std::array<std::uint64_t, 2> cylinder{ticks[2], ticks[3]}, overlay{ticks[4], ticks[5]};
    const bool cylinder_new = cylinder != slot.last_cylinder;
    const bool overlay_new = overlay != slot.last_overlay;
    slot.last_cylinder = cylinder;
    slot.last_overlay = overlay;
    const std::uint64_t open = ticks[0], close = ticks[1];
    // Ticks are unsigned, so a close before the open would wrap to a huge count without this test.
    const std::uint64_t bracket = close > open ? close - open : 0;
    const float period = queries_->period_ns();
    const auto to_ms = [period](std::uint64_t count) { return static_cast<float>(count) * period / 1'000'000.0f; };
    // A pass that did not run this frame left its older stamps: equal to last time, not new.
    const auto inside = [&](bool fresh, const std::array<std::uint64_t, 2>& pair) {
        return fresh && pair[0] <= pair[1] && pair[1] <= close;
    };
    // A pass can begin before the bracket opens and outlast it. With open at 1000, close at 5000
    // and a pass from 500 to 4900, its 4400 ticks exceed 4000: it is counted here, gets no time of
    // its own below, and gives a lead of 500.
    for (auto [fresh, pair] : {std::pair{cylinder_new, cylinder}, std::pair{overlay_new, overlay}})
        if (inside(fresh, pair) && pair[1] - pair[0] > bracket) ++overlong_passes;
    std::optional<std::uint64_t> earliest;
    for (auto [fresh, pair] : {std::pair{cylinder_new, cylinder}, std::pair{overlay_new, overlay}})
        if (fresh && pair[0] < open) earliest = std::min(earliest.value_or(pair[0]), pair[0]);
    if (close < open) {
        ++invalid_readings;
        return std::nullopt;
    }
    GpuReading reading;
    reading.bracket_ms = to_ms(bracket);
    if (earliest) reading.lead_ms = to_ms(open - *earliest);
    if (inside(cylinder_new, cylinder) && cylinder[1] - cylinder[0] <= bracket)
        reading.cylinder_ms = to_ms(cylinder[1] - cylinder[0]);
    if (inside(overlay_new, overlay) && overlay[1] - overlay[0] <= bracket)
        reading.overlay_ms = to_ms(overlay[1] - overlay[0]);
    return reading;
}

namespace {

// Keeps one GL query name for each stamp index. A written mark is not cleared again, so a pass
// that did not run leaves its old value readable, which decode needs to tell it from a fresh one.
class GlTimestampQueries final : public TimestampQueries {
public:
    GlTimestampQueries() {
        names_.resize(GpuClock::kQueries);
        written_.assign(GpuClock::kQueries, false);
        glGenQueries(static_cast<GLsizei>(names_.size()), names_.data());
    }
    ~GlTimestampQueries() override { glDeleteQueries(static_cast<GLsizei>(names_.size()), names_.data()); }

    void write(std::uint32_t index) override {
        glQueryCounter(names_[index], GL_TIMESTAMP);
        written_[index] = true;
    }
    bool ready(std::uint32_t first, std::uint32_t count) override {
        for (std::uint32_t index = first; index < first + count; ++index) {
            // A generated name is not a query object until glQueryCounter first uses it, so asking
            // about it would be a GL error. Skipping it also keeps a pass that has never run from
            // holding up the slot.
            if (!written_[index]) continue;
            GLint available = 0;
            glGetQueryObjectiv(names_[index], GL_QUERY_RESULT_AVAILABLE, &available);
            if (!available) return false;
        }
        return true;
    }
    std::uint64_t ticks(std::uint32_t index) override {
        if (!written_[index]) return 0;
        GLuint64 value = 0;
        // GL waits here if the result has not landed, so ready must have agreed first.
        glGetQueryObjectui64v(names_[index], GL_QUERY_RESULT, &value);
        return value;
    }
    float period_ns() const override { return 1.0f; }  // GL timestamps count nanoseconds

private:
    std::vector<GLuint> names_;
    std::vector<bool> written_;
};

}  // namespace

std::unique_ptr<TimestampQueries> gl_timestamp_queries() {
    GLint bits = 0;
    glGetQueryiv(GL_TIMESTAMP, GL_QUERY_COUNTER_BITS, &bits);
    if (bits <= 0) return nullptr;
    return std::make_unique<GlTimestampQueries>();
}

}  // namespace velmar::dashboard_gfx
