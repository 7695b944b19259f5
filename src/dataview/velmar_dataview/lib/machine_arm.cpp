/*
 * Runs one pump, flushing last so that calls queued while replies are delivered or readiness is
 * reported leave at once.
 */
#include "dataview/velmar_dataview/lib/machine_arm.hpp"

namespace velmar::velmar_dataview {

void MachineArm::pump() {
    link_.pump(machine_, pool_);
    machine_.on_session_ready(false, session_ready_ && session_ready_());
    link_.flush(machine_, pool_);
}

}  // namespace velmar::velmar_dataview
