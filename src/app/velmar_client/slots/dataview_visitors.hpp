#pragma once
// What the walks over the open dashboards' tabs do at each tab: the view listing collects the
// data-view tabs, and the fetch and apply answers find one tab by its key and act on it. Only
// data-view tabs are acted on; any other kind of tab is passed over.
//
//   std::vector<TabListing> listed;
//   for (auto& [key, tab] : tabs) collect_dataview_tabs(listed, key, *tab);
//   bool found = false;
//   for (auto& [key, tab] : tabs)
//       with_dataview_tab(found, wanted, key, *tab, [&](DataViewTab& view) { read_fed_flag(fed, view); });
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/chart/model.hpp"

namespace velmar::dataview {
struct DataViewSpec;
}
namespace velmar::tabpane {
class Component;
}

namespace velmar::velmar_client {

// The hosted data-view tab as the answers reach it; the tab component implements it.
class DataViewTab {
public:
    virtual ~DataViewTab() = default;
    // Its configuration names a live feed as its source.
    virtual bool fed() const = 0;
    // The current view's chart input; none when the view has no chart.
    virtual std::optional<chart::ChartInput> chart_input() const = 0;
    // Adopts the specification and starts a build.
    virtual void adopt_spec(dataview::DataViewSpec spec) = 0;
};

// The data-view tab behind a tab component, or null for every other kind of tab.
DataViewTab* as_dataview_tab(tabpane::Component& component);

struct TabListing {
    std::string key;
    bool fed = false;
    friend bool operator==(const TabListing&, const TabListing&) = default;
};

void collect_dataview_tabs(std::vector<TabListing>& listed, std::string_view key, tabpane::Component& tab);

using TabAction = std::function<void(DataViewTab&)>;
// Acts on the first data-view tab whose key equals `wanted` byte for byte, then sets `found`;
// once it is set, later tabs are passed over.
void with_dataview_tab(bool& found, std::string_view wanted, std::string_view key, tabpane::Component& tab,
                       const TabAction& action);

// The actions of the fetch and apply answers.
void take_chart_input(std::optional<chart::ChartInput>& slot, const DataViewTab& tab);
void read_fed_flag(bool& flag, const DataViewTab& tab);
void adopt_spec_in_tab(const dataview::DataViewSpec& spec, DataViewTab& tab);

}  // namespace velmar::velmar_client
