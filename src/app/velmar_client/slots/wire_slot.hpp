#pragma once
// The wire slot: the one feed of the Wire section (signals and scheduled subscriptions that
// publish data views to channels, and the frames of followed feeds), on the offline feed backend
// or, live, on the live feed client. Feed frames are decoded on the build pool and land at the
// frame loop's wire landing step; without a pool they decode inline with one warning. The feeds
// pane's model and the two arms land with their own components and are reached through
// `WireModel`, `WireBackend` and `LiveWireArm`.
//
//   WireSlot wire = WireSlot::mock(std::move(model), std::move(offline));
//   changed |= wire.land_decoded(now_ms);     // the landing step
//   wire.refresh_next_runs(now_ms);
#include <chrono>
#include <cstdint>
#include <deque>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/velmar_client/slots/result_mailbox.hpp"
#include "app/velmar_client/slots/slot.hpp"
#include "app/velmar_client/slots/small_helpers.hpp"
#include "dataview/dataview/model/feed_records.hpp"
#include "feeds/feed_service/feed_fire.hpp"

namespace velmar::ui_shell {
class WorkerPool;
}
namespace velmar::session {
struct SessionEvent;
class SessionRef;
class RestPool;
}
namespace velmar::velmar_wire {
class WireService;
}
namespace velmar::feed_service {
struct FeedEntry;
}
namespace velmar {
class Clock;
}

namespace velmar::velmar_client {

// The feeds pane's backend as the slot itself asks it; the model drives its operations.
class WireBackend {
public:
    virtual ~WireBackend() = default;
    // The offline backend: either of its two queues holds anything. The live client: any of its four.
    virtual bool is_busy() const = 0;
    // The offline backend's seeded data view of a feed; none live.
    virtual std::optional<dataview::DataViewSpec> view_for(std::string_view key) const = 0;
    // When the offline backend publishes next by itself (Unix milliseconds); none live.
    virtual std::optional<std::int64_t> next_publication() const { return std::nullopt; }
    // The feeds the dashboards' data-view tabs follow, and the fires and ends that came for them.
    virtual void follow(const dataview::FeedAddress&) {}
    virtual void unfollow(const dataview::FeedAddress&) {}
    virtual std::vector<dataview::FeedEvent> take_fires() { return {}; }
    // The offline backend's last two fires of a feed, older first; none live or before two fired.
    virtual std::optional<std::pair<feed_service::FeedFire, feed_service::FeedFire>> last_two_fires(
        const dataview::FeedAddress&) const {
        return std::nullopt;
    }
};

// A raw feed frame waiting to be decoded, numbered by the live client.
struct RawFeedFrame {
    std::uint64_t number = 0;
    std::string text;
};
using DecodeResult = std::expected<feed_service::DecodedFrame, std::string>;

// The live feed client, besides what every arm answers.
class LiveWireArm : public WireBackend {
public:
    virtual std::vector<RawFeedFrame> take_outputs() = 0;
    // Lands the decoded frame of that number; the client drops a frame that lands twice.
    virtual void land_decoded(std::uint64_t number, DecodeResult frame) = 0;
    virtual feed_service::DocumentDecoder document_decoder() const = 0;
    // A session event of the wire lane, for the next pump.
    virtual void ingest(const session::SessionEvent&) {}
    // The channels followed now, when they changed since the last take.
    virtual std::optional<std::vector<std::string>> take_channels() { return std::nullopt; }
    // Landed updates or feed events that nobody took yet.
    virtual bool results_waiting() const { return false; }
};

// One listed signal or subscription of the feeds model.
struct WireEntry {
    std::string key;
    bool removed = false;
    bool has_value = false;
    bool recurring = false;  // a schedule with next runs
    std::uint8_t publication_kind = 0;
    std::string channel;
    std::string title;  // empty for an untitled signal
};
using NamePairs = std::vector<std::pair<std::string, std::string>>;  // (channel, display text)

// The feeds pane's model as far as the slot drives and reads it.
class WireModel {
public:
    virtual ~WireModel() = default;
    virtual bool pump(WireBackend& backend, std::uint64_t now_ms) = 0;
    // The key the model hands over once (a feed just created or promoted).
    virtual std::optional<std::string> take_handover_key() = 0;
    virtual std::span<const WireEntry> entries() const = 0;
    virtual const NamePairs& names() const = 0;
    virtual bool busy() const = 0;
    // When the feed's oldest unanswered command times out (wall milliseconds); none without one.
    virtual std::optional<std::int64_t> command_deadline_ms() const { return std::nullopt; }
    // The next-run label of a recurring entry at `now_ms` in the zone; none when it has none.
    virtual std::optional<std::string> next_run_label(const WireEntry& entry, std::uint64_t now_ms,
                                                      std::string_view zone) const = 0;
    // Takes the labels when they differ from the held ones.
    virtual void replace_next_runs(std::unordered_map<std::string, std::string> labels) = 0;
};

// The wire slot's feed: the offline backend or the live feed client, with the feeds pane's model.
struct WireFeed {
    // The live feed client over the signed-in session and the wire slot's REST pool: an empty
    // inbound queue, a new feed machine and no REST jobs. Feed documents decode as data documents.
    static std::shared_ptr<velmar_wire::WireService> start(session::SessionRef session,
                                                           std::shared_ptr<session::RestPool> rest,
                                                           const Clock& clock);

    FeedArm arm = FeedArm::kMock;
    std::unique_ptr<WireBackend> mock;  // on kMock
    std::shared_ptr<LiveWireArm> live;  // on kLive
    std::unique_ptr<WireModel> model;
    std::deque<std::pair<std::string, std::string>> promotions;  // (channel, title), oldest first
    std::optional<std::string> landed_key;
    bool seeded_form_closed = false;  // the feeds pane's seeded New Subscription form was cancelled
    bool promotion_seen = false;      // the Studio's Wire section has shown a pending promotion
    std::shared_ptr<ui_shell::WorkerPool> pool;  // the worker attachment, with `decoded`
    std::shared_ptr<ResultMailbox<std::pair<std::uint64_t, DecodeResult>>> decoded;  // by frame number
    bool warned_inline = false;

    WireBackend& backend();
};

class WireSlot {
public:
    static constexpr std::string_view kLogTarget = "velmar_client::wire_slot";
    static constexpr std::string_view kInlineWarning =
        "[wire] no worker pool: a feed frame decoded INLINE on the frame thread (responsiveness R1's declared "
        "exception -- `WireFeed::set_worker` is the door)";

    static WireSlot mock(std::unique_ptr<WireModel> model, std::unique_ptr<WireBackend> offline);
    // Writes the go-live line and runs on the live client.
    static WireSlot go_live(std::unique_ptr<WireModel> model, std::shared_ptr<LiveWireArm> live, SayFn say = {});

    void set_worker(std::shared_ptr<ui_shell::WorkerPool> pool);
    bool land_decoded(std::uint64_t now_ms);
    void refresh_next_runs(std::uint64_t now_ms);
    std::optional<std::chrono::steady_clock::time_point> next_deadline(std::chrono::steady_clock::time_point now,
                                                                       std::chrono::nanoseconds period);
    bool tick();
    // The offline backend's next publication (Unix milliseconds); none on the live arm.
    std::optional<std::int64_t> next_publication();
    // When the slot next wants its pump on the wall clock (Unix milliseconds): the offline
    // backend's next publication or the feed's oldest command timing out, whichever is sooner.
    std::optional<std::int64_t> next_due_ms();
    // Hands a wire-lane session event to the live client; the offline feed takes none.
    void ingest(const session::SessionEvent& event);
    // The live client's followed channels when they changed; none on the offline feed.
    std::optional<std::vector<std::string>> take_followed_channels();
    // The live client holds landed results not shown yet; never on the offline feed.
    bool results_waiting();
    // A data-view tab's followed feed, on whichever feed the slot runs now.
    void follow_feed(const dataview::FeedAddress& address);
    void unfollow_feed(const dataview::FeedAddress& address);
    std::vector<dataview::FeedEvent> take_feed_fires();

    NamePairs rows();
    // What the landing step refreshes the feed catalogue from, copied under one read borrow: the
    // name pairs and the model's entries in model order (no entries over a model other than the
    // feeds pane's).
    std::pair<NamePairs, std::vector<feed_service::FeedEntry>> landed_view();
    // (channel, title) of the live entries publishing on the channel, one per title.
    std::vector<std::pair<std::string, std::string>> feeds_publishing(std::string_view channel);
    // A feed's last two publications on the offline arm, older first, for "Show changes"; none
    // while the slot runs its live arm.
    std::optional<std::pair<feed_service::FeedFire, feed_service::FeedFire>> mock_changes(
        const dataview::FeedAddress& address);
    // The texts a feed's card and its publish question name: its topic ("Signal" when blank) and
    // its channel's name (the channel id without one); both "\u2014" for an unknown schedule.
    struct FeedCardTexts {
        std::string topic, channel;
    };
    FeedCardTexts feed_card_texts(std::string_view schedule_id);
    // The landed key, taken: the Wire section selects it in its pane.
    std::optional<std::string> take_landed_key();
    std::optional<std::pair<std::string, std::string>> take_promotion();
    // The feeds pane's New Subscription form, seeded with a view, was closed without creating.
    void note_seeded_form_closed();
    bool take_seeded_form_closed();
    // Set by the Wire section once it has painted a promotion handed to it; taken by the landing step.
    void note_promotion_seen();
    bool take_promotion_seen();

    const RecordHandle<WireFeed>& handle() const { return cell_; }

private:
    WireSlot(FeedArm arm, std::unique_ptr<WireModel> model, std::unique_ptr<WireBackend> mock,
             std::shared_ptr<LiveWireArm> live);
    static void decode_on_pool(WireFeed& record);
    static void decode_inline(WireFeed& record);

    RecordHandle<WireFeed> cell_;
};

}  // namespace velmar::velmar_client
