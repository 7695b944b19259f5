#pragma once
// The feeds model and its wire feed behind the wire slot's model interface. The slot lives in the
// app, a layer above, so this is a template over the slot's own types, named once by the app:
//
//   struct WireSlotTypes {
//       using Model = WireModel;        // the interface the slot drives
//       using Backend = WireBackend;    // what the slot pumps the model against
//       using Entry = WireEntry;        // {key, removed, has_value, recurring, publication_kind, channel, title}
//       using Names = NamePairs;        // (channel, display text)
//   };
//   auto model = std::make_unique<wire_pane::SlotModel<WireSlotTypes>>(feed);  // feed: WireFeedOps
//   wire::WireModel& state = model->model();  // what WirePane::sync reads and its intents go to
//   WireSlot slot = WireSlot::mock(std::move(model), std::move(offline_backend));
//
// Each pump runs the exchange with the feed (requests out, updates in). Publication kinds of the
// entries: 0 a scheduled subscription, 1 a live one, 2 a signal; only the first two publish a
// data view a dashboard can show.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "feeds/velmar_wire/wire_adapter.hpp"
#include "feeds/wire/wire_model.hpp"
#include "feeds/wire_pane/next_run.hpp"

namespace velmar::wire_pane {

template <class Types>
class SlotModel final : public Types::Model {
public:
    using Backend = typename Types::Backend;
    using Entry = typename Types::Entry;
    using Names = typename Types::Names;

    // The feed is the same arm the slot pumps as its backend; it outlives the model.
    explicit SlotModel(std::shared_ptr<velmar_wire::WireFeedOps> feed) : feed_(std::move(feed)) {}

    wire::WireModel& model() noexcept { return model_; }
    const wire::WireModel& model() const noexcept { return model_; }

    bool pump(Backend&, std::uint64_t now_ms) override {
        return velmar_wire::WireAdapter::exchange(model_, *feed_, static_cast<std::int64_t>(now_ms));
    }
    std::optional<std::string> take_handover_key() override { return model_.take_reveal(); }

    std::span<const Entry> entries() const override {
        if (entries_for_ != model_.entries_gen) {
            entries_.clear();
            for (const feed_service::FeedEntry& feed : model_.entries) entries_.push_back(entry_of(feed));
            entries_for_ = model_.entries_gen;
        }
        return entries_;
    }
    const Names& names() const override {
        if (names_for_ != model_.inputs_gen) {
            names_.assign(model_.channel_labels.begin(), model_.channel_labels.end());
            names_for_ = model_.inputs_gen;
        }
        return names_;
    }
    // Requests waiting to go out, sent and unanswered, or feed work not yet landed.
    bool busy() const override { return !model_.requests.empty() || !model_.in_flight.empty() || model_.feed_busy; }
    std::optional<std::int64_t> command_deadline_ms() const override { return model_.feed_deadline_ms; }

    std::optional<std::string> next_run_label(const Entry& entry, std::uint64_t now_ms,
                                              std::string_view zone) const override {
        const feed_service::FeedEntry* feed = model_.find(entry.key);
        return feed ? wire_pane::next_run_label(*feed, static_cast<std::int64_t>(now_ms), zone) : std::nullopt;
    }
    void replace_next_runs(std::unordered_map<std::string, std::string> labels) override {
        model_.replace_key(std::move(labels));
    }

private:
    static Entry entry_of(const feed_service::FeedEntry& feed) {
        Entry entry;
        entry.key = feed.id;
        entry.has_value = feed.spec.has_value();
        entry.recurring = std::holds_alternative<feed_service::FeedSchedule::Cron>(feed.schedule.value);
        const bool live = std::holds_alternative<feed_service::FeedSchedule::Live>(feed.schedule.value);
        entry.publication_kind = feed.signal ? 2 : live ? 1 : 0;
        entry.channel = feed.address.channel;
        entry.title = feed.address.topic;
        return entry;
    }

    std::shared_ptr<velmar_wire::WireFeedOps> feed_;
    wire::WireModel model_;
    // The slot reads entries and names many times a frame; they are rebuilt when the model moves.
    mutable std::vector<Entry> entries_;
    mutable std::optional<std::uint64_t> entries_for_;
    mutable Names names_;
    mutable std::optional<std::uint64_t> names_for_;
};

}  // namespace velmar::wire_pane
