/*
 * Turns an asset world or the built-in catalogue into an explorer view and serves what the
 * explorer then asks for. Studio::submit_prepare runs the work on the pool and leaves the result
 * in a mailbox, which assetsection_prepare empties on a later frame; without a pool the result is
 * adopted within the call. adopt_prepared installs the view together with its indexes, and
 * assetsection_apply drains the explorer's requests into serve_request. Preparation jobs own
 * copies of their input and share only the mailbox, so they never touch the section's fields.
 */
#include "app/velmar_client/studio/define_section.hpp"

#include <fmt/core.h>

#include <atomic>
#include <cstdio>

#include "app/velmar_client/studio/studio.hpp"
#include "base/log_line.hpp"
#include "base/quoted.hpp"
#include "explorer/velmar_explorer/catalogue_view.hpp"
#include "explorer/velmar_explorer/vocabulary.hpp"
#include "shell/ui_shell/worker_pool.hpp"

namespace velmar::velmar_client {

namespace {

void say_to_studio_log(std::string_view line) { log::line("velmar_client::studio", line); }

// Each Studio's explorer queues its row jobs on a lane of its own, "studio-nav-<n>", and its
// canvas layouts on "studio-nav-<n>-canvas".
std::string next_nav_lane() {
    // Only uniqueness matters, so relaxed order is enough: the first call reads 0 and gives
    // "studio-nav-1", the next gives "studio-nav-2".
    static std::atomic<std::uint64_t> counter{0};
    return fmt::format("studio-nav-{}", counter.fetch_add(1, std::memory_order_relaxed) + 1);
}

// Keeps the order of the config's kinds, as define_kinds does, so one kind number indexes both
// tables.
std::vector<explorer::PayloadKind> kind_formats(const std::vector<explorer::KindSpec>& kinds) {
    std::vector<explorer::PayloadKind> formats;
    formats.reserve(kinds.size());
    for (const explorer::KindSpec& kind : kinds) formats.push_back(kind.payload);
    return formats;
}

}  // namespace

std::vector<KindRow> define_kinds(const std::vector<explorer::KindSpec>& kinds) {
    std::vector<KindRow> rows;
    rows.reserve(kinds.size());
    for (const explorer::KindSpec& kind : kinds) rows.push_back({kind.key, kind.display, kind.icon.value_or("cube")});
    return rows;
}

PreparedDefineView prepare_explorer_view(explorer::ExplorerModel world, const explorer::ExplorerConfig& config,
                                       bool editor, bool build_graph) {
    PreparedDefineView prepared;
    prepared.kind_index = world.map_rows();
    for (auto& [id, row] : world.resolve_rows(config)) {
        // Every resolved id must also have a map row, as at() throws for one that has none.
        const std::uint64_t kind = prepared.kind_index.at(id).kind;
        // A kind out of the table's range is indexed with neither a name nor a kind, as the slot's own.
        const bool known = kind < config.kinds.size();
        // With 5 kinds, kind 4 is stored as it is and kind 5 becomes 0; kind_index keeps the raw
        // number, so its readers check the range themselves.
        prepared.slot_index.insert_or_assign(id, AssetIndexEntry{std::move(row.title), std::move(row.display), known ? kind : 0});
    }
    prepared.editor = editor;
    // The copy has to come before the world is moved into the view below.
    if (build_graph) prepared.world = std::make_shared<const explorer::ExplorerModel>(world);
    prepared.view = explorer::PreparedView::build(std::move(world), config);
    return prepared;
}

PreparedDefineView prepare_catalogue_view(const explorer::ExplorerConfig& config, bool editor) {
    explorer::ExplorerModel model = velmar_explorer::catalogue_model();
    if (!editor) {
        // The catalogue marks every entry editable; with no editor to open, none may offer it.
        std::vector<explorer::ExplorerNode> nodes = model.node_copies();
        for (explorer::ExplorerNode& node : nodes) node.writable = false;
        model = explorer::ExplorerModel::build(std::move(nodes), model.edge_inputs());
    }
    return prepare_explorer_view(std::move(model), config, editor, false);
}

DefineSection::DefineSection(std::shared_ptr<ui_shell::WorkerPool> pool, StudioOutbox outbox,
                             std::shared_ptr<DefineAssets> assets, Say say, std::function<void()> wake)
    : config_(velmar_explorer::capability_explorer_config()),
      explorer_(config_),
      kinds_(define_kinds(config_.kinds)),
      kind_formats_(kind_formats(config_.kinds)),
      outbox_(std::move(outbox)),
      assets_(std::move(assets)),
      say_(say ? std::move(say) : Say(say_to_studio_log)),
      wake_(std::move(wake)),
      pool_(std::move(pool)) {
    if (pool_) {
        const std::string nav = next_nav_lane();
        explorer_.set_navigator_jobs(pool_, nav);
        explorer_.set_canvas_jobs(pool_, nav + "-canvas");
    }
    // Starting value for the comparison in assetsection_prepare, which acts only when availability
    // differs from it.
    editor_ = assets_ && assets_->editor_available();
    // Live, the explorer shows its loading text until the first world lands.
    if (assets_ && assets_->live()) explorer_.set_status(explorer_view::GraphLoading{});
}

DefineSection::~DefineSection() = default;

void Studio::submit_prepare(std::function<PreparedDefineView()> work) {
    DefineSection& d = *define_;
    if (!d.pool_) {
        adopt_prepared(work());
        return;
    }
    // A view already on screen stays while its replacement is prepared.
    if (d.explorer_.model().nodes().empty()) d.explorer_.set_status(explorer_view::GraphLoading{});
    // A new job orphans the previous one (its result lands in a box nobody reads) and replaces it
    // while it still waits in the queue.
    auto box = std::make_shared<PrepareMailbox>();
    d.prepare_mailbox_ = box;
    ui_shell::PoolJob job;
    job.lane = "studio";
    job.label = "prepare";
    // The job shares the box and owns its work, so it can finish even after the section is gone.
    job.body = [box, work = std::move(work)](const ui_shell::WakeHook& wake) {
        if (box->put_prepared(work()) && wake) wake();
    };
    // A failed job still fills the box, with text instead of a view; otherwise job_in_flight()
    // would stay true and no failure would show.
    job.on_failure = [box](const ui_shell::WakeHook& wake) {
        if (box->put_prepared(std::string(kPreparePanicked)) && wake) wake();
    };
    d.pool_->submit(std::move(job));
}

// The closure copies the config, since a worker may run it while the section goes on. It moves its
// world out, hence mutable, so it is good for one run.
void Studio::prepare_world(explorer::ExplorerModel world, bool editor, bool keep) {
    submit_prepare([world = std::move(world), config = define_->config_, editor, keep]() mutable {
        return prepare_explorer_view(std::move(world), config, editor, keep);
    });
}

// Requires kept_world_ to be set, which both callers check. The world is copied because it may be
// needed again; keep is false because kept_world_ already holds it and adoption leaves it in
// place.
void Studio::prepare_kept_world() { prepare_world(*define_->kept_world_, false, false); }

void Studio::prepare_catalogue() {
    submit_prepare([config = define_->config_, editor = define_->editor_] { return prepare_catalogue_view(config, editor); });
}

// A finished result is adopted before a newer world is taken, because submitting a job replaces
// the mailbox and would drop a result still in it.
void assetsection_prepare(Studio& studio) {
    DefineSection& d = studio.define();
    if (d.prepare_mailbox_) {
        if (std::optional<PrepareResult> result = d.prepare_mailbox_->take()) {
            // Cleared before adoption, because adopt_prepared may start another preparation: it
            // does so only while this pointer is null, and a later reset would discard the new
            // job's box.
            d.prepare_mailbox_.reset();
            if (auto* failure = std::get_if<std::string>(&*result)) {
                d.explorer_.set_status(explorer_view::GraphFailed{*failure});
            } else {
                studio.adopt_prepared(std::move(std::get<PreparedDefineView>(*result)));
            }
            d.repaint_ = true;
        }
    }
    if (!d.assets_) return;
    DefineAssets& assets = *d.assets_;
    if (assets.live()) {
        if (std::optional<explorer::ExplorerModel> world = assets.take_world()) {
            studio.prepare_world(std::move(*world), assets.editor_available(), true);
            d.repaint_ = true;
        }
        if (std::optional<std::string> notice = assets.take_fetch_failure()) {
            d.explorer_.set_status(explorer_view::GraphFailed{std::string(kWorldFetchFailed) + *notice + std::string(kWorldFetchRetries)});
            d.repaint_ = true;
        }
    }
    if (const bool editor = assets.editor_available(); editor != d.editor_) {
        d.editor_ = editor;
        // Losing the editor calls for a read-only view; gaining it only records the flag here.
        // With a job in flight nothing starts, since adopt_prepared checks the finished view
        // against the editor.
        if (!editor && !d.prepare_mailbox_) {
            if (!assets.live()) studio.prepare_catalogue();
            else if (d.kept_world_) studio.prepare_kept_world();
        }
        d.repaint_ = true;
    }
    // A change to an asset other than the selected one causes only a repaint.
    for (DefineAnswer& answer : assets.take_answers()) {
        if (auto* preview = std::get_if<DefinePreviewAnswer>(&answer)) {
            d.explorer_.apply_preview(preview->id, preview->generation, std::move(preview->payload));
        } else if (auto* versions = std::get_if<DefineVersionsAnswer>(&answer)) {
            d.explorer_.apply_versions(versions->id, versions->generation, std::move(versions->rows));
        } else if (const auto& changed = std::get<DefineChanged>(answer); d.explorer_.selection() == changed.id) {
            d.explorer_.refresh_preview();
        }
        d.repaint_ = true;
    }
}

// On refusal it returns before touching the indexes or the kept world, so those still belong to
// the view adopted earlier.
void Studio::adopt_prepared(PreparedDefineView prepared) {
    DefineSection& d = *define_;
    if (!d.explorer_.adopt(std::move(prepared.view))) {
        // Prepared under another kind table: its rows would not match this explorer's.
        d.explorer_.set_status(explorer_view::GraphFailed{std::string(explorer_view::kAdoptRefused)});
        return;
    }
    d.kind_index_ = std::move(prepared.kind_index);
    if (d.assets_) d.assets_->keep_index(std::move(prepared.slot_index));
    // Null for the catalogue and for a kept world prepared again; the world held so far then
    // stays.
    if (prepared.world) d.kept_world_ = std::move(prepared.world);
    // Made while the editor was there, and it went meanwhile: the view still offers editing.
    if (prepared.editor && d.assets_ && !d.assets_->editor_available() && !d.prepare_mailbox_) {
        if (!d.assets_->live()) prepare_catalogue();
        else if (d.kept_world_) prepare_kept_world();
    }
    assetsection_apply(*this);
}

void assetsection_apply(Studio& studio) {
    DefineSection& d = studio.define();
    // Requests raised while one is served are taken in the same pass.
    while (std::optional<explorer_view::ExplorerRequest> request = d.explorer().take_request())
        d.serve_request(std::move(*request));
    d.mark_repaint();
}

// The number is not checked against the kind table, so callers compare it with the table's size
// before indexing.
std::optional<std::uint64_t> DefineSection::kind_of(std::string_view id) const {
    const auto found = kind_index_.find(std::string(id));
    if (found == kind_index_.end()) return std::nullopt;
    return found->second.kind;
}

void DefineSection::serve_request(explorer_view::ExplorerRequest request) {
    const auto no_body = [&](std::string_view verb, std::string_view target, std::string_view id) {
        say_(fmt::format("[studio] action {} -> {}({}) -- the store holds no body for it (a tool, or an id the world "
                         "never listed)",
                         velmar::quoted(verb), target, velmar::quoted(id)));
    };
    if (const auto* note = std::get_if<explorer_view::VersionChosen>(&request)) {
        say_(fmt::format("[studio] version v{} on {}", note->version, note->id));
    } else if (const auto* folder = std::get_if<explorer_view::FolderAction>(&request)) {
        no_body(folder->verb, "Folder", folder->path);
    } else if (const auto* load = std::get_if<explorer_view::LoadPreview>(&request)) {
        // Ids the store holds are answered through take_answers(); the others are answered at once
        // by local_preview.
        if (assets_ && assets_->exists(load->id)) assets_->request_preview(load->id, load->version, load->generation);
        else local_preview(*load);
    } else {
        const auto& action = std::get<explorer_view::LeafAction>(request);
        const bool exists = assets_ && assets_->exists(action.id);
        // Sharing skips the exists test because share() makes its own checks and reports its own
        // refusal. An edit or view of an id that does not exist falls through to no_body, as does
        // an unknown verb.
        if (action.verb == "share") share(action.id);
        else if (action.verb == "edit" && exists) assets_->open_editor(action.id);
        else if (action.verb == "view" && exists) assets_->open_viewer(action.id, explorer_.viewed_version());
        else no_body(action.verb, "Node", action.id);
    }
}

// Needs both a kind within the table and a server handle; lacking either, it writes a line and
// pushes nothing to the outbox.
void DefineSection::share(const std::string& id) {
    const std::optional<std::uint64_t> kind = kind_of(id);
    const KindRow* row = kind && *kind < kinds_.size() ? &kinds_[*kind] : nullptr;
    const std::optional<std::string> handle = assets_ ? assets_->lookup(id) : std::nullopt;
    if (row == nullptr || !handle) {
        say_(fmt::format("[studio] share on {}: not a shareable asset (a tool, or the world has not landed)", velmar::quoted(id)));
        return;
    }
    // The model is consulted only for the title, so an id without a node is still shared, under
    // the id itself.
    const explorer::ExplorerModel& model = explorer_.model();
    const std::optional<std::uint32_t> index = model.find_node(id);
    const explorer::ExplorerNode* node = index ? model.node_at(*index) : nullptr;
    std::string title = node ? node->title : id;
    outbox_->push(studio_request::ShareAsset{row->id, *handle, std::move(title), row->label, row->icon});
}

// Answers within the call, passing on the request's own generation.
void DefineSection::local_preview(const explorer_view::LoadPreview& load) {
    // The live service describes its tools itself; the built-in catalogue covers the rest.
    if (assets_)
        if (std::optional<explorer::DescriptionPreview> described = assets_->description(load.id)) {
            explorer_.apply_preview(load.id, load.generation, std::move(*described));
            return;
        }
    const std::optional<std::uint64_t> kind = kind_of(load.id);
    // An id without a kind, or with kind 6 in a table of 6, is shown as plain text.
    const explorer::PayloadKind format =
        kind && *kind < kind_formats_.size() ? kind_formats_[*kind] : explorer::PayloadKind::kPlainText;
    explorer_.apply_preview(load.id, load.generation, velmar_explorer::catalogue_preview(load.id, format));
}

// A false result leaves the focus and the repaint flag as they were.
bool DefineSection::reveal(const std::string& id) {
    const std::optional<std::string> entry = assets_ ? assets_->world_entry(id) : std::nullopt;
    const std::string& node = entry ? *entry : id;
    // An id the world only refers to (a broken reference) has no node to show.
    const std::optional<std::uint32_t> index = explorer_.model().find_node(node);
    if (!index || explorer_.model().node_at(*index) == nullptr) return false;
    explorer_.focus(node);
    repaint_ = true;
    return true;
}

}  // namespace velmar::velmar_client
