#pragma once
// One pane of a restored dashboard on the ring: the first data-view tab of the stored panel, its
// specification answered by the offline data service at once, shown by a data-view pane (table,
// chart or both) under a one-line title strip. Once its dashboard lies flat the pane takes the
// pointer, the wheel and keys, and its Configure opens the configure sheet over it; a submitted
// or refreshed view is answered again. Frame thread only.
//
//   auto pane = make_data_view_dock(node, config, service, fonts);  // a docking::DockPanel
#include <memory>
#include <string>
#include <vector>

#include "dashboard/dashboard_persist/doc.hpp"
#include "ui/docking/panel.hpp"

namespace velmar::velmar_dataview {
class MockService;
}
namespace velmar::dataview_pane {
class DataViewPane;
}

namespace velmar::velmar_client {

// The pane of one stored panel node; a tab that is not a data view, or whose configuration holds
// no specification, shows its title over an empty body.
std::unique_ptr<docking::DockPanel> make_data_view_dock(const dashboard_persist::Panel& node,
                                                        const dashboard_persist::JsonMap& config,
                                                        const velmar_dataview::MockService& service,
                                                        docking::FontSystem& fonts);

class PaneSheet;
// The pane and the sheet of a data-view dock; null for any other panel and for a dock without a view.
const dataview_pane::DataViewPane* dock_pane(docking::DockPanel& panel);
const PaneSheet* dock_sheet(docking::DockPanel& panel);

// What the root viewer forwards to the docked dashboard's data views, which the dock itself does
// not carry: a secondary press (the pane's actions menu) and keys and typed text. Each answers
// false for a panel that is no data-view dock.
bool dock_secondary_press(docking::DockPanel& panel, float x, float y, docking::FontSystem& fonts);
bool dock_key(docking::DockPanel& panel, const docking::KeyEvent& event, docking::FontSystem& fonts);
// Whether the point lies on the dock's pane.
bool dock_contains(docking::DockPanel& panel, float x, float y);

}  // namespace velmar::velmar_client
