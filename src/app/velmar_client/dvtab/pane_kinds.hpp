#pragma once
// The data-view pane kinds of the tab strips and the walks that act on hosted data-view tabs.
// A saved dashboard's tabs are rebuilt through the registry by type id; the "+" button makes a
// fresh data-view tab; the walks are handed to TabPane::visit_components and touch data-view
// tabs only, leaving every other kind alone.
//
//   register_pane_kinds(kinds, services, hub_factory);
//   services_.new_tab = new_dataview_tab(services, nonce_now());
//   std::optional<std::string> taken;
//   pane.visit_components(apply_config_visitor(config, taken));  // taken: the tab that took it
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/velmar_client/dvtab/dv_tab.hpp"
#include "app/velmar_client/app/feed_catalogue.hpp"
#include "ui/tabpane/pane/tab_pane.hpp"
#include "ui/tabpane/registry.hpp"

namespace velmar::velmar_client {

struct DataViewKindServices {
    DvTabServices tab;
    std::shared_ptr<ui_shell::WorkerPool> pool;  // none: the tabs build inline
};

// The tabs' feed names read from the App's feed catalogue at every frame; none without one.
std::function<FeedNames(const dataview::FeedAddress&)> catalogue_feed_names(std::shared_ptr<const FeedCatalogue> catalogue);

// Opens a tab of `type_id` ("dataview.v1" or "table.v1") and, with a pool, gives it the pool.
tabpane::ComponentFactory dataview_kind_factory_for(std::string type_id, DataViewKindServices services);
// "dataview.v1", the hub (when a factory is given) and "table.v1", in that order.
void register_pane_kinds(tabpane::ComponentRegistry& kinds, const DataViewKindServices& services,
                         tabpane::ComponentFactory hub_factory);

// Tabs "P1", "P2", ... with instance ids "t-<nonce in hex>-<n>"; numbers are never reused.
tabpane::NewTabFactory new_dataview_tab(DataViewKindServices services, std::uint64_t nonce);
// The current time in ms since 1970, 0 before it: what tells this run's new tabs from earlier runs'.
std::uint64_t new_tab_nonce();

// The data-view tab behind a component, or null for any other kind.
DvTab* as_dv_tab(tabpane::Component& component);

// Given a tab's instance id, or its title where the walk says so (`visit_titled_components`).
using TabVisitor = std::function<void(std::string_view key, tabpane::Component& component)>;
// Applies the configuration to the first data-view tab met and names it in `taken`; later tabs are
// left alone. `taken` stays empty when the walk meets no data-view tab.
TabVisitor apply_config_visitor(dataview_pane::DvtabConfig config, std::optional<std::string>& taken);
// Points the data-view tab whose instance id is `wanted` (byte for byte) at the feed, shown as the
// feed presents itself; `done` says it was found.
TabVisitor repoint_tab_visitor(std::string wanted, dataview::FeedAddress address, bool& done);
// On: every data-view tab builds on `pool` (inline when none); off: every one goes inline.
TabVisitor pool_switch_visitor(bool on, std::shared_ptr<ui_shell::WorkerPool> pool);

}  // namespace velmar::velmar_client
