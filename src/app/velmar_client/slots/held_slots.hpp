#pragma once
// The data and wire slots as the App holds them, over the feature models their sections show:
// the SQL workspace behind the data slot and the feeds model with its wire feed behind the wire
// slot. Offline both run on their mocks; each slot is busy until its first answers land.
//
//   app.data = mock_data_slot(clock, app.worker_pool);
//   app.wire = mock_wire_slot(app.worker_pool);
//   if (auto* workspace = slot_workspace(*app.data)) workspace->catalogue();
#include <memory>

#include "app/velmar_client/slots/data_slot.hpp"
#include "app/velmar_client/slots/wire_slot.hpp"

namespace velmar {
class Clock;
}
namespace velmar::sql_workspace {
class SqlWorkspace;
}
namespace velmar::wire {
struct WireModel;
}

namespace velmar::velmar_client {

// The slots' own types, named once for the feature adapters.
struct SqlSlotTypes {
    using Workspace = DataWorkspace;
    using Payload = DataPayload;
    using Preparation = DataPreparation;
    using Prepared = DataPrepared;
    using Kind = PrepKind;
};
struct WireSlotTypes {
    using Model = WireModel;
    using Backend = WireBackend;
    using Entry = WireEntry;
    using Names = NamePairs;
};

std::unique_ptr<DataSlot> mock_data_slot(const Clock& clock, std::shared_ptr<ui_shell::WorkerPool> pool);
std::unique_ptr<WireSlot> mock_wire_slot(std::shared_ptr<ui_shell::WorkerPool> pool);

// The SQL workspace behind a data slot built here; none for a slot over another workspace.
const sql_workspace::SqlWorkspace* slot_workspace(DataSlot& slot);
// The feeds model behind a wire slot built here; none for another model.
const wire::WireModel* slot_feeds(WireSlot& slot);

}  // namespace velmar::velmar_client
