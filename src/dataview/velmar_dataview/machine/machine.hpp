#pragma once
// The client's state machine for the data service. Every data evaluation, catalogue lookup and
// distinct-value question becomes a job and one tool call; the machine keeps the job until its
// reply is handed back and turns the reply into an event or a data reply. It does no I/O: the
// arm that owns it drives it over a REST pool (see rest_link.hpp). Frame thread only.
//
//   auto machine = DataViewMachine::new_default();  // Brix tools
//   machine.transport_ready();
//   RequestId asked = machine.request_data("view-7", spec);
//   link.flush(machine, pool);                     // the tool calls go out
//   link.pump(machine, pool);                      // later: replies come back, decoded on workers
//   for (DataReply& reply : machine.take_replies()) ...
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "dataview/velmar_dataview/arm/data_service.hpp"
#include "dataview/velmar_dataview/machine/capture_sink.hpp"
#include "dataview/velmar_dataview/wire/tool_call.hpp"
#include "net/session/rest.hpp"

namespace velmar::velmar_dataview {

// The number of one job and its tool call; the driver hands it back with the reply.
using LocalId = std::uint64_t;

// One tool call and what its answer is for. The ids a job answers for are its waiters (Types,
// Fields: joined lookups) or its one id.
struct Job {
    struct Types {
        std::vector<RequestId> waiters;  // none: the warm-up
    };
    struct Fields {
        std::vector<RequestId> waiters;
        std::string data_type;
    };
    struct Properties {
        std::string data_type;
        RequestId id;
    };
    struct Roles {
        std::string data_type;
        RequestId id;
    };
    struct DefaultSpecs {
        std::string data_type;
        std::string role;
        RequestId id;
    };
    struct Values {
        std::string field;
        RequestId id;
        SharedKey capture_key;
    };
    struct Data {
        std::string key;
        RequestId id;
        SharedKey capture_key;
    };
    std::variant<Types, Fields, Properties, Roles, DefaultSpecs, Values, Data> form;
};

struct OutboxEntry {
    LocalId local_id = 0;
    session::RestRequest request;
};

struct CancelCount {
    std::size_t queued = 0;
    std::size_t in_flight = 0;
    friend bool operator==(const CancelCount&, const CancelCount&) = default;
};

class DataViewMachine {
public:
    explicit DataViewMachine(ToolFamily family) : family_(family) {}
    // The machine the client runs: Brix tools.
    static DataViewMachine new_default() { return DataViewMachine(ToolFamily::kBrix); }

    ToolFamily family() const { return family_; }
    // Data and values requests made while a sink is set carry capture keys.
    void set_capture(SharedCapture capture) { capture_ = std::move(capture); }
    const SharedCapture& capture() const { return capture_; }

    // Evaluates the specification for the view named by `key`; an older request under the key is
    // cancelled first.
    RequestId request_data(std::string_view key, const DataViewSpec& spec);
    RequestId request_available_types();
    RequestId request_available_fields(std::string_view data_type);
    RequestId request_available_properties(std::string_view data_type);
    RequestId request_available_roles(std::string_view data_type);
    RequestId request_default_specs(std::string_view data_type, std::string_view role);
    RequestId request_distinct_values(const DataSpec& data_spec, std::string_view field);
    // Drops the data requests made under the key: queued ones, and ones in flight, whose replies
    // are then dropped on arrival. Calls the driver already sent are listed for take_superseded.
    CancelCount cancel(std::string_view key);

    void transport_ready();
    void on_session_ready(bool became_ready, bool is_ready);
    bool start_warm_up();  // true when the warm-up call was submitted

    // Driver side.
    std::vector<OutboxEntry> take_outbox() { return std::exchange(outbox_, {}); }
    // The finish step that decodes a Data or Values reply on the REST worker; none for others.
    std::optional<session::FinishStep> decode_plan(LocalId local_id) const;
    // Sent calls whose jobs a cancel dropped: the driver abandons them so they hold no worker.
    std::vector<LocalId> take_superseded() { return std::exchange(superseded_, {}); }
    void on_reply(LocalId local_id, session::RestReply reply);
    void on_decoded_reply(LocalId local_id, DataReply reply);
    void on_decoded_values(LocalId local_id, DataViewEvent event);

    // Owner side.
    std::vector<DataViewEvent> take_events() { return std::exchange(events_, {}); }
    std::vector<DataReply> take_replies() { return std::exchange(replies_, {}); }

    std::size_t jobs_queued() const { return queue_.size(); }

private:
    struct QueuedJob {
        Job job;
        LocalId local_id = 0;
        session::RestRequest request;
    };

    RequestId take_request_id() { return RequestId{next_request_id_++}; }
    void submit(Job job, session::RestRequest request);
    session::RestRequest call(ToolKind kind, json::Object parameters, session::RestPriority priority) const;
    Job* find_lookup(bool types, std::string_view data_type);  // a Types or Fields job under way
    SharedKey capture_key(const DataViewSpec& spec) const;
    // Removes the job of a reply; none (logged) when a cancel dropped it.
    std::optional<Job> take_job(LocalId local_id, std::string_view what);
    void fail(Job& job, const std::string& message);
    void capture_text(const Job& job, std::string_view text) const;
    void decode_text(Job& job, std::string text);
    void decode_catalogue(Job& job, std::string_view text);

    ToolFamily family_;
    SharedCapture capture_;
    std::deque<QueuedJob> queue_;
    std::vector<OutboxEntry> outbox_;
    std::vector<DataViewEvent> events_;
    std::vector<DataReply> replies_;
    std::vector<LocalId> superseded_;
    std::optional<std::vector<DataTypeDto>> types_cache_;
    std::unordered_map<LocalId, Job> jobs_;
    std::unordered_map<std::string, RequestId> keys_;
    std::unordered_map<std::string, std::vector<FieldSpec>> fields_cache_;
    LocalId next_local_id_ = 1;
    std::uint64_t next_request_id_ = 1;
    bool transport_ready_ = false;
    bool warm_up_started_ = false;
};

}  // namespace velmar::velmar_dataview
