/*
 * Carries event frames from triage through a bounded queue to the decoding workers and back into
 * arrival order. take_work stamps frames with rising sequence numbers, and land holds early
 * results in reorder_ until the number in next_delivery_ arrives. A decoded frame waiting there
 * still counts as in flight, so a slow one also holds back new work. Every number handed out has
 * to be landed, by a worker's result or by expire, or delivery stops at it.
 */
#include "feeds/velmar_wire/decode_lane.hpp"

#include <exception>
#include <utility>

#include "base/log.hpp"
#include "base/panic.hpp"

namespace velmar::velmar_wire {
namespace {

constexpr std::string_view kDecodeLaneLog = "velmar_wire";

// A plain substring search, so channel "c1" also matches "c10". Such a false hit costs one decode,
// as deliver checks the decoded address again.
bool mentions_any(std::string_view head, const std::vector<std::string>& channels) {
    for (const std::string& channel : channels)
        if (head.find(channel) != std::string_view::npos) return true;
    return false;
}

}  // namespace

std::string_view utf8_head(std::string_view text, std::size_t limit) noexcept {
    if (text.size() <= limit) return text;
    // text[end] is the first byte left out. While it is a continuation byte, the cut would split a
    // character, so it moves back. For "abc€" (6 bytes) and limit 4, text[4] is a continuation
    // byte and text[3] starts the character, giving "abc".
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0u) == 0x80u) --end;
    return text.substr(0, end);
}

Triage DecodeLane::triage(std::string frame, const std::vector<std::string>& followed_channels) {
    const std::string_view head = utf8_head(frame, kHeadBytes);
    // Tested before the followed channels, so scheduler events reach the caller even when no feed
    // is followed.
    if (head.find("ScheduledMcpInfo") != std::string_view::npos) return Triage::kSchedulerInfo;
    if (followed_channels.empty()) return Triage::kDropped;
    const bool candidate = (head.find("ScheduledMcpComplete") != std::string_view::npos &&
                            mentions_any(head, followed_channels)) ||
                           frame.size() > kHeadBytes;  // the head cannot rule a long frame out
    if (!candidate) return Triage::kDropped;
    // head points into frame, so the move has to come after the last search.
    enqueue(std::move(frame));
    return Triage::kQueued;
}

void DecodeLane::enqueue(std::string frame) {
    // Frames are dropped before they get a sequence number, so a drop leaves no gap for land to
    // wait on. With 8 queued, a ninth pushes out the first and the log reports 7 queued.
    if (lane_.size() >= kCapacity) {
        lane_.pop_front();
        ++dropped_;
        log::warn(kDecodeLaneLog,
                  "[velmar-wire] a burst on a followed channel outran the decode lane: the oldest queued frame was "
                  "dropped ({} so far; {} in flight, {} queued)",
                  dropped_, in_flight(), lane_.size());
    }
    lane_.push_back(std::move(frame));
}

std::vector<DecodeWork> DecodeLane::take_work(std::int64_t now_ms) {
    std::vector<DecodeWork> work;
    // Taking a number raises in_flight at once, which ends the loop. With three frames queued and
    // none out, 0 and 1 leave and the third waits until 0 is delivered.
    while (in_flight() < kMaxInFlight && !lane_.empty()) {
        const std::uint64_t sequence = next_dispatch_++;
        handed_out_[sequence] = now_ms;
        work.push_back(DecodeWork{std::move(lane_.front()), sequence});
        lane_.pop_front();
    }
    return work;
}

void DecodeLane::land(std::uint64_t sequence, DecodedFrame frame, const IsFollowed& followed,
                      std::vector<FeedEvent>& out) {
    // Happens when a slow worker answers after expire has already landed its frame as failed.
    if (sequence < next_delivery_) {
        log::warn(kDecodeLaneLog, "[velmar-wire] a decoded frame landed twice (seq {}); dropped", sequence);
        return;
    }
    handed_out_.erase(sequence);
    reorder_.insert_or_assign(sequence, std::move(frame));
    // If 1 lands before 0, it stays in reorder_; once 0 lands, this loop delivers both in order.
    for (auto next = reorder_.find(next_delivery_); next != reorder_.end(); next = reorder_.find(next_delivery_)) {
        DecodedFrame ready = std::move(next->second);
        reorder_.erase(next);
        ++next_delivery_;
        deliver(std::move(ready), followed, out);
    }
}

void DecodeLane::expire(std::int64_t now_ms, const IsFollowed& followed, std::vector<FeedEvent>& out) {
    // Collected first because land erases from handed_out_, which would invalidate the iterator of
    // a loop over it.
    std::vector<std::uint64_t> overdue;
    for (const auto& [sequence, handed_at] : handed_out_)
        if (now_ms - handed_at >= kDecodeTimeoutMs) overdue.push_back(sequence);
    for (const std::uint64_t sequence : overdue)
        land(sequence,
             DecodedFrame{DecodedFrame::Failed{{}, {}, "its decode did not finish in time"}},
             followed, out);
}

void DecodeLane::deliver(DecodedFrame frame, const IsFollowed& followed, std::vector<FeedEvent>& out) {
    if (auto* fire = std::get_if<DecodedFrame::Fire>(&frame.value)) {
        // Asked at delivery because the feed may have been unfollowed while its frame was being
        // decoded.
        if (!followed(fire->address)) {
            log::info(kDecodeLaneLog, "[velmar-wire] a decoded event ({}) landed for an unfollowed feed {}; dropped",
                      fire->event_id, debug_text(fire->address));
            return;
        }
        out.push_back(FeedEvent{FeedEvent::Fire{std::move(*fire->fire), std::move(fire->address)}});
    } else if (auto* failed = std::get_if<DecodedFrame::Failed>(&frame.value)) {
        log::warn(kDecodeLaneLog, "[velmar-wire] feed event {} of {} kept the last one up: {}", failed->event_id,
                  debug_text(failed->address), failed->reason);
    } else {
        log::debug(kDecodeLaneLog, "[velmar-wire] a frame on a followed channel was not a feed's fire ({}); dropped",
                   std::get<DecodedFrame::NotAFire>(frame.value).reason);
    }
}

DecodedFrame decode_guarded(std::string text, const feed_service::DocumentDecoder& decode_document) noexcept {
    try {
        return feed_service::decode_feed_fire(std::move(text), decode_document);
    } catch (const std::exception& error) {
        // A throwing decoder is a panic of the decode job: reported like any other, while the
        // feed keeps its last event up.
        report_caught_panic(std::current_exception());
        // The address is unknown when decoding threw, so it stays empty, and the message is copied
        // while the exception still exists.
        return DecodedFrame{DecodedFrame::Failed{{}, {}, std::string("its decode failed: ") + error.what()}};
    } catch (...) {
        report_caught_panic(std::current_exception());
        return DecodedFrame{DecodedFrame::Failed{{}, {}, "its decode failed"}};
    }
}

}  // namespace velmar::velmar_wire
