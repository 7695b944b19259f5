#pragma once
// The data and wire slots as the App holds them, over the feature models their sections show:
// the SQL workspace behind the data slot and the feeds model with its wire feed behind the wire
// slot. Offline both run on their mocks; each slot is busy until its first answers land.
//
//   app.data = data_slot_over_mock(clock, app.worker_pool);
//   app.wire = mock_wire_slot(app.worker_pool);
//   if (auto* workspace = slot_workspace(*app.data)) workspace->catalogue();
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "agentdata/sql_pane/actions.hpp"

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
namespace velmar::wire_pane {
class WirePane;
}
namespace velmar::velmar_wire {
class WireMock;
}
namespace velmar::principals {
class Directory;
}
namespace velmar::platform {
class FontSystem;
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

std::unique_ptr<DataSlot> data_slot_over_mock(const Clock& clock, std::shared_ptr<ui_shell::WorkerPool> pool);
std::unique_ptr<WireSlot> mock_wire_slot(std::shared_ptr<ui_shell::WorkerPool> pool);

// The SQL workspace behind a data slot built here; none for a slot over another workspace.
const sql_workspace::SqlWorkspace* slot_workspace(DataSlot& slot);
// The feeds model behind a wire slot built here; none for another model.
const wire::WireModel* slot_feeds(WireSlot& slot);
// The same two to change, for the Studio's sections, which act on them between pumps.
sql_workspace::SqlWorkspace* edit_workspace(DataSlot& slot);
wire::WireModel* edit_feeds(WireSlot& slot);
// The offline feed behind a mock wire slot built here; none live or for another backend.
velmar_wire::WireMock* slot_offline_feed(WireSlot& slot);

// The Wire section's paint-time step: selects the key the last landing handed over, brings the
// pane up to date from the slot's feeds model and answers the model's change counter (0 for a
// slot over another model).
// `directory_gen` moves with the directory's people (the owners are looked up again).
std::uint64_t show_wire(WireSlot& slot, wire_pane::WirePane& pane, const principals::Directory* directory,
                        std::uint64_t directory_gen, platform::FontSystem& fonts);

}  // namespace velmar::velmar_client
