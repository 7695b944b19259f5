#pragma once
// The event store of one service machine: thirteen named tables of what the backend pushes over
// the socket, changed only through store writes, and committed once per batch of inbound frames
// into a ChangeSet that names the tables written since the previous commit.
//
// Rows change at once when a write is applied; the commit only reports. The store takes no locks:
// it belongs to one machine and is used by whoever runs that machine's step, one call at a time.
//
//   for (StoreWrite& write : writes) store.apply(std::move(write), now);
//   const ChangeSet changed = store.commit();
//   if (changed.contains(kSessionTable)) rebuild_sessions(store.session.lookup_all());
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json/value.hpp"
#include "net/event_store/store_rows.hpp"
#include "net/event_store/store_table.hpp"
#include "net/protocol/records/asset_records.hpp"

namespace velmar::event_store {

// The table names a change set carries, in the order a commit visits the tables.
inline constexpr std::string_view kChannelTable = "channel";
inline constexpr std::string_view kChannelSubscriptionTable = "channel_subscription";
inline constexpr std::string_view kSessionTable = "session";
inline constexpr std::string_view kUserOnlineTable = "user_online";
inline constexpr std::string_view kConversationStateTable = "conversation_state";
inline constexpr std::string_view kChannelTranscriptTable = "channel_transcript";
inline constexpr std::string_view kFileUploadTable = "file_upload";
inline constexpr std::string_view kDiagnosticsTable = "diagnostics";
inline constexpr std::string_view kLiveTurnTable = "live_turn";
inline constexpr std::string_view kUserChoiceTable = "user_choice";
inline constexpr std::string_view kBtStateTable = "bt_state";
inline constexpr std::string_view kDashboardTable = "dashboard";
inline constexpr std::string_view kCapabilityAssetTable = "capability_asset";

// The diagnostics table keeps the latest this many rows.
inline constexpr std::uint64_t kDiagnosticsWindow = 1000;

// The tables one commit found written, and the store's revision after it.
class ChangeSet {
public:
    explicit ChangeSet(std::uint64_t revision) : revision_(revision) {}
    void mark(std::string_view table);  // a name already present is not added again
    bool contains(std::string_view table) const;
    const std::vector<std::string_view>& tables() const noexcept { return tables_; }  // commit order
    std::uint64_t revision() const noexcept { return revision_; }

private:
    std::vector<std::string_view> tables_;  // at most thirteen static names
    std::uint64_t revision_;
};

// ---- Store writes -----------------------------------------------------------------------------
struct ChannelPut { ChannelRow row; };
struct ChannelGone { std::string channel_id; };
struct SubscriptionPut { SubscriptionKey key; ChannelSubscriptionRow destination; };
struct SubscriptionGone { SubscriptionKey key; };
struct SessionPut { SessionRow row; };
struct SessionGone { std::string session_id; };
struct UserOnline { std::string user_id; bool online = false; };
struct ConversationStatePut { std::string session_id; protocol::BusyState state = protocol::BusyState::kUnknown; };
struct TranscriptPut { std::string channel_id; NotificationWire notification; };
struct FileUploadPut { std::string channel_id; NotificationWire notification; };
struct LiveTurnStart { std::string session_id; LiveTurnRow row; };
struct LiveTurnFragment { std::string session_id; std::string fragment; std::string channel; std::uint64_t timestamp = 0; };
struct LiveTurnGone { std::string session_id; };
struct UserChoicePut { std::string session_id; UserChoiceRow row; };  // received_at is stamped on apply
struct UserChoiceGone { std::string session_id; };
struct BtStatePut { std::string session_id; BtStateRow row; };
struct BtStateGone { std::string session_id; };
struct DashboardPut { protocol::DashboardAsset asset; };
struct DashboardGone { std::int64_t asset_id = 0; };
struct DashboardPayload { std::int64_t asset_id = 0; std::uint32_t version = 0; json::Value layout; };
struct CapabilityPut { protocol::CapabilityAsset asset; };
struct CapabilityGone { std::int64_t asset_id = 0; };
struct CapabilityPayload { std::int64_t asset_id = 0; std::uint32_t version = 0; json::Value payload; };
struct Diagnostic { std::string text; };

// One change of the store; applying it moves what it carries into its table.
using StoreWrite =
    std::variant<ChannelPut, ChannelGone, SubscriptionPut, SubscriptionGone, SessionPut, SessionGone, UserOnline,
                 ConversationStatePut, TranscriptPut, FileUploadPut, LiveTurnStart, LiveTurnFragment, LiveTurnGone,
                 UserChoicePut, UserChoiceGone, BtStatePut, BtStateGone, DashboardPut, DashboardGone,
                 DashboardPayload, CapabilityPut, CapabilityGone, CapabilityPayload, Diagnostic>;

// The name of the table a write goes to.
std::string_view table_of(const StoreWrite& write);

class EventStore {
public:
    EventStore() = default;

    // Applies one write with the batch's `now` (milliseconds since the Unix epoch). No write fails:
    // removing an absent key or filling the payload of an unknown asset does nothing.
    void apply(StoreWrite write, std::uint64_t now);
    // Appends a diagnostics row under the next sequence number and drops the row that falls out
    // of the window of kDiagnosticsWindow.
    void record_diagnostic(std::string text, std::uint64_t now);
    // Closes the batch: revision + 1 and the names of the tables with pending writes.
    ChangeSet commit();

    std::uint64_t revision() const noexcept { return revision_; }
    std::uint64_t diagnostic_seq() const noexcept { return diagnostic_seq_; }

    // The tables, in commit order. Read them freely; change them only through apply().
    StoreTable<std::string, ChannelRow> channel;
    StoreTable<SubscriptionKey, ChannelSubscriptionRow, TextPairHash> channel_subscription;
    StoreTable<std::string, SessionRow> session;
    StoreTable<std::string, bool> user_online;
    StoreTable<std::string, protocol::BusyState> conversation_state;
    StoreTable<TranscriptKey, NotificationWire, TextPairHash> channel_transcript;
    StoreTable<TranscriptKey, NotificationWire, TextPairHash> file_upload;
    StoreTable<std::uint64_t, DiagnosticRow> diagnostics;
    StoreTable<std::string, LiveTurnRow> live_turn;
    StoreTable<std::string, UserChoiceRow> user_choice;
    StoreTable<std::string, BtStateRow> bt_state;
    StoreTable<std::int64_t, protocol::DashboardAsset> dashboard;
    StoreTable<std::int64_t, protocol::CapabilityAsset> capability_asset;

private:
    std::uint64_t diagnostic_seq_ = 0;
    std::uint64_t revision_ = 0;
};

// Applies each write in list order.
void apply_store_writes(EventStore& store, std::vector<StoreWrite> writes, std::uint64_t now);

}  // namespace velmar::event_store
