/*
 * Supplies the factories that open data-view tabs and the visitors that change tabs already open.
 * The factories share one path: open the tab with the captured services, then attach the worker
 * pool if there is one. The visitors find their target through `as_dv_tab` and skip a component
 * for which it gives null. Two of them report back through a reference to the caller's variable,
 * which must outlive the visitor.
 */
#include "app/velmar_client/dvtab/pane_kinds.hpp"

#include <fmt/format.h>

#include <chrono>

namespace velmar::velmar_client {

std::function<FeedNames(const dataview::FeedAddress&)> catalogue_feed_names(std::shared_ptr<const FeedCatalogue> catalogue) {
    // Without a catalogue the returned function is itself empty, so callers must test it before
    // calling.
    if (!catalogue) return {};
    // The closure shares ownership of the catalogue and looks the address up on each call, keeping
    // no names of its own.
    return [catalogue = std::move(catalogue)](const dataview::FeedAddress& address) {
        FeedCatalogue::Names names = catalogue->lookup(address);
        return FeedNames{std::move(names.label), std::move(names.description)};
    };
}

tabpane::ComponentFactory dataview_kind_factory_for(std::string type_id, DataViewKindServices services) {
    return [type_id = std::move(type_id), services = std::move(services)](
               ui_paint::FontSystem& fonts, const tabpane::TabStyle&, std::string_view instance_id,
               tabpane::SavedHalf config) -> std::unique_ptr<tabpane::Component> {
        // A missing saved configuration stays nullopt, which keeps it distinct from one saved as
        // empty text.
        std::optional<std::string> text;
        if (config) text = *config;
        std::unique_ptr<DvTab> tab =
            DvTab::open(std::string(instance_id), type_id, std::move(text), services.tab, fonts);
        if (services.pool) tab->attach_pool(services.pool);
        return tab;
    };
}

void register_pane_kinds(tabpane::ComponentRegistry& kinds, const DataViewKindServices& services,
                         tabpane::ComponentFactory hub_factory) {
    // A data-view tab is worth keeping once its configuration names a source: the "+" button's
    // fresh tab, which shows nothing yet, is not.
    kinds.register_kind(std::string(DvTab::kDataViewType), "Data view",
                        dataview_kind_factory_for(std::string(DvTab::kDataViewType), services), tabpane::accept_any_config,
                        dataview_pane::holds_config);
    // With an empty factory "hub.v1" is not registered here at all.
    if (hub_factory) kinds.register_kind("hub.v1", "Hub", std::move(hub_factory));
    kinds.register_kind(std::string(DvTab::kTableType), "Table (as data view)",
                        dataview_kind_factory_for(std::string(DvTab::kTableType), services), tabpane::accept_any_config,
                        dataview_pane::holds_config);
}

tabpane::NewTabFactory new_dataview_tab(DataViewKindServices services, std::uint64_t nonce) {
    // The count lives inside the closure, hence `mutable`. A copy of the closure carries its own
    // count, so two copies with one nonce would repeat ids.
    return [services = std::move(services), nonce, made = std::uint64_t{0}](ui_paint::FontSystem& fonts,
                                                                            const tabpane::TabStyle&) mutable {
        ++made;
        // The count is raised first, so numbering starts at 1: nonce 255 gives "t-ff-1" with title
        // "P1", then "t-ff-2" with "P2".
        std::unique_ptr<DvTab> tab = DvTab::open(fmt::format("t-{:x}-{}", nonce, made),
                                                 std::string(DvTab::kDataViewType), std::nullopt, services.tab, fonts);
        if (services.pool) tab->attach_pool(services.pool);
        return tabpane::Tab{fmt::format("P{}", made), std::move(tab)};
    };
}

std::uint64_t new_tab_nonce() {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
    // A negative count cast to unsigned would wrap to a huge value, so a clock set before the
    // epoch gives 0.
    return ms > 0 ? static_cast<std::uint64_t>(ms) : 0;
}

DvTab* as_dv_tab(tabpane::Component& component) {
    // A wrapping component hands out the concrete one; a plain one is its own.
    tabpane::Component* concrete = component.as_any();
    // When `as_any` returns null the component itself is cast; the cast gives null for anything
    // that isn't a DvTab.
    return dynamic_cast<DvTab*>(concrete ? concrete : &component);
}

TabVisitor apply_config_visitor(dataview_pane::DvtabConfig config, std::optional<std::string>& taken) {
    return [config = std::move(config), &taken](std::string_view instance_id, tabpane::Component& component) {
        // `taken` is also the stop flag: if it already holds a value when the walk starts, no tab
        // is changed.
        if (taken) return;
        DvTab* tab = as_dv_tab(component);
        if (!tab) return;
        tab->apply_config(config);
        taken = std::string(instance_id);
    };
}

TabVisitor repoint_tab_visitor(std::string wanted, dataview::FeedAddress address, bool& done) {
    return [wanted = std::move(wanted), address = std::move(address), &done](std::string_view instance_id,
                                                                             tabpane::Component& component) {
        if (instance_id != wanted) return;
        DvTab* tab = as_dv_tab(component);
        if (!tab) return;
        tab->set_source(dataview_pane::FeedSource{address, {}});
        // Set only on success and never cleared, so the caller must start it as false.
        done = true;
    };
}

TabVisitor pool_switch_visitor(bool on, std::shared_ptr<ui_shell::WorkerPool> pool) {
    // The visitor keeps its own share of the pool for as long as it exists, even when `on` is
    // false and the pool goes unused.
    return [on, pool = std::move(pool)](std::string_view, tabpane::Component& component) {
        DvTab* tab = as_dv_tab(component);
        if (!tab) return;
        if (on)
            tab->attach_pool(pool);
        else
            tab->detach_pool();
    };
}

}  // namespace velmar::velmar_client
