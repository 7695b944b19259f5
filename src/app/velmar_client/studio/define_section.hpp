#pragma once
// The Studio's Define section: the asset explorer kept fed. A landed capability world (live) or
// the built-in catalogue (offline) is prepared into an explorer view off the frame thread when a
// pool is given, inline otherwise; the finished view is adopted at the next frame. Fetch and
// preparation failures show in the explorer's status line. The explorer's open requests (edit,
// view, share, previews, version notes) go to the assets port and the Studio outbox.
//
// The section is the Studio's Define state; the preparations and their adoption are the Studio's
// (studio.hpp), which starts the first one when it is built:
//   each paint:  assetsection_prepare(studio);  ...paint the explorer...;  assetsection_apply(studio);
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "app/velmar_client/slots/asset_slot.hpp"
#include "app/velmar_client/studio/studio_out.hpp"
#include "explorer/explorer/config.hpp"
#include "explorer/explorer/connections.hpp"
#include "explorer/explorer/prepared_view.hpp"
#include "explorer/explorer_view/explorer.hpp"
#include "shell/ui_shell/mailbox.hpp"

namespace velmar::ui_shell {
class WorkerPool;
}

namespace velmar::velmar_client {

class Studio;

inline constexpr std::string_view kWorldFetchFailed = "The server's world fetch failed: ";
inline constexpr std::string_view kWorldFetchRetries = "\nIt retries automatically \u2014 on reconnect, and periodically.";
inline constexpr std::string_view kPreparePanicked = "the corpus prepare panicked on the worker";

// An answer of the asset store for the explorer.
struct DefinePreviewAnswer {
    std::string id;
    std::uint64_t generation = 0;
    explorer::PreviewPayload payload;
};
struct DefineVersionsAnswer {
    std::string id;
    std::uint64_t generation = 0;
    std::vector<explorer_view::VersionRow> rows;
};
struct DefineChanged {
    std::string id;
};
using DefineAnswer = std::variant<DefinePreviewAnswer, DefineVersionsAnswer, DefineChanged>;

// The asset slot as the Define section reaches it.
class DefineAssets {
public:
    virtual ~DefineAssets() = default;
    virtual bool live() const = 0;
    virtual bool editor_available() const = 0;
    // Listed in the current world (live) or held by the store (offline).
    virtual bool exists(std::string_view id) const = 0;
    virtual void open_editor(const std::string& id) = 0;
    virtual void open_viewer(const std::string& id, std::optional<std::uint64_t> version) = 0;
    virtual void request_preview(const std::string& id, std::optional<std::uint64_t> version,
                                 std::uint64_t generation) = 0;
    // The server handle of an asset: the id itself offline.
    virtual std::optional<std::string> lookup(std::string_view id) const = 0;
    // Live only: a newly landed world, and the notice of a failed fetch.
    virtual std::optional<explorer::ExplorerModel> take_world() { return std::nullopt; }
    virtual std::optional<std::string> take_fetch_failure() { return std::nullopt; }
    virtual std::vector<DefineAnswer> take_answers() { return {}; }
    // Live only: the service's description of an id the store holds no body for (a tool).
    virtual std::optional<explorer::DescriptionPreview> description(std::string_view) const { return std::nullopt; }
    // Live only: the world's asset id of an asset key in decimal.
    virtual std::optional<std::string> world_entry(std::string_view) const { return std::nullopt; }
    // The slot's index of the listed assets (their titles and kinds), replaced by each adopted view.
    virtual void keep_index(AssetIndex) {}
};

struct KindRow {
    std::string id, label, icon;
};
std::vector<KindRow> define_kinds(const std::vector<explorer::KindSpec>& kinds);

// What a preparation produces: the view the explorer adopts, the kind index (asset id to kind),
// the asset slot's index of the listed assets, and, for a live world, the world it was made from.
struct PreparedDefineView {
    explorer::PreparedView view;
    std::unordered_map<std::string, explorer::MapRow> kind_index;
    AssetIndex slot_index;
    std::shared_ptr<const explorer::ExplorerModel> world;
    bool editor = false;
};
using PrepareResult = std::variant<PreparedDefineView, std::string>;  // or the failure text
using PrepareMailbox = ui_shell::LatestMailbox<PrepareResult>;

// `build_graph`: the result carries its own shared graph model of the world; callers that already
// hold one (the catalogue seeding) pass false.
PreparedDefineView prepare_explorer_view(explorer::ExplorerModel world, const explorer::ExplorerConfig& config,
                                       bool editor, bool build_graph);
// The built-in catalogue; without the editor every entry is read-only.
PreparedDefineView prepare_catalogue_view(const explorer::ExplorerConfig& config, bool editor);

class DefineSection {
public:
    using Say = std::function<void(std::string_view)>;  // whole lines for standard error

    DefineSection(std::shared_ptr<ui_shell::WorkerPool> pool, StudioOutbox outbox, std::shared_ptr<DefineAssets> assets,
                  Say say = {}, std::function<void()> wake = {});
    ~DefineSection();

    // One open request: a version note, an action on a node or folder, a preview.
    void serve_request(explorer_view::ExplorerRequest request);

    explorer_view::Explorer& explorer() noexcept { return explorer_; }
    const explorer_view::Explorer& explorer() const noexcept { return explorer_; }
    const explorer::ExplorerConfig& config() const noexcept { return config_; }
    const std::vector<KindRow>& kinds() const noexcept { return kinds_; }
    bool job_in_flight() const noexcept { return prepare_mailbox_ != nullptr; }
    bool take_repaint() noexcept { return std::exchange(repaint_, false); }
    bool repaint_pending() const noexcept { return repaint_; }
    void mark_repaint() noexcept { repaint_ = true; }
    // Selects the asset's node when the explorer lists it. Live, an asset key in decimal (how the
    // data catalogue names a schema's asset) is first turned into the world's asset id.
    bool reveal(const std::string& id);

private:
    // The preparations, their adoption and the per-frame step work on this state from the Studio.
    friend class Studio;
    friend void assetsection_prepare(Studio& studio);

    void share(const std::string& id);
    void local_preview(const explorer_view::LoadPreview& load);
    std::optional<std::uint64_t> kind_of(std::string_view id) const;

    explorer::ExplorerConfig config_;
    explorer_view::Explorer explorer_;
    std::vector<KindRow> kinds_;
    std::vector<explorer::PayloadKind> kind_formats_;  // each kind's body format, in the kinds' order
    std::unordered_map<std::string, explorer::MapRow> kind_index_;  // id → the kind it is indexed under
    std::shared_ptr<const explorer::ExplorerModel> kept_world_;
    std::shared_ptr<PrepareMailbox> prepare_mailbox_;
    bool editor_ = false;
    bool repaint_ = true;
    StudioOutbox outbox_;
    std::shared_ptr<DefineAssets> assets_;
    Say say_;
    std::function<void()> wake_;
    std::shared_ptr<ui_shell::WorkerPool> pool_;  // last: its jobs hold only their own copies
};

}  // namespace velmar::velmar_client
