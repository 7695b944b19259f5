#pragma once
// The decode lane: the frames of followed feeds on their way from the socket to the hosts.
// Decoding a fire is heavy, so the frame thread only sorts event frames by their head, keeps the
// candidates in a short queue and hands them out two at a time to the wire slot's workers; the
// decoded frames come back in any order and are delivered in arrival order. Frame thread only.
//
//   if (lane.triage(std::move(text), channels) == Triage::kSchedulerInfo) read_scheduler_event(...);
//   for (DecodeWork& work : lane.take_work(now_ms)) pool.submit(decode(work));  // then, per result:
//   lane.land(sequence, std::move(frame), is_followed, events);
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "feeds/feed_service/feed_fire.hpp"
#include "feeds/velmar_wire/feed_event.hpp"

namespace velmar::velmar_wire {

using feed_service::DecodedFrame;

enum class Triage : std::uint8_t {
    kSchedulerInfo,  // a scheduler info event: the caller reads it; never decoded here
    kQueued,         // a candidate fire, now in the lane
    kDropped,        // cannot concern a followed feed
};

struct DecodeWork {
    std::string text;
    std::uint64_t sequence = 0;
};

using IsFollowed = std::function<bool(const FeedAddress&)>;

class DecodeLane {
public:
    static constexpr std::size_t kCapacity = 8;
    static constexpr std::size_t kHeadBytes = 4096;
    static constexpr std::uint64_t kMaxInFlight = 2;
    // A handed-out frame not landed by then counts as a failed fire: a worker that dies or hangs
    // must not hold back every later fire behind its sequence number.
    static constexpr std::int64_t kDecodeTimeoutMs = 30'000;

    // Sorts one "EventNotificationDTO" frame by its first 4096 bytes.
    Triage triage(std::string frame, const std::vector<std::string>& followed_channels);

    // At most two frames in flight; the oldest queued go first, in sequence order.
    std::vector<DecodeWork> take_work(std::int64_t now_ms);

    // Stores a decoded frame and delivers every frame now in order: fires of followed feeds are
    // appended to `out`, the rest are logged and dropped.
    void land(std::uint64_t sequence, DecodedFrame frame, const IsFollowed& followed, std::vector<FeedEvent>& out);

    // Lands every frame handed out at least kDecodeTimeoutMs before `now_ms` as a failed fire.
    void expire(std::int64_t now_ms, const IsFollowed& followed, std::vector<FeedEvent>& out);

    std::size_t queued() const noexcept { return lane_.size(); }
    std::uint64_t in_flight() const noexcept { return next_dispatch_ - next_delivery_; }
    std::uint64_t dropped() const noexcept { return dropped_; }

private:
    void enqueue(std::string frame);
    void deliver(DecodedFrame frame, const IsFollowed& followed, std::vector<FeedEvent>& out);

    std::deque<std::string> lane_;
    std::uint64_t dropped_ = 0;
    std::uint64_t next_dispatch_ = 0;
    std::uint64_t next_delivery_ = 0;
    std::map<std::uint64_t, DecodedFrame> reorder_;
    std::map<std::uint64_t, std::int64_t> handed_out_;  // sequence → time handed out, until it lands
};

// The first `limit` bytes of `text`, shortened to end on a UTF-8 character boundary.
std::string_view utf8_head(std::string_view text, std::size_t limit) noexcept;

// Decodes one handed-out frame on a worker. Never throws: a decoder that throws gives a failed
// fire, so the lane still gets its sequence number back.
DecodedFrame decode_guarded(std::string text, const feed_service::DocumentDecoder& decode_document) noexcept;

}  // namespace velmar::velmar_wire
