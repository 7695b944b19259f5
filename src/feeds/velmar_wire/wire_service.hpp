#pragma once
// The live arm of the wire feed: the feed machine joined to the signed-in socket session and the
// REST pool. The frame pump hands it the wire lane's session events; the hosts of followed feeds
// and the feeds pane's exchange call it on the frame thread, and each pump runs one step. REST
// replies are decoded in their finish step on a REST worker; feed frames by the wire slot.
//
//   WireService feed(session.share(), rest_pool, decoder, system_clock_source());
//   feed.ingest(event);                       // each session event of the wire lane
//   feed.pump(now_ms);
//   for (DecodeWork& work : feed.take_decode_work()) feed.land_decoded(work.sequence, decode(work));
//   for (FeedEvent& event : feed.take_fires()) host.show(event);
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "feeds/velmar_wire/feed_machine.hpp"
#include "feeds/velmar_wire/wire_feed.hpp"
#include "net/session/session.hpp"

namespace velmar {
class Clock;
}

namespace velmar::velmar_wire {

// The timing line of one REST reply of job `job`: info, or warn as SLOW once it waited 1000 ms or
// more in the pool's queue.
void log_reply_timing(std::uint64_t job, const session::RestCompletion& completion);

class WireService final : public WireFeedOps {
public:
    WireService(session::SessionRef session, std::shared_ptr<session::RestPool> rest,
                feed_service::DocumentDecoder decode_document, const Clock& clock);

    void ingest(const session::SessionEvent& event) { inbound_.push_back(event); }

    void follow(const FeedAddress& address) { machine_.follow(address); }
    void unfollow(const FeedAddress& address) { machine_.unfollow(address); }
    std::vector<FeedEvent> take_fires() { return machine_.take_fires(); }
    bool busy() const { return machine_.busy(); }
    bool results_waiting() const { return machine_.results_waiting(); }
    std::optional<std::vector<std::string>> take_channels() { return machine_.take_channels(); }
    std::vector<DecodeWork> take_decode_work() { return machine_.take_decode_work(); }
    void land_decoded(std::uint64_t sequence, DecodedFrame frame) { machine_.land_decoded(sequence, std::move(frame)); }
    const feed_service::DocumentDecoder& decoder() const { return machine_.decoder(); }

    std::uint64_t refresh() override { return machine_.refresh(); }
    std::uint64_t cancel_schedule(std::string_view id) override { return machine_.cancel_schedule(id); }
    std::uint64_t publish_now(std::string_view id) override { return machine_.publish_now(id); }
    std::uint64_t create_signal(const NewSignal& form) override { return machine_.create_signal(form); }
    std::uint64_t create_subscription(const NewSubscription& form) override {
        return machine_.create_subscription(form);
    }
    // One step; the live arm reads the wall clock instead of `now_ms`. Answers when a command's
    // time-out falls due; the REST pool and the session wake the slot for everything else.
    std::optional<std::int64_t> pump(std::int64_t now_ms) override;
    std::vector<FeedUpdate> take_updates() override { return machine_.take_updates(); }
    bool has_work() const override { return machine_.has_work(); }

    const FeedMachine& machine() const { return machine_; }

private:
    void handle_reply(std::uint64_t job, session::RestCompletion completion);
    void send_outbound();
    void submit_rest();

    std::vector<session::SessionEvent> inbound_;
    FeedMachine machine_;
    session::SessionRef session_;
    std::shared_ptr<session::RestPool> rest_;
    // SipHash-1-3 under keys drawn once per map, so the map's order means nothing.
    struct RestIdHash {
        RestIdHash();
        std::size_t operator()(const session::RestId& id) const;
        std::uint64_t key0 = 0, key1 = 0;
    };
    std::unordered_map<session::RestId, std::uint64_t, RestIdHash> jobs_;  // until the reply is taken
    const Clock& clock_;
};

}  // namespace velmar::velmar_wire
