#pragma once
// One hosted data view's link to its data: either its own request to the data service, whose
// answers (the first and any live updates) become the view's answer, or a followed live feed
// whose fires carry their own data and specification, with the card's presentation folded over
// them locally. The adapter never calls a service: it appends commands to two outboxes that the
// data-view hub drains, and takes answers through the three apply_ handlers the hub calls. It
// also keeps the header-sort overrides and answers the configure dialog's requests. Frame thread
// only.
//
//   FeedAdapter adapter("Risk@3");
//   adapter.set_spec(spec);                       // queues a Submit
//   hub.drain_commands(arm, adapter);  ...  hub.route_replies(arm);  hub.deliver(adapter);
//   pane.compose_status(build, snapshot_of(adapter), names);
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "dataview/dataview/config/config_draft.hpp"
#include "dataview/dataview/model/view_data.hpp"
#include "dataview/dataview/spec/presentation.hpp"
#include "dataview/dataview/spec/view_spec.hpp"
#include "dataview/dataview_feed/commands.hpp"
#include "dataview/dataview_feed/dialog_exchange.hpp"
#include "dataview/velmar_dataview/arm/data_service.hpp"

namespace velmar::dataview_feed {

using dataview::Presentation;
using dataview::SharedViewData;
using dataview::SortOverride;
using dataview::FeedEndReason;
using velmar_dataview::DataReply;
using velmar_dataview::DataViewEvent;

struct FeedWaiting {
    friend bool operator==(const FeedWaiting&, const FeedWaiting&) = default;
};
struct FeedLive {
    friend bool operator==(const FeedLive&, const FeedLive&) = default;
};
struct FeedEnded {
    FeedEndReason reason;  // as the live feed gave it; the host words the banner
    friend bool operator==(const FeedEnded&, const FeedEnded&) = default;
};
struct FeedFailed {
    std::string message;
    friend bool operator==(const FeedFailed&, const FeedFailed&) = default;
};
using FeedState = std::variant<FeedWaiting, FeedLive, FeedEnded, FeedFailed>;

// A followed feed as the pane sees it.
struct SourceSummary {
    std::optional<std::int64_t> last_fire_ms;
    FeedState state;
    std::string channel;
    std::string topic;
    std::optional<std::uint32_t> expand_to;
    std::uint32_t fire_count = 0;
    friend bool operator==(const SourceSummary&, const SourceSummary&) = default;
};

// The flags and counts recomputed at every change; the host reads the rest through accessors.
struct PublishedFlags {
    bool live = false;        // a submit in flight, or the feed is live
    bool requesting = false;  // the submit has had no answer yet
    bool refreshing = false;  // ... while an older answer is shown
    std::uint32_t count = 0;  // live updates of the own request, or fires less one
    bool show_changes = false;
    std::optional<SourceSummary> source;  // only while following
    friend bool operator==(const PublishedFlags&, const PublishedFlags&) = default;
};

// What the configure dialog's Submit led to; the host logs it.
enum class SubmitDecision : std::uint8_t { kUnchanged = 0, kLocal = 1, kResubmitted = 2 };

class FeedAdapter {
public:
    explicit FeedAdapter(std::string request_key);

    // --- The host's operations -------------------------------------------------------------
    // The view's own request: always submitted, also when the specification did not change.
    void set_spec(dataview::DataViewSpec spec);
    // The view's own specification stored again and submitted, for a tab whose build path
    // changed: the header sorts stay, and a followed feed or a view shown without data is left
    // as it is (neither has a request of its own to repeat).
    void reset_spec(dataview::DataViewSpec spec);
    // Follows a feed; the last answer stays shown until the first fire lands.
    void open(const FeedAddress& address, Presentation presentation);
    // A card given the very specification it shows from a feed: it becomes its own request.
    void detach();
    // Requests the current specification again, with the header sorts folded in (Refresh).
    void submit();
    // Shows the specification over empty data and requests nothing.
    void show_without_data(dataview::DataViewSpec spec);
    // Drops every queued command but the cancels; a Submit already sent is cancelled.
    void abandon_requests();
    // Back to own request; a Follow not yet sent is withdrawn, else an Unfollow is queued.
    void leave_feed();

    // --- Header sorts and the dialog's Submit ----------------------------------------------
    // A click on the column header labelled `label`; an additive click adds to the sorts.
    void sort_by_header(std::string_view label, bool additive);
    SubmitDecision apply_dialog_spec(dataview::DataViewSpec spec);
    // A feed card's presentation; ignored for a view of its own.
    void set_presentation(Presentation presentation);
    void set_show_changes(bool show);
    // Overrides the document's own sort of the column, or drops the column's override.
    void clear_sort(std::string_view column_id);
    // The current specification as shown: with the header sorts folded in.
    std::optional<dataview::DataViewSpec> effective_spec() const;
    // The columns whose header sort matches a field of the current specification.
    std::vector<std::string> applied_sort_ids() const;

    // --- The configure dialog ---------------------------------------------------------------
    void handle_dialog_request(DialogRequest request);
    // The dialog is closed: a preview still expected is cancelled.
    void drop_preview();
    // Asks for a type's fields unless they are cached or already asked for.
    std::optional<AdapterRequestId> request_fields(std::string_view data_type);
    std::vector<DialogReply> take_dialog_replies() { return std::exchange(dialog_replies_, {}); }

    // --- The hub's side ---------------------------------------------------------------------
    // Each returns whether the adapter changed; what it did not expect is counted and dropped.
    bool apply_reply(DataReply reply);
    bool apply_feed_update(FeedUpdate update);
    bool apply_event(DataViewEvent event);
    std::vector<DataCommand>& data_outbox() { return data_outbox_; }
    std::vector<FeedCommand>& feed_outbox() { return feed_outbox_; }
    const std::vector<DataCommand>& data_outbox() const { return data_outbox_; }
    const std::vector<FeedCommand>& feed_outbox() const { return feed_outbox_; }
    std::optional<std::uint64_t> consumer_id() const { return consumer_id_; }
    void set_consumer_id(std::uint64_t id) { consumer_id_ = id; }
    // Work the host waits for: a feed's first fire, a first answer, a catalogue answer.
    bool has_pending() const;

    // --- Retirement -------------------------------------------------------------------------
    // With a worker pool, data let go of is listed for its retirement thread; else dropped.
    void set_retire_enabled(bool enabled) { retire_enabled_ = enabled; }
    std::vector<SharedViewData> take_retired() { return std::exchange(retired_, {}); }

    // --- Published state ---------------------------------------------------------------------
    const std::string& request_key() const { return request_key_; }
    const std::string& preview_key() const { return preview_key_; }
    const PublishedFlags& published() const { return published_; }
    std::uint64_t generation() const { return generation_; }
    std::uint64_t data_generation() const { return data_generation_; }
    std::uint64_t answer_epoch() const { return answer_epoch_; }
    std::uint32_t stray_count() const { return stray_count_; }
    std::uint32_t duplicate_fire_count() const { return duplicate_fires_; }
    const std::optional<dataview::DataViewSpec>& current_spec() const { return current_spec_; }
    const std::vector<SortOverride>& sort_overrides() const { return sort_keys_.entries; }
    const SharedViewData& answer_data() const { return answer_data_; }
    const std::optional<dataview::DataViewSpec>& answer_spec() const { return answer_spec_; }
    const SharedViewData& previous_data() const { return previous_data_; }
    const std::string& title() const { return title_; }
    const std::vector<std::string>& errors() const { return errors_; }
    const std::vector<std::string>& error_messages() const { return error_messages_; }
    const std::vector<std::string>& warnings() const { return warnings_; }
    // The overrides that were folded into the answered specification.
    const std::vector<std::string>& answer_sort_ids() const { return answer_sort_ids_; }
    const std::string& note() const { return note_; }
    const std::string& discovery_note() const { return discovery_note_; }
    bool following() const { return following_.has_value(); }
    const FeedAddress* followed_address() const { return following_ ? &following_->address : nullptr; }
    const Presentation* presentation() const { return following_ ? &following_->presentation : nullptr; }
    const std::optional<dataview::DataViewSpec>* feed_spec() const {
        return following_ ? &following_->feed_spec : nullptr;
    }

private:
    struct Following {
        FeedAddress address;
        Presentation presentation;
        FeedState state;
        std::optional<std::int64_t> last_fire_ms;
        std::optional<dataview::DataViewSpec> feed_spec;
        std::optional<dataview::DataViewSpec> held_spec;
        std::optional<std::string> last_fire_key;
        std::optional<std::string> previous_fire_key;
        std::uint32_t fire_count = 0;
    };
    struct FieldsRequest {
        std::string data_type;
        AdapterRequestId id = 0;
    };
    struct DefaultViewsRequest {
        std::string role;
        AdapterRequestId id = 0;
        bool silent = false;
    };
    struct ValuesRequest {
        std::string field;
        AdapterRequestId id = 0;
    };

    AdapterRequestId next_id() { return ++request_counter_; }
    void publish_state();
    void retire(SharedViewData data);
    void replace_answer(SharedViewData data, dataview::DataViewSpec spec);
    void finish_answer(std::vector<std::string> warnings, std::uint64_t epoch, std::vector<std::string> applied,
                       bool live);
    void set_override(std::string column_id, dataview::SortOrder order, std::optional<std::int32_t> index);
    // A derived presentation keeps what specifications do not carry from the one before it.
    Presentation carried_presentation(Presentation derived) const;
    bool apply_preview_reply(DataReply& reply);
    bool apply_failed_event(AdapterRequestId id, const std::string& message);
    void reply(DialogReply::Form form) { dialog_replies_.push_back(DialogReply{std::move(form)}); }
    std::vector<std::string> local_distinct_values(std::string_view field) const;
    AdapterRequestId queue(DataCommand::Form form);
    // The dialog's catalogue asks: each queues its command under a new id and returns the id.
    AdapterRequestId request_types();
    AdapterRequestId request_roles(std::string data_type);
    AdapterRequestId request_default_views(std::string data_type, std::string role);

    std::string request_key_;
    std::string preview_key_;
    std::optional<std::uint64_t> consumer_id_;

    std::uint64_t request_counter_ = 0;
    std::uint64_t submit_epoch_ = 0;
    std::uint64_t generation_ = 0;
    std::uint64_t data_generation_ = 0;
    std::uint32_t live_updates_ = 0;
    std::uint32_t stray_count_ = 0;
    std::uint32_t duplicate_fires_ = 0;

    std::optional<dataview::DataViewSpec> current_spec_;
    dataview::SortKeys sort_keys_;  // the header sorts, at most one a column, latest last

    std::optional<AdapterRequestId> in_flight_;
    std::uint64_t in_flight_epoch_ = 0;
    bool awaiting_ = false;

    SharedViewData answer_data_;
    std::optional<dataview::DataViewSpec> answer_spec_;
    SharedViewData previous_data_;
    std::uint64_t answer_epoch_ = 0;
    std::string title_;
    std::vector<std::string> errors_;
    std::vector<std::string> error_messages_;
    std::vector<std::string> warnings_;
    std::vector<std::string> answer_sort_ids_;
    std::string note_;
    std::string discovery_note_;

    std::optional<Following> following_;  // absent: the view's own request

    std::vector<DataCommand> data_outbox_;
    std::vector<FeedCommand> feed_outbox_;
    std::vector<DialogReply> dialog_replies_;

    std::vector<SharedViewData> retired_;
    bool retire_enabled_ = false;
    bool without_data_ = false;  // shown by show_without_data and not requested since

    // The dialog's catalogue exchange.
    std::vector<velmar_dataview::DataTypeDto> types_cache_;
    std::optional<AdapterRequestId> types_request_;
    bool dialog_wants_types_ = false;
    std::vector<std::pair<std::string, std::vector<dataview::FieldSpec>>> fields_cache_;
    std::optional<FieldsRequest> fields_request_;
    bool dialog_wants_fields_ = false;
    std::optional<AdapterRequestId> properties_request_;
    std::optional<AdapterRequestId> roles_request_;
    std::optional<DefaultViewsRequest> default_views_request_;
    std::optional<ValuesRequest> values_request_;
    AdapterRequestId preview_id_ = 0;
    std::optional<dataview::DataViewSpec> preview_spec_;
    bool preview_pending_ = false;

    PublishedFlags published_;
};

// "#preview" after the request key: the lane of the configure dialog's previews.
std::string preview_key_of(std::string_view request_key);

}  // namespace velmar::dataview_feed
