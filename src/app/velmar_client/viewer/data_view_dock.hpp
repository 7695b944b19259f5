#pragma once
// One pane of a restored dashboard on the ring: the first data-view tab of the stored panel, its
// specification answered by the offline data service at once, shown by a data-view pane (table,
// chart or both) under a one-line title strip. Frame thread only.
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

namespace velmar::velmar_client {

// The pane of one stored panel node; a tab that is not a data view, or whose configuration holds
// no specification, shows its title over an empty body.
std::unique_ptr<docking::DockPanel> make_data_view_dock(const dashboard_persist::Panel& node,
                                                        const dashboard_persist::JsonMap& config,
                                                        const velmar_dataview::MockService& service,
                                                        docking::FontSystem& fonts);

}  // namespace velmar::velmar_client
