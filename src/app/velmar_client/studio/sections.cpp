/*
 * Carries out what the Run, Data and Wire panes report. Each apply function marks its section
 * dirty, then changes the model through the App's slot, queues a request in the outbox for the
 * host, or writes a log line. The slot is looked up at each use through the section's source, so a
 * swapped slot is picked up by the next action. The constructors give the Data and Wire panes
 * their starting state, and small helpers supply the darkness test and the chart colours.
 */
#include "app/velmar_client/studio/sections.hpp"

#include <fmt/core.h>

#include <algorithm>

#include "app/velmar_client/app/node_palette.hpp"
#include "app/velmar_client/slots/agent_section.hpp"
#include "app/velmar_client/slots/held_slots.hpp"
#include "base/log.hpp"
#include "base/panic.hpp"
#include "base/quoted.hpp"

namespace velmar::velmar_client {

namespace {

// Joins several lambdas into one callable, so that std::visit picks the handler by the action's
// type. There is no catch-all handler in the visit below, so an alternative that no handler
// accepts stops the build instead of being dropped.
template <class... F>
struct Overload : F... {
    using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;

// The name the slot lists beside the agent; its id when the list lacks it.
std::string agent_name(const RunSection& run, const std::string& id) { return run.slot().list_text(id).value_or(id); }

// The verb must match the key `Studio::build` gives the pane's host entry, "share"; any other is
// logged and dropped. The action carries no agent, so the pane's current selection decides which
// one is shared, and with none selected nothing is queued.
void run_host_menu(RunSection& run, StudioOut& outbox, const std::string& verb) {
    if (verb != "share") {
        log::warn(kStudioLogTarget, "[run] host menu entry {} chosen, but this host configured no such verb", velmar::quoted(verb));
        return;
    }
    const std::optional<std::string>& selected = run.pane.selected_agent();
    if (!selected) {
        log::warn(kStudioLogTarget, "[run] Share\xE2\x80\xA6 chosen with no agent selected");
        return;
    }
    const std::string display = agent_name(run, *selected);
    log::info(kStudioLogTarget, "[run] share {} ({}) -- reported to the host", velmar::quoted(display), *selected);
    outbox.push(studio_request::ShareAgent{*selected, display});
}

// Calls the source each time and caches nothing. An empty source and a null slot both end in the
// assertion.
template <class Slot>
Slot& slot_of(const SlotSource<Slot>& source) {
    Slot* slot = source ? source() : nullptr;
    VELMAR_ASSERT(slot != nullptr, "a Studio section reads an App slot, which exists while the Studio does");
    return *slot;
}

}  // namespace

// In the initialisers `clipboard` is the parameter, so an empty callable is replaced by
// `clipboard_put_text` and the member can be called without a check. The body needs `this->slot()`
// because the parameter `slot` hides the method and has already been moved from.
DataSection::DataSection(SlotSource<DataSlot> slot, ui_paint::FontSystem& fonts, ClipboardPut clipboard)
    : source(std::move(slot)), pane(fonts), clipboard(clipboard ? std::move(clipboard) : ClipboardPut(clipboard_put_text)) {
    // The mock's schemas come from no catalogue of assets, so Define has no node to show for them.
    if (this->slot().handle()->read("data arm")->host.arm() != FeedArm::kLive) pane.set_define_note(std::string(kOpenInDefineNeedsLive));
}

DataSlot& DataSection::slot() const { return slot_of(source); }

sql_workspace::SqlWorkspace& DataSection::workspace() const {
    sql_workspace::SqlWorkspace* workspace = edit_workspace(slot());
    VELMAR_ASSERT(workspace != nullptr, "the data slot the Studio reads runs over the SQL workspace");
    return *workspace;
}

AgentSlot& RunSection::slot() const { return slot_of(source); }

// The reference belongs to whatever arm the slot has now, so callers fetch it again for each
// action rather than keep it.
agent::AgentWorkspace& RunSection::workspace() const {
    agent::AgentWorkspace* workspace = slot_agents(slot());
    VELMAR_ASSERT(workspace != nullptr, "the agent slot the Studio reads runs over the agent workspace");
    return *workspace;
}

// The weights add up to 1, so a grey keeps its own value: 127 gives 127 / 255 = 0.498 and is dark,
// 128 gives 0.502 and is light. The conversion from linear comes first, as the threshold is meant
// for the 8-bit values.
bool theme_is_dark(const ui_paint::Theme& theme) {
    const ui_paint::Rgba background = ui_paint::from_linear(theme.background);
    return (0.299 * background.r + 0.587 * background.g + 0.114 * background.b) / 255.0 < 0.5;
}

WireSection::WireSection(std::function<ui_paint::Palette()> theme_source, SlotSource<WireSlot> slot,
                         StudioOutbox outbox_in, ui_paint::FontSystem& fonts)
    : pane(fonts), source(std::move(slot)), outbox(std::move(outbox_in)), theme(std::move(theme_source)) {
    const markdown::TextSettings own{};
    pane.set_look(wire::Look::for_density(own.size_index), fonts);
    // Recording what was just applied lets a later refresh with the same generation and darkness
    // skip the restyle. `Studio::refresh` clears the generation to force one.
    look.generation = own.generation;
    look.dark = theme_is_dark(ui_paint::Theme::derive(theme()));
}

// The size and header are kept as given, but the pane's height stops at 0: a bar of 48 in a deck
// of 30 would otherwise leave -18.
void WireSection::layout(float deck_width, float deck_height, const HeaderMetrics& header_metrics,
                         ui_paint::FontSystem& fonts) {
    width = deck_width;
    height = deck_height;
    header = header_metrics;
    const float top = header.bar_height();
    pane.set_bounds({0.0f, top, width, std::max(height - top, 0.0f)}, fonts);
}

std::vector<treechart::NodeStyle> behaviour_tree_chart_styles() {
    // ChartColour is filled by position with alpha first, so the order of the four values matters.
    const auto colour = [](const ui_paint::Rgba& rgba) { return treechart::ChartColour{rgba.a, rgba.r, rgba.g, rgba.b}; };
    std::vector<treechart::NodeStyle> styles;
    for (const NodeKindStyle& kind : bt_node_palette())
        styles.push_back(treechart::NodeStyle{std::string(kind.key), std::string(kind.display_name), std::string(kind.icon),
                                              colour(kind.light_fill), colour(kind.light_ink), colour(kind.dark_fill),
                                              colour(kind.dark_ink)});
    return styles;
}

WireSlot& WireSection::slot() const { return slot_of(source); }

wire::WireModel& WireSection::model() const {
    wire::WireModel* model = edit_feeds(slot());
    VELMAR_ASSERT(model != nullptr, "the wire slot the Studio reads runs over the feeds model");
    return *model;
}

// The pane's session ids go straight to the workspace. Review and the host's menu entries leave
// the workspace alone and go to the outbox instead.
void runsection_apply(RunSection& run, StudioOut& outbox, const agents_pane::AgentsPaneAction& action) {
    using A = agents_pane::AgentsPaneAction;
    agent::AgentWorkspace& workspace = run.workspace();
    std::visit(Overload{
                   [&](const A::Select& select) { workspace.select(select.session_id); },
                   [&](const A::Pause& pause) { workspace.set_paused(pause.session_id, true); },
                   [&](const A::Resume& resume) { workspace.set_paused(resume.session_id, false); },
                   [&](const A::Restart& restart) { workspace.restart(restart.session_id); },
                   [&](const A::Delete& remove) { workspace.remove(remove.session_id); },
                   [&](const A::Review& review) {
                       // The request carries the display name beside the id; an agent the slot no
                       // longer lists goes out under its id.
                       const std::string name = agent_name(run, review.session_id);
                       log::info(kStudioLogTarget, "[run] review with AI on {} ({}) -- reported to the host", velmar::quoted(name),
                                 review.session_id);
                       outbox.push(studio_request::ReviewWithAi{review.session_id, name});
                   },
                   [&](const A::RefreshMemory&) { workspace.refresh_memory(); },
                   [&](const A::DismissNotice& dismiss) { workspace.dismiss_notice(dismiss.index); },
                   [&](const A::HostCommand& command) { run_host_menu(run, outbox, command.text); },
               },
               action.value);
    // Set after every action, even one that only logged or queued a request, so the pane is
    // repainted in any case.
    run.dirty = true;
}

// Returns copies, so the answer stays valid if the catalogue is replaced afterwards. Where two
// schemas share a name, the first one listed wins.
std::optional<std::pair<std::string, std::string>> schema_asset(const DataSection& data, std::string_view schema) {
    const std::optional<agentdata::Catalog>& catalogue = data.workspace().catalogue();
    if (!catalogue) return std::nullopt;
    for (const agentdata::CatalogSchema& listed : catalogue->schemas)
        if (listed.name == schema) return std::pair{listed.asset_id, listed.asset};
    return std::nullopt;
}

// Looks the schema up when the action is applied, because the catalogue may have changed since the
// pane drew it. The request takes the asset id and leaves the path out. The section is marked
// dirty even when the lookup fails.
void data_open_in_define(DataSection& data, StudioOut& outbox, std::string_view schema) {
    data.dirty = true;
    const auto asset = schema_asset(data, schema);
    if (!asset) {
        log::warn(kStudioLogTarget, "[data] Open in Define on {}: the catalogue no longer lists it", velmar::quoted(schema));
        return;
    }
    outbox.push(studio_request::OpenInDefine{std::string(schema), asset->first});
}

void datasection_apply(DataSection& data, StudioOut& outbox, const sql_pane::SqlPaneAction& action) {
    namespace act = sql_pane::action;
    data.dirty = true;
    // The slot has first refusal: what it accepts ends here, and the branches below see just the
    // actions it turned down.
    if (data.slot().apply(action)) return;
    if (const auto* copy = std::get_if<act::CopyText>(&action)) {
        // A clipboard that refuses the text is passed over without a word.
        (void)data.clipboard(copy->text);
    } else if (const auto* csv = std::get_if<act::ExportCsv>(&action)) {
        outbox.push(studio_request::ExportCsv{csv->result});
    } else if (const auto* share = std::get_if<act::ShareSchema>(&action)) {
        // The action names the schema alone, so its asset id and path come from the catalogue as
        // it stands now.
        const auto asset = schema_asset(data, share->schema);
        if (!asset) {
            log::warn(kStudioLogTarget, "[data] Share\xE2\x80\xA6 on {}: the catalogue no longer lists it -- nothing to share",
                      velmar::quoted(share->schema));
            return;
        }
        log::info(kStudioLogTarget, "[data] share schema {} (asset {}) -- reported to the host", velmar::quoted(share->schema),
                  asset->first);
        outbox.push(studio_request::ShareSchema{share->schema, asset->first, asset->second});
    } else if (const auto* drop = std::get_if<act::DropSchema>(&action)) {
        // Nothing is dropped here. The request goes out with the name as given, without the
        // catalogue check that sharing makes.
        outbox.push(studio_request::DropSchema{drop->schema});
    } else if (const auto* define = std::get_if<act::OpenInDefine>(&action)) {
        data_open_in_define(data, outbox, define->schema);
    } else if (const auto* entry = std::get_if<act::HostMenuEntry>(&action)) {
        log::warn(kStudioLogTarget, "[data] host menu entry {} chosen, but this host configured no such verb",
                  velmar::quoted(entry->id));
    }
}

// Showing a topic on a dashboard is the one intent that bypasses the feeds model. `show` points
// into `intent`, so that branch must return before the intent is moved into the model.
void wiresection_apply(WireSection& wire, StudioOut& outbox, wire::WireIntent intent) {
    wire.dirty = true;
    if (const auto* show = std::get_if<wire::WireIntent::ShowOnDashboard>(&intent.value)) {
        log::info(kStudioLogTarget, "[wire] show {} \xC2\xB7 {} on a dashboard -- reported to the host (its `wire_picks` queue; "
                  "the one spawn, B5)",
                  velmar::quoted(show->address.channel), velmar::quoted(show->address.topic));
        outbox.push(studio_request::ShowOnDashboard{show->address});
        return;
    }
    wire.model().on_event(std::move(intent));
}

void wiresection_apply_queued(WireSection& wire, StudioOut& outbox) {
    // Each intent is moved out of the taken batch, so none may be read again after its turn.
    for (wire::WireIntent& intent : wire.pane.take_intents()) wiresection_apply(wire, outbox, std::move(intent));
    // Read after the batch, so the slot hears of the closed form once the intents taken with it
    // have been applied.
    if (wire.pane.take_seeded_form_closed()) wire.slot().note_seeded_form_closed();
}

}  // namespace velmar::velmar_client
