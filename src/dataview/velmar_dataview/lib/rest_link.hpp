#pragma once
// The glue between a request machine and the REST pool that carries its tool calls: the outbox
// flushed into the pool with each call's finish step, every completed reply handed back to its
// job with a timing line, and calls whose jobs were superseded abandoned in the pool.
//
//   RestLink link;                      // one per machine and pool, frame thread
//   machine.request_data("view-7", spec);
//   link.flush(machine, pool);
//   link.pump(machine, pool);           // once a client pump
#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "dataview/velmar_dataview/machine/machine.hpp"
#include "net/session/rest.hpp"

namespace velmar::velmar_dataview {

// Submits every call of the outbox (with its finish step when the machine gives one); the pairs
// are in outbox order.
std::vector<std::pair<session::RestId, LocalId>> flush_outbox(DataViewMachine& machine, session::RestPool& pool);
// Hands one completed reply to its job: decoded on the worker when its payload is a data reply
// or a values event, otherwise decoded here.
void deliver_reply(DataViewMachine& machine, LocalId local_id, session::RestCompletion completion);
// "200", "200 (binary)" or "failed".
std::string status_text(const session::RestReply& reply);

class RestLink {
public:
    // Flushes the outbox and remembers which job each call belongs to.
    void flush(DataViewMachine& machine, session::RestPool& pool);
    // Abandons superseded calls, then delivers every completed reply that belongs to a job.
    void pump(DataViewMachine& machine, session::RestPool& pool);
    // A call sent with flush_outbox by its owner; replies are then matched by pump.
    void record(session::RestId rest_id, LocalId local_id) { sent_.emplace(rest_id, local_id); }

    std::size_t pending() const { return sent_.size(); }
    std::size_t abandoned() const { return abandoned_; }

private:
    void abandon_superseded(DataViewMachine& machine, session::RestPool& pool);

    std::map<session::RestId, LocalId> sent_;
    std::size_t abandoned_ = 0;
};

}  // namespace velmar::velmar_dataview
