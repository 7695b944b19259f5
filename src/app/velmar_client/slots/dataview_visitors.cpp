/*
 * Finds data-view tabs among tabs of mixed kinds. One helper unwraps a component and casts it, and
 * its null answer makes both the listing and the keyed search pass the tab over. The search hands
 * the tab it finds to an action, and the short functions at the end have bodies fit for such
 * actions: two copy a value out of the tab, one passes a specification in.
 */
#include "app/velmar_client/slots/dataview_visitors.hpp"

#include "dataview/dataview/spec/view_spec.hpp"
#include "ui/tabpane/component.hpp"

namespace velmar::velmar_client {

DataViewTab* as_dataview_tab(tabpane::Component& component) {
    // A wrapping component hands out the concrete one; a plain one is its own.
    tabpane::Component* concrete = component.as_any();
    return dynamic_cast<DataViewTab*>(concrete ? concrete : &component);
}

void collect_dataview_tabs(std::vector<TabListing>& listed, std::string_view key, tabpane::Component& tab) {
    if (const DataViewTab* view = as_dataview_tab(tab)) listed.push_back(TabListing{std::string(key), view->fed()});
}

void with_dataview_tab(bool& found, std::string_view wanted, std::string_view key, tabpane::Component& tab,
                       const TabAction& action) {
    // The key is compared before the cast, so a matching key on another kind of tab leaves `found`
    // false and the walk goes on.
    if (found || key != wanted) return;
    DataViewTab* view = as_dataview_tab(tab);
    if (!view) return;
    // The flag is set after the action returns: an action that throws leaves `found` as it was.
    action(*view);
    found = true;
}

void take_chart_input(std::optional<chart::ChartInput>& slot, const DataViewTab& tab) { slot = tab.chart_input(); }

void read_fed_flag(bool& flag, const DataViewTab& tab) { flag = tab.fed(); }

void adopt_spec_in_tab(const dataview::DataViewSpec& spec, DataViewTab& tab) { tab.adopt_spec(spec); }

}  // namespace velmar::velmar_client
