#include "net/event_store/event_store.hpp"

#include "base/log_line.hpp"
#include "base/overloaded.hpp"
#include <algorithm>
#include <array>
#include <cstdio>

namespace velmar::event_store {
namespace {

// The transcript tables keep one row per (channel, event).
void put_event_row(StoreTable<TranscriptKey, NotificationWire, TextPairHash>& table, std::string channel_id,
                   NotificationWire notification) {
    TranscriptKey key{std::move(channel_id), notification.routing.event_id};
    table.upsert(std::move(key), std::move(notification));
}

void put_subscription(StoreTable<SubscriptionKey, ChannelSubscriptionRow, TextPairHash>& table, SubscriptionKey key,
                      ChannelSubscriptionRow destination) {
    table.upsert(std::move(key), std::move(destination));
}

void remove_subscription(StoreTable<SubscriptionKey, ChannelSubscriptionRow, TextPairHash>& table,
                         const SubscriptionKey& key) {
    table.remove(key);
}

template <class Table>
void fill_payload(Table& table, std::int64_t asset_id, std::uint32_t version, json::Value value) {
    const auto* stored = table.find(asset_id);
    if (stored == nullptr) return;
    auto row = *stored;
    row.payload.content = protocol::PayloadSlot::Filled{version, std::move(value)};
    table.upsert(asset_id, std::move(row));
}

}  // namespace

void no_entry_found_for_key() {
    log::line("event_store", "no entry found for key");
    log::flush();
    std::abort();
}

void ChangeSet::mark(std::string_view table) {
    if (!contains(table)) tables_.push_back(table);
}

bool ChangeSet::contains(std::string_view table) const {
    return std::find(tables_.begin(), tables_.end(), table) != tables_.end();
}

std::string_view table_of(const StoreWrite& write) {
    constexpr std::array<std::string_view, std::variant_size_v<StoreWrite>> kTables = {
        kChannelTable,          kChannelTable,           kChannelSubscriptionTable, kChannelSubscriptionTable,
        kSessionTable,          kSessionTable,           kUserOnlineTable,          kConversationStateTable,
        kChannelTranscriptTable, kFileUploadTable,       kLiveTurnTable,            kLiveTurnTable,
        kLiveTurnTable,         kUserChoiceTable,        kUserChoiceTable,          kBtStateTable,
        kBtStateTable,          kDashboardTable,         kDashboardTable,           kDashboardTable,
        kCapabilityAssetTable,  kCapabilityAssetTable,   kCapabilityAssetTable,     kDiagnosticsTable};
    return kTables[write.index()];
}

void EventStore::apply(StoreWrite write, std::uint64_t now) {
    std::visit(
        Overloaded{
            [&](ChannelPut& w) {
                std::string key = w.row.channel_id;
                channel.upsert(std::move(key), std::move(w.row));
            },
            [&](ChannelGone& w) { channel.remove(w.channel_id); },
            [&](SubscriptionPut& w) { put_subscription(channel_subscription, std::move(w.key), std::move(w.destination)); },
            [&](SubscriptionGone& w) { remove_subscription(channel_subscription, w.key); },
            [&](SessionPut& w) {
                std::string key = w.row.agent_session_id;
                session.upsert(std::move(key), std::move(w.row));
            },
            [&](SessionGone& w) { session.remove(w.session_id); },
            [&](UserOnline& w) { user_online.upsert(std::move(w.user_id), w.online); },
            [&](ConversationStatePut& w) { conversation_state.upsert(std::move(w.session_id), w.state); },
            [&](TranscriptPut& w) {
                put_event_row(channel_transcript, std::move(w.channel_id), std::move(w.notification));
            },
            [&](FileUploadPut& w) { put_event_row(file_upload, std::move(w.channel_id), std::move(w.notification)); },
            [&](LiveTurnStart& w) { live_turn.upsert(std::move(w.session_id), std::move(w.row)); },
            [&](LiveTurnFragment& w) {
                LiveTurnRow row;
                if (const LiveTurnRow* turn = live_turn.find(w.session_id)) {
                    row = *turn;
                    row.text += w.fragment;
                } else {
                    row = {std::move(w.fragment), std::move(w.channel), w.timestamp};
                }
                live_turn.upsert(std::move(w.session_id), std::move(row));
            },
            [&](LiveTurnGone& w) { live_turn.remove(w.session_id); },
            [&](UserChoicePut& w) {
                w.row.received_at = now;
                user_choice.upsert(std::move(w.session_id), std::move(w.row));
            },
            [&](UserChoiceGone& w) { user_choice.remove(w.session_id); },
            [&](BtStatePut& w) { bt_state.upsert(std::move(w.session_id), std::move(w.row)); },
            [&](BtStateGone& w) { bt_state.remove(w.session_id); },
            [&](DashboardPut& w) { dashboard.upsert(w.asset.id, std::move(w.asset)); },
            [&](DashboardGone& w) { dashboard.remove(w.asset_id); },
            [&](DashboardPayload& w) {
                fill_payload(dashboard, w.asset_id, w.version, std::move(w.layout));
            },
            [&](CapabilityPut& w) { capability_asset.upsert(w.asset.id, std::move(w.asset)); },
            [&](CapabilityGone& w) { capability_asset.remove(w.asset_id); },
            [&](CapabilityPayload& w) {
                fill_payload(capability_asset, w.asset_id, w.version,
                                                               std::move(w.payload));
            },
            [&](Diagnostic& w) { record_diagnostic(std::move(w.text), now); },
        },
        write);
}

void EventStore::record_diagnostic(std::string text, std::uint64_t now) {
    const std::uint64_t sequence = diagnostic_seq_++;
    diagnostics.upsert(sequence, DiagnosticRow{std::move(text), now});
    if (sequence >= kDiagnosticsWindow) diagnostics.remove(sequence - kDiagnosticsWindow);
}

ChangeSet EventStore::commit() {
    ChangeSet changed(++revision_);
    if (channel.commit()) changed.mark(kChannelTable);
    if (channel_subscription.commit()) changed.mark(kChannelSubscriptionTable);
    if (session.commit()) changed.mark(kSessionTable);
    if (user_online.commit()) changed.mark(kUserOnlineTable);
    if (conversation_state.commit()) changed.mark(kConversationStateTable);
    if (channel_transcript.commit()) changed.mark(kChannelTranscriptTable);
    if (file_upload.commit()) changed.mark(kFileUploadTable);
    if (diagnostics.commit()) changed.mark(kDiagnosticsTable);
    if (live_turn.commit()) changed.mark(kLiveTurnTable);
    if (user_choice.commit()) changed.mark(kUserChoiceTable);
    if (bt_state.commit()) changed.mark(kBtStateTable);
    if (dashboard.commit()) changed.mark(kDashboardTable);
    if (capability_asset.commit()) changed.mark(kCapabilityAssetTable);
    return changed;
}

void apply_store_writes(EventStore& store, std::vector<StoreWrite> writes, std::uint64_t now) {
    for (StoreWrite& write : writes) store.apply(std::move(write), now);
}

}  // namespace velmar::event_store
