/*
 * Builds the data and wire slots over their mocks and gives callers the concrete feature models
 * behind them. The slots store interfaces, so each accessor opens the slot's record for reading or
 * writing and casts to the adapter type that the builders put in. Another implementation fails the
 * cast, which callers see as null, false or an empty part. The feed cards and the Wire section's
 * paint step are built on the read accessor for the feeds.
 */
#include "app/velmar_client/slots/held_slots.hpp"

#include "agentdata/agentdata/mock_seed.hpp"
#include "agentdata/data_seam/mock_backend.hpp"
#include "agentdata/sql_workspace/slot_adapter.hpp"
#include "feeds/velmar_wire/wire_mock.hpp"
#include "feeds/wire_pane/slot_model.hpp"
#include "feeds/wire_pane/wire_pane.hpp"

namespace velmar::velmar_client {

namespace {

using SqlAdapter = sql_workspace::SlotAdapter<SqlSlotTypes>;
using FeedsModel = wire_pane::SlotModel<WireSlotTypes>;

// The offline feed as the slot asks it; the feeds model pumps the same feed.
class OfflineWire final : public WireBackend {
public:
    // Shares ownership of the feed with the feeds model, so what the slot follows or takes here
    // acts on the very feed the model pumps.
    explicit OfflineWire(std::shared_ptr<velmar_wire::WireMock> feed) : feed_(std::move(feed)) {}
    bool is_busy() const override { return feed_->has_work(); }
    // Offline no view is offered for any key.
    std::optional<dataview::DataViewSpec> view_for(std::string_view) const override { return std::nullopt; }
    std::optional<std::int64_t> next_publication() const override { return feed_->next_fire(); }
    void follow(const dataview::FeedAddress& address) override { feed_->follow(address); }
    void unfollow(const dataview::FeedAddress& address) override { feed_->unfollow(address); }
    std::vector<dataview::FeedEvent> take_fires() override { return feed_->take_fires(); }
    std::optional<std::pair<feed_service::FeedFire, feed_service::FeedFire>> last_two_fires(
        const dataview::FeedAddress& address) const override {
        return feed_->snapshot(address);
    }
    // Hands out a changeable feed from a const method, which lets the offline accessor get at it
    // through a record opened for reading.
    velmar_wire::WireMock& feed() const { return *feed_; }

private:
    std::shared_ptr<velmar_wire::WireMock> feed_;
};

}  // namespace

std::unique_ptr<DataSlot> data_slot_over_mock(const Clock& clock, std::shared_ptr<ui_shell::WorkerPool> pool) {
    // The user owns the demo schema, as in the Studio's Data section, so drops work offline.
    agentdata::MockSeed seed = agentdata::mock::seed();
    // Has to be set before the seed is moved into the backend below.
    seed.level = agentdata::SchemaAccess::kOwner;
    auto slot = std::make_unique<DataSlot>(
        DataSlot::mock(std::make_unique<SqlAdapter>(), std::make_unique<data_seam::MockBackend>(std::move(seed), clock)));
    // A null pool is passed over, and the slot stays as the mock factory made it.
    if (pool) slot->set_worker(std::move(pool));
    return slot;
}

std::unique_ptr<WireSlot> mock_wire_slot(std::shared_ptr<ui_shell::WorkerPool> pool) {
    // One feed for both halves of the slot; two separate ones would let the model and the backend
    // drift apart.
    auto feed = std::make_shared<velmar_wire::WireMock>();
    auto model = std::make_unique<FeedsModel>(feed);
    // The seed channels are set while the model is still held here, as the next statement moves it
    // into the slot.
    model->model().set_rows(velmar_wire::WireMock::seed_channels());
    auto slot = std::make_unique<WireSlot>(WireSlot::mock(std::move(model), std::make_unique<OfflineWire>(feed)));
    if (pool) slot->set_worker(std::move(pool));
    return slot;
}

const sql_workspace::SqlWorkspace* slot_workspace(DataSlot& slot) {
    // The text names the purpose of this access to the record. The returned pointer is borrowed,
    // and the workspace stays with the slot.
    auto record = slot.handle()->read("data workspace");
    const auto* adapter = dynamic_cast<const SqlAdapter*>(record->workspace.get());
    return adapter ? &adapter->workspace() : nullptr;
}

// Names and entries are copied under one read record, so they belong to the same state. Names come
// through the interface and are filled for any model; the entries need the concrete one and stay
// empty otherwise.
std::pair<NamePairs, std::vector<feed_service::FeedEntry>> WireSlot::landed_view() {
    auto record = handle()->read("wire landed view");
    std::pair<NamePairs, std::vector<feed_service::FeedEntry>> view{record->model->names(), {}};
    if (const auto* model = dynamic_cast<const FeedsModel*>(record->model.get())) view.second = model->model().entries;
    return view;
}

const wire::WireModel* slot_feeds(WireSlot& slot) {
    auto record = slot.handle()->read("wire feeds");
    const auto* model = dynamic_cast<const FeedsModel*>(record->model.get());
    return model ? &model->model() : nullptr;
}

sql_workspace::SqlWorkspace* edit_workspace(DataSlot& slot) {
    // Opens the record for writing, unlike the read-only accessor, and so yields a workspace that
    // can be changed.
    auto record = slot.handle()->write("data workspace edit");
    auto* adapter = dynamic_cast<SqlAdapter*>(record->workspace.get());
    return adapter ? &adapter->workspace() : nullptr;
}

// Beside the adapter it unwraps: the slot's own source knows only the workspace interface.
bool DataSlot::apply(const sql_pane::SqlPaneAction& action) {
    // The write record is held until the action has been applied. False means either that another
    // workspace sits behind the slot or that applying the action answered false.
    auto record = handle()->write("data apply");
    auto* adapter = dynamic_cast<SqlAdapter*>(record->workspace.get());
    return adapter && sql_pane::apply_to_workspace(adapter->workspace(), action);
}

wire::WireModel* edit_feeds(WireSlot& slot) {
    auto record = slot.handle()->write("wire feeds edit");
    auto* model = dynamic_cast<FeedsModel*>(record->model.get());
    return model ? &model->model() : nullptr;
}

// Null when the backend is some other class, which is how a caller can tell that no offline feed
// is there.
velmar_wire::WireMock* slot_offline_feed(WireSlot& slot) {
    auto record = slot.handle()->read("wire offline feed");
    const auto* offline = dynamic_cast<const OfflineWire*>(record->mock.get());
    return offline ? &offline->feed() : nullptr;
}

// Beside the feeds model it reads: the slot's own header stays clear of the pane's types.
WireSlot::FeedCardTexts WireSlot::feed_card_texts(std::string_view schedule_id) {
    // Both texts start as an em dash and stay so when the slot has another model or the schedule
    // id is not found.
    FeedCardTexts texts{"\u2014", "\u2014"};
    const wire::WireModel* feeds = slot_feeds(*this);
    const wire::FeedEntry* entry = feeds ? feeds->find(schedule_id) : nullptr;
    if (!entry) return texts;
    // An entry without a topic is shown as "Signal".
    texts.topic = entry->address.topic.empty() ? "Signal" : entry->address.topic;
    // The raw channel stands in until a label is found; the first label listed for that channel
    // then replaces it.
    texts.channel = entry->address.channel;
    for (const auto& [id, label] : feeds->channel_labels)
        if (id == entry->address.channel) {
            texts.channel = label;
            break;
        }
    return texts;
}

std::uint64_t show_wire(WireSlot& slot, wire_pane::WirePane& pane, const principals::Directory* directory,
                        std::uint64_t directory_gen, platform::FontSystem& fonts) {
    const wire::WireModel* feeds = slot_feeds(slot);
    // Leaves before the landed key is taken, so a slot over another model keeps its key.
    if (!feeds) return 0;
    // The key is taken out of the slot and moved into the pane, and the selection is made before
    // the sync that brings the pane up to date.
    if (std::optional<std::string> landed = slot.take_landed_key()) pane.select(std::move(landed), fonts);
    pane.sync(*feeds, directory, directory_gen, fonts);
    return feeds->changed;
}

}  // namespace velmar::velmar_client
