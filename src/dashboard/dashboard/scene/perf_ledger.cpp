/*
 * Gathers the telemetry pieces of one frame and folds repeats together, so that a frame reported
 * several times ends as one set of packets. `apply` picks the rule by the type of the packet's
 * body, with records and stats going through their own merge functions, and `into_packets` empties
 * the result back into packets. `frame_packets` is the sending side and builds its list straight
 * from the renderer's state.
 */
#include "dashboard/dashboard/scene/perf_ledger.hpp"

#include "base/overloaded.hpp"
#include <algorithm>
#include <cmath>

namespace velmar::dashboard {
namespace {

// Entries are matched by `item_id`: a known one is replaced whole in its old position, a new one
// is appended. The end marker stops the reading and is not copied, so merging 2, 3, end, 4 into 1,
// 2 leaves 1, the newer 2, and 3.
void merge_items(std::vector<PerfItem>& into, const std::vector<PerfItem>& newer) {
    for (const PerfItem& item : newer) {
        if (item.state == PerfItem::kEndOfList) break;
        auto same = std::find_if(into.begin(), into.end(), [&](const PerfItem& old) { return old.item_id == item.item_id; });
        if (same == into.end()) {
            into.push_back(item);
        } else {
            *same = item;
        }
    }
}

void merge_record(PerfFrameRecord& into, PerfFrameRecord newer) {
    merge_items(into.items[0], newer.items[0]);
    merge_items(into.items[1], newer.items[1]);
    // The two plain lists have no key, so repeats are kept; a flag set by either record stays set.
    into.larger.insert(into.larger.end(), newer.larger.begin(), newer.larger.end());
    into.smaller.insert(into.smaller.end(), newer.smaller.begin(), newer.smaller.end());
    into.flags |= newer.flags;
}

// The larger sample; NaN never wins.
std::optional<float> larger_sample(std::optional<float> a, std::optional<float> b) {
    // NaN is sorted out before `std::max`, whose answer would otherwise depend on the order of its
    // arguments. If neither side holds a number, `a` comes back unchanged.
    if (!a || std::isnan(*a)) return b && !std::isnan(*b) ? b : a;
    if (!b || std::isnan(*b)) return a;
    return std::max(*a, *b);
}

std::optional<float> newer_or(std::optional<float> older, std::optional<float> newer) { return newer ? newer : older; }

}  // namespace

void merge_stats(RenderFrameStats& a, const RenderFrameStats& b) {
    // A record that leaves `frames` at 0 still stands for one frame. The larger of count and byte
    // is taken below, so a record with only its byte set counts too: byte 1 with count 0, merged
    // with a count of 3, gives 4.
    a.frames = std::max<std::uint32_t>(a.frames, 1) + std::max<std::uint32_t>(b.frames, 1);
    a.presented = std::max<std::uint32_t>(a.presented, a.presented_byte) + std::max<std::uint32_t>(b.presented, b.presented_byte);
    a.own = std::max<std::uint32_t>(a.own, a.own_byte) + std::max<std::uint32_t>(b.own, b.own_byte);
    a.unseen += b.unseen;
    a.own_timer += b.own_timer;
    a.own_landed += b.own_landed;
    a.own_retry += b.own_retry;
    a.parked += b.parked;
    a.lost += b.lost;
    a.late += b.late;
    a.phase_missed += b.phase_missed;
    a.bodies_returned += b.bodies_returned;
    a.bodies_dropped += b.bodies_dropped;
    a.frozen += b.frozen;
    a.pulses[0] += b.pulses[0];
    a.pulses[1] += b.pulses[1];
    for (std::size_t wake = 0; wake < a.wakes.size(); ++wake) a.wakes[wake] += b.wakes[wake];
    for (std::size_t channel = 0; channel < kChannelCount; ++channel) a.live_channels[channel] += b.live_channels[channel];
    // Times are summed, not averaged; the perf window divides them by the merged `frames` later.
    a.interval_ms += b.interval_ms;
    a.encode_ms += b.encode_ms;
    a.acquire_ms += b.acquire_ms;
    a.present_ms += b.present_ms;

    // Fence counters are running totals that the window subtracts from each other, so the newer
    // reading replaces the older; adding them would count the same events twice.
    a.fence_counters = b.fence_counters;
    if (b.gpu) a.gpu = b.gpu;
    // A missing newer sample does not erase the older one. Since one value survives, a merged
    // record gives the window a single sample here.
    a.input_to_present_ms = newer_or(a.input_to_present_ms, b.input_to_present_ms);
    a.packet_age_ms = newer_or(a.packet_age_ms, b.packet_age_ms);
    a.packet_wait_ms = newer_or(a.packet_wait_ms, b.packet_wait_ms);
    a.phase_budget_ms = newer_or(a.phase_budget_ms, b.phase_budget_ms);
    a.edge_wait_ms = newer_or(a.edge_wait_ms, b.edge_wait_ms);
    a.anchor_jitter_ms = newer_or(a.anchor_jitter_ms, b.anchor_jitter_ms);
    a.pose_lead_ms = newer_or(a.pose_lead_ms, b.pose_lead_ms);
    a.timer_slop_ms = larger_sample(a.timer_slop_ms, b.timer_slop_ms);
    a.gpu_frame_ms = larger_sample(a.gpu_frame_ms, b.gpu_frame_ms);

    // The bytes are joined after the counts were taken from them. Joined first, a record with
    // nothing presented would take over the newer byte and one presented frame would count as two.
    a.presented_byte |= b.presented_byte;
    a.own_byte |= b.own_byte;
    a.pulses_byte |= b.pulses_byte;
    a.budget_saturated |= b.budget_saturated;
}

void PerfLedger::apply(PerfPacket packet) {
    // `packet` is this function's own copy, which is why the handlers may move out of its body.
    std::visit(Overloaded{
                   [this](PerfStamp& s) {
                       // The newest stamp wins, but its flag stays true once an earlier stamp of
                       // the frame had it.
                       const bool before = stamp ? stamp->flag : false;
                       s.flag = s.flag || before;
                       stamp = s;
                   },
                   [this](PerfFrameRecord& r) {
                       if (!frame_record) {
                           frame_record = std::move(r);
                       } else {
                           merge_record(*frame_record, std::move(r));
                       }
                   },
                   [this](std::uint64_t& t) { gpu_time = t; },
                   [this](std::string& text) { label = std::move(text); },
                   [this](RenderFrameStats& s) {
                       // The first record is stored as it is. Merging it into an empty one would
                       // add an extra frame, because `merge_stats` counts at least one for either
                       // side.
                       if (!stats) {
                           stats = s;
                       } else {
                           merge_stats(*stats, s);
                       }
                   },
                   [this](bool& f) { flag = f || flag.value_or(false); },
               },
               packet.body);
}

// Label and frame record are moved out while their optionals stay engaged, so the ledger should
// not be read afterwards. An empty ledger gives an empty list.
std::vector<PerfPacket> PerfLedger::into_packets(std::uint64_t frame_id) && {
    std::vector<PerfPacket> out;
    if (stamp) out.push_back({frame_id, *stamp});
    if (label) out.push_back({frame_id, std::move(*label)});
    if (frame_record) out.push_back({frame_id, std::move(*frame_record)});
    if (gpu_time) out.push_back({frame_id, *gpu_time});
    if (stats) out.push_back({frame_id, *stats});
    if (flag) out.push_back({frame_id, *flag});
    return out;
}

// Record and stats are sent even when they are empty; only the GPU time depends on being there.
std::vector<PerfPacket> frame_packets(const FramePerfState& frame, std::uint64_t frame_id) {
    std::vector<PerfPacket> out;
    out.push_back({frame_id, frame.record});
    if (frame.gpu_time) out.push_back({frame_id, *frame.gpu_time});
    out.push_back({frame_id, frame.stats});
    return out;
}

}  // namespace velmar::dashboard
