#pragma once
// The hub's kernel record: the event store with the hub's six collections, the commands in
// flight with their outcomes, the outbox for the socket, the job counter and the ready flag.
// Frame thread only.
//
//   machine.ingest({MachineInput{MachineInput::Frame{type, body}}}, now);
//   if (machine.changed("transcript_events")) use(machine.query("transcript_events"));
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "net/event_store/commands.hpp"
#include "net/event_store/event_store.hpp"
#include "net/pipeline/collections.hpp"

namespace velmar::velmar_hub {

struct MachineInput {
    struct Registered {
        std::string user;
        std::string version;
    };
    struct Disconnected {};
    struct Frame {
        std::string type;
        std::string body;
    };
    std::variant<Registered, Disconnected, Frame> value;
};

class HubMachine {
public:
    HubMachine();

    // Registered makes the machine ready and queues the frames that are sent again after every
    // connection; Disconnected makes it not ready; a frame first settles the command it answers,
    // then goes into the store. The store commits once after the list, and commands whose
    // deadline is at or before `now` time out.
    void ingest(std::vector<MachineInput> inputs, std::int64_t now);
    // Numbers the command; sends it when ready, else settles it at once as unavailable.
    std::uint64_t submit(protocol::ServiceCommand command, std::int64_t now);
    void push_outbox(protocol::OutboundFrame frame) { outbox_.push_back(std::move(frame)); }

    bool changed(std::string_view collection) const;
    pipeline::CollectionRows query(std::string_view collection) const;
    std::vector<event_store::CommandOutcome> take_outcomes() { return pending_.take_outcomes(); }
    std::vector<protocol::OutboundFrame> take_outbox() { return std::exchange(outbox_, {}); }
    std::optional<std::int64_t> next_deadline() const { return pending_.next_deadline(); }

    bool ready() const noexcept { return ready_; }
    const event_store::EventStore& store() const noexcept { return store_; }

private:
    event_store::EventStore store_;
    std::vector<pipeline::CollectionSpec> collections_;
    std::vector<std::string_view> changed_;  // collections named by the last commit
    event_store::PendingCommands pending_;
    std::vector<protocol::OutboundFrame> outbox_;
    std::uint64_t jobs_ = 0;
    bool ready_ = false;
};

}  // namespace velmar::velmar_hub
