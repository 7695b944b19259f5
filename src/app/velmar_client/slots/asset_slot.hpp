#pragma once
// The asset slot: the one feed of the Define section and the explorer, over the explorer's mock
// store or, live, the explorer feed. The Define host asks it to open, list, edit, view and commit
// assets; the slot sends each request through its arm, remembers what it was for, and turns the
// answers into asks for the host and for the editor window. No worker pool: nothing here is heavy.
//
//   AssetSlot assets = AssetSlot::mock(std::move(store));
//   assets.request("role/x", 0, false, caller);
//   if (assets.pump(now_ms)) for (AssetHostAsk& ask : assets.take_host_asks()) ...
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "app/velmar_client/slots/slot.hpp"
#include "app/velmar_client/slots/small_helpers.hpp"
#include "explorer/explorer/connections.hpp"
#include "explorer/explorer/model.hpp"
#include "explorer/explorer/store_mock.hpp"

namespace velmar::session {
struct SessionEvent;
}

namespace velmar::velmar_client {

// The asset store as the slot reaches it: the mock store, or the live explorer feed when it lands.
// Every request answers its id at once; its answer comes later from `take_answers`.
class AssetArm {
public:
    virtual ~AssetArm() = default;
    // Version 0 asks for the latest version.
    virtual std::uint64_t load(const std::string& id, std::uint64_t version, bool payload) = 0;
    virtual std::uint64_t versions(const std::string& id) = 0;
    virtual std::uint64_t commit(const std::string& id, std::uint64_t base_version, std::string body) = 0;
    virtual void step(std::uint64_t now_ms) = 0;
    virtual std::vector<explorer::StoreAnswer> take_answers() = 0;
    virtual bool ready() const = 0;
    // The asset id a name resolves to.
    virtual std::optional<std::string> lookup(std::string_view name) const = 0;
    // The live store's own words on a failed commit, when it gave any.
    virtual std::optional<std::string> take_store_answer() { return std::nullopt; }
    // Live only: a newly landed world, and the reason the last world fetch failed.
    virtual std::optional<explorer::ExplorerModel> take_world() { return std::nullopt; }
    virtual std::optional<std::string> take_fetch_failure() { return std::nullopt; }
    // Live only: the asset is listed in the current world.
    virtual bool lists(std::string_view) const { return false; }
    // Live only: what the server's tool catalogue says of a "tool/..." id.
    virtual std::optional<explorer::DescriptionPreview> tool_description(std::string_view) const { return std::nullopt; }
    // Live only: the asset id the current world holds for an asset key written in decimal (other
    // components, such as the data catalogue, name assets by their key).
    virtual std::optional<std::string> world_entry(std::string_view) const { return std::nullopt; }
    // What the asset's body can be asked for: the listed ones live, what the store holds offline.
    virtual bool opens(std::string_view id) const { return lists(id); }
    // Live only: a session event of the asset lane; the feed's next timed job (Unix ms) and its start.
    virtual void ingest(const session::SessionEvent&) {}
    virtual std::optional<std::int64_t> job_due() const { return std::nullopt; }
    virtual void schedule_job() {}
    // Live only: the server's world has not landed yet, or a pump of the feed runs.
    virtual bool settling() const { return false; }
};

// An asset key written in decimal, as other components name an asset: blanks around it, one
// optional sign; none for anything else, a negative number or one past the signed 64-bit range.
std::optional<std::uint64_t> asset_key_in(std::string_view text);

// The mock store behind `AssetArm`.
class AssetStoreArm final : public AssetArm {
public:
    explicit AssetStoreArm(std::unique_ptr<explorer::ExplorerStore> store) : store_(std::move(store)) {}
    std::uint64_t load(const std::string& id, std::uint64_t version, bool) override {
        return store_->load(id, version != 0, version);
    }
    std::uint64_t versions(const std::string& id) override { return store_->history(id); }
    std::uint64_t commit(const std::string& id, std::uint64_t base_version, std::string body) override {
        return store_->save(id, base_version, std::move(body));
    }
    void step(std::uint64_t now_ms) override { store_->pump(now_ms); }
    std::vector<explorer::StoreAnswer> take_answers() override { return std::exchange(store_->ready, {}); }
    bool ready() const override { return false; }
    std::optional<std::string> lookup(std::string_view name) const override { return std::string(name); }
    bool opens(std::string_view id) const override { return store_->holds(std::string(id)); }

private:
    std::unique_ptr<explorer::ExplorerStore> store_;
};

// One asset of the explorer model: what headings and preview kinds are made of.
struct ExplorerModelEntry {
    std::string title;
    std::string kind_name;
    std::uint64_t kind = 0;
};
using ExplorerModel = std::unordered_map<std::string, ExplorerModelEntry>;
// The slot's index of the listed assets as the Define section hands it over: the built-in
// catalogue's until a prepared view is adopted, then that view's (a live world's assets).
using AssetIndex = ExplorerModel;
using AssetIndexEntry = ExplorerModelEntry;
// From the capability explorer's configuration and the built-in catalogue.
ExplorerModel build_explorer_model();

struct VersionRow {
    std::string label;  // "v3 · 5 Jan 24"
    std::uint64_t version = 0;
    friend bool operator==(const VersionRow&, const VersionRow&) = default;
};

// Asks for the Define host.
struct VersionsAsk {
    std::string asset;
    std::uint64_t caller = 0;
    std::vector<VersionRow> rows;
    friend bool operator==(const VersionsAsk&, const VersionsAsk&) = default;
};
struct RefreshAsk {
    std::string asset;
    friend bool operator==(const RefreshAsk&, const RefreshAsk&) = default;
};
struct PreviewAsk {
    std::string asset;
    std::uint64_t caller = 0;
    std::uint8_t kind = 0;  // 5: the failure text
    std::string text;
    friend bool operator==(const PreviewAsk&, const PreviewAsk&) = default;
};
using AssetHostAsk = std::variant<VersionsAsk, RefreshAsk, PreviewAsk>;

// What the asset slot asks of the editor window, in the order it queued them.
namespace editor_ask {
// An asset's loaded text, to edit.
struct Load {
    std::string heading, subtitle, body;
    std::uint64_t request = 0, version = 0, kind = 0;
    friend bool operator==(const Load&, const Load&) = default;
};
// An asset's text, shown read-only.
struct OpenWith {
    std::string heading, subtitle, body;
    std::uint64_t request = 0, kind = 0;
    friend bool operator==(const OpenWith&, const OpenWith&) = default;
};
// The commit landed: the editor closes.
struct Close {
    friend bool operator==(const Close&, const Close&) = default;
};
// The footer notice; it ends a commit in progress.
struct Notice {
    std::string message;
    friend bool operator==(const Notice&, const Notice&) = default;
};
// The commit met a newer version: the notice, then the edit rebased on that version.
struct Open {
    std::string subtitle, message;
    std::uint64_t latest = 0;
    friend bool operator==(const Open&, const Open&) = default;
};
}  // namespace editor_ask
using EditorAsk = std::variant<editor_ask::Load, editor_ask::OpenWith, editor_ask::Close, editor_ask::Notice, editor_ask::Open>;

enum class AssetRequestKind : std::uint8_t { kOpen = 0, kVersions, kEdit, kView, kCommit };

struct PendingAssetRequest {
    AssetRequestKind kind = AssetRequestKind::kOpen;
    std::string asset;
    std::uint64_t caller = 0;
    std::uint64_t sent_ms = 0;  // the pump time it was sent at, for the time-out
};

struct AssetSlotRecord {
    FeedArm arm = FeedArm::kMock;
    std::unique_ptr<AssetArm> backend;
    ExplorerModel model;
    std::vector<AssetHostAsk> host_asks;
    std::vector<EditorAsk> editor_asks;
    std::optional<std::string> under_edit;
    std::uint64_t edit_version = 0;  // the version the edit was based on
    std::optional<std::string> deferred_change;
    std::unordered_map<std::uint64_t, PendingAssetRequest> pending;
    bool dialog_open = false;
    bool editor_available = true;
    std::uint64_t last_now_ms = 0;
};

class AssetSlot {
public:
    // A request the store never answers would keep the tick busy for ever: it is dropped after this.
    static constexpr std::uint64_t kPendingTimeoutMs = 30'000;

    static AssetSlot mock(std::unique_ptr<explorer::ExplorerStore> store, SayFn say = {});
    AssetSlot(FeedArm arm, std::unique_ptr<AssetArm> backend, ExplorerModel model, SayFn say = {});
    // Writes the go-live line and runs on the live feed.
    static AssetSlot go_live(std::unique_ptr<AssetArm> live, SayFn say = {});

    void request(const std::string& asset, std::uint64_t version, bool payload, std::uint64_t caller);
    // Titles and kinds of the editor's headings and the previews come from this index from now on.
    void keep_index(AssetIndex index);
    void open_editor(const std::string& asset);
    void open_viewer(const std::string& asset, std::uint64_t version, bool payload);
    // None: the editor was closed. A body: commit it for the asset under edit.
    void submit_commit(std::optional<std::string> body);
    // The asset under edit is forgotten: no editor holds it any more (or none could take it).
    void clear_under_edit() { cell_->write("asset under edit")->under_edit.reset(); }
    std::optional<std::string> lookup(std::string_view name);
    void set_editor_available(bool available);
    // Every request in flight is lost with the connection: none will be answered.
    void purge_on_reconnect();
    // Live only: the world the server's listing derived, once per landing; a failed fetch's reason.
    std::optional<explorer::ExplorerModel> take_world();
    std::optional<std::string> take_fetch_failure();
    // The asset's body can be asked for (a preview, Edit, View): listed live, held by the mock's store.
    bool opens(std::string_view id);
    // Live only: the tool catalogue's description of a tool id.
    std::optional<explorer::DescriptionPreview> tool_description(std::string_view id);
    // Live only: the world's asset id of an asset key in decimal (blanks around it allowed).
    std::optional<std::string> world_entry(std::string_view key);
    // Hands an asset-lane session event to the live feed; the mock takes none.
    void ingest(const session::SessionEvent& event);
    // The live feed's next timed job in Unix milliseconds, and starting one pump of it.
    std::optional<std::int64_t> job_due();
    void schedule_job();
    // The live world is still on its way (a golden picture waits for it).
    bool settling();

    bool tick();
    // On the mock arm, a request waits for the store, whose answer lands at the next pump. The
    // live feed wakes the loop itself when its answers arrive.
    bool mock_results_due();
    bool pump(std::uint64_t now_ms);

    std::vector<AssetHostAsk> take_host_asks();
    std::vector<EditorAsk> take_editor_asks();
    const RecordHandle<AssetSlotRecord>& handle() const { return cell_; }

private:
    void send(AssetSlotRecord& record, std::uint64_t id, AssetRequestKind kind, const std::string& asset,
              std::uint64_t caller);
    void open_dialog_load(AssetRequestKind kind, const std::string& asset, std::uint64_t version, bool payload);
    bool land(AssetSlotRecord& record, explorer::StoreAnswer& answer, std::vector<std::string>& committed);
    void purge_stale(AssetSlotRecord& record, std::uint64_t now_ms);

    RecordHandle<AssetSlotRecord> cell_;
    SayFn say_;
};

}  // namespace velmar::velmar_client
