/*
 * Builds the renderer's events and merges them per window until they are drained.
 * frame_result_events flattens a frame's result into a report, an optional snapshot size and the
 * stats; extend folds each event into its window's ledger, and take_events unfolds the ledgers in
 * order of first arrival. residency and deck_snapshot_size undo the packing for the receiver. The
 * ledger has no lock of its own, so extend and take_events must not run on it at the same time.
 */
#include "dashboard/dashboard_gfx/exec/event_ledger.hpp"

#include <type_traits>

namespace velmar::dashboard_gfx {

bool RenderEvent::urgent() const {
    return std::visit(
        [](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            // A report is urgent once it has a panel, a preview, an image miss or a preview id to
            // deliver. Its flags are not looked at, so pending work by itself waits for the next
            // drain.
            if constexpr (std::is_same_v<T, dashboard::PerfFrameRecord>) {
                return !value.items[0].empty() || !value.items[1].empty() || !value.larger.empty() ||
                       !value.smaller.empty();
            } else if constexpr (std::is_same_v<T, dashboard::RenderFrameStats>) {
                return false;
            } else if constexpr (std::is_same_v<T, bool>) {
                // Becoming occluded wakes the frame thread; the false state does not.
                return value;
            } else {
                return true;
            }
        },
        body);
}

RenderEvent frame_report(TargetId window, double start_ms, double end_ms, std::uint64_t identity, bool first_report) {
    return {window, dashboard::PerfStamp{.data = window.value,
                                         .start_ms = start_ms,
                                         .end_ms = end_ms,
                                         .value = identity,
                                         .flag = first_report}};
}

RenderEvent readback_event(TargetId window, std::string rgba) { return {window, std::move(rgba)}; }

RenderEvent surface_state_event(TargetId window, bool occluded) { return {window, occluded}; }

namespace {
// The width is widened before the shift, since shifting a 32-bit value by 32 is undefined. 800 by
// 600 gives 0x00000320'00000258.
std::uint64_t packed(std::uint32_t width, std::uint32_t height) { return (std::uint64_t{width} << 32) | height; }

dashboard::PerfItem residency_item(const RecordSummary& record) {
    dashboard::PerfItem item;
    item.item_id = record.panel_id;
    item.data = packed(record.width, record.height);
    item.next = packed(record.next_width, record.next_height);
    item.ms = record.raster_ms;
    item.marks = static_cast<std::uint8_t>((record.picture ? dashboard::PerfItem::kPicture : 0) |
                                           (record.glass ? dashboard::PerfItem::kGlass : 0) |
                                           (record.retarget_pending ? dashboard::PerfItem::kPending : 0));
    return item;
}
}  // namespace

std::vector<RenderEvent> frame_result_events(const FrameResult& result, TargetId window,
                                             const dashboard::RenderFrameStats& stats) {
    dashboard::PerfFrameRecord report;
    for (const RecordSummary& panel : result.panels) report.items[0].push_back(residency_item(panel));
    for (const RecordSummary& preview : result.previews) report.items[1].push_back(residency_item(preview));
    for (const auto& [image, side] : result.image_misses) report.larger.push_back({image, side});
    report.smaller = result.preview_ids;
    report.flags = result.pending_work ? dashboard::PerfFrameRecord::kPendingWork : 0;
    std::vector<RenderEvent> events;
    // The report is moved away here, so its fields have to be complete by now. The result is two
    // events without a snapshot and three with one.
    events.push_back({window, std::move(report)});
    if (result.deck_snapshot) events.push_back(deck_snapshot_event(window, *result.deck_snapshot));
    events.push_back({window, stats});
    return events;
}

std::vector<RecordSummary> residency(const std::vector<dashboard::PerfItem>& items) {
    std::vector<RecordSummary> records;
    records.reserve(items.size());
    for (const dashboard::PerfItem& item : items) {
        RecordSummary record;
        record.panel_id = item.item_id;
        record.width = static_cast<std::uint32_t>(item.data >> 32);
        // The narrowing cast drops the width in the upper half and leaves the height.
        record.height = static_cast<std::uint32_t>(item.data);
        record.next_width = static_cast<std::uint32_t>(item.next >> 32);
        record.next_height = static_cast<std::uint32_t>(item.next);
        record.raster_ms = item.ms;
        record.picture = (item.marks & dashboard::PerfItem::kPicture) != 0;
        record.glass = (item.marks & dashboard::PerfItem::kGlass) != 0;
        record.retarget_pending = (item.marks & dashboard::PerfItem::kPending) != 0;
        records.push_back(record);
    }
    return records;
}

RenderEvent deck_snapshot_event(TargetId window, PixelSize size) {
    return {window, (std::uint64_t{size.width} << 32) | size.height};
}

PixelSize deck_snapshot_size(std::uint64_t value) {
    return {static_cast<std::uint32_t>(value >> 32), static_cast<std::uint32_t>(value & 0xffff'ffffu)};
}

void EventLedger::extend(RenderEvent event) {
    // try_emplace leaves an existing ledger alone, so a window enters order_ only with its first
    // event since the last drain. Events for windows A, B, A give the order A, B, with both of A's
    // merged in one ledger.
    auto [entry, inserted] = ledgers_.try_emplace(event.window);
    if (inserted) order_.push_back(event.window);
    entry->second.apply(dashboard::PerfPacket{event.window.value, std::move(event.body)});
}

void EventLedger::extend(std::vector<RenderEvent> events) {
    for (RenderEvent& event : events) extend(std::move(event));
}

std::vector<RenderEvent> take_events(EventLedger& ledger) {
    std::vector<RenderEvent> out;
    std::vector<TargetId> order = std::move(ledger.order_);
    // A moved-from vector has no guaranteed contents, so it is cleared explicitly; empty() reads
    // order_ and has to turn true after a drain.
    ledger.order_.clear();
    for (TargetId window : order) {
        auto entry = ledger.ledgers_.find(window);
        if (entry == ledger.ledgers_.end()) continue;
        for (dashboard::PerfPacket& packet : std::move(entry->second).into_packets(window.value)) {
            out.push_back({window, std::move(packet.body)});
        }
        // Erasing lets the window report again: with the key left behind, try_emplace would insert
        // nothing, and later events would never reach order_ or be drained.
        ledger.ledgers_.erase(entry);
    }
    return out;
}

}  // namespace velmar::dashboard_gfx
