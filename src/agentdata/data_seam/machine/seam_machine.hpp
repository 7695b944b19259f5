#pragma once
// The seam service's bookkeeping: queued requests become REST calls, replies are matched to their
// jobs and become outcomes, a schema drop's confirm exchange runs here, and every schema the
// catalogue has shown keeps one data-channel subscription. No I/O: the service's pump owns it
// under one lock, feeds it events, commands and replies, then takes what it queued.
//
//   machine.on_command(SeamCommand{seam::Query{request, job}});
//   for (auto& [number, call] : std::exchange(machine.rest_calls, {})) pool.submit(...);
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "agentdata/data_seam/data_backend.hpp"
#include "agentdata/data_seam/wire/replies.hpp"
#include "net/session/rest.hpp"
#include "net/session/session.hpp"

namespace velmar::data_seam {

namespace seam {
struct Catalog { JobId job = 0; };
struct Describe { std::string schema; JobId job = 0; };
struct Query { StatementRequest request; JobId job = 0; };
struct Explain { StatementRequest request; JobId job = 0; };
struct Execute { ExecuteRequest request; JobId job = 0; };
struct History { std::string schema; std::string table; std::string row_id; JobId job = 0; };
struct DropSchema { std::string schema; JobId job = 0; };
struct Cancel { JobId job = 0; };
}  // namespace seam

using SeamCommand = std::variant<seam::Catalog, seam::Describe, seam::Query, seam::Explain,
                                 seam::Execute, seam::History, seam::DropSchema, seam::Cancel>;

// What an in-flight request asks for, so that its reply can be decoded and applied.
namespace pending {
struct Catalog {};
struct Describe { std::string schema; };
struct Query {};
struct Explain {};
struct Execute {};
struct History {};
struct DropSchema {
    std::string schema;
    bool confirmed = false;  // the request carries the server's confirm token
};
}  // namespace pending
using PendingKind = std::variant<pending::Catalog, pending::Describe, pending::Query, pending::Explain,
                                 pending::Execute, pending::History, pending::DropSchema>;

struct InFlight {
    JobId job = 0;
    PendingKind kind;
};

// One decoded reply; the drop carries both readings because the server may answer either.
namespace reply {
template <class T>
using Or = std::expected<T, agentdata::DataError>;
struct Catalog { Or<agentdata::Catalog> value; };
struct Listing { Or<agentdata::SchemaListing> value; };
struct Page { Or<agentdata::QueryPage> value; };
struct Plan { Or<std::string> value; };
struct Execute { Or<wire::SeamExecuteReply> value; };
struct History { Or<std::vector<agentdata::AuditRow>> value; };
struct Drop {
    Or<wire::SeamExecuteReply> execute;
    Or<wire::SeamDropReply> drop;
};
}  // namespace reply
using SeamReply = std::variant<reply::Catalog, reply::Listing, reply::Page, reply::Plan,
                               reply::Execute, reply::History, reply::Drop>;

// The end of one schema drop: the reply of a drop that happened, or why it did not.
struct DropResult {
    std::string schema;
    JobId job = 0;
    std::variant<wire::SeamDropReply, std::string> result;
};

class SeamMachine {
public:
    void on_session_event(const session::SessionEvent& event);
    void on_command(SeamCommand command);
    void on_reply(std::uint64_t request_number, SeamReply reply);
    // A reply that came without a decoded payload from its finish step.
    void decode_inline(std::uint64_t request_number, const session::RestReply& raw);
    static SeamReply decode_reply(const PendingKind& kind, const session::RestReply& raw);
    std::optional<PendingKind> in_flight_kind(std::uint64_t request_number) const;
    bool idle() const { return in_flight_.empty(); }

    // Queued for the pump, which takes and empties them.
    std::vector<std::pair<std::uint64_t, session::RestRequest>> rest_calls;
    std::vector<std::string> outbound;  // subscribe frames for the session
    std::vector<JobOutcome> outcomes;
    std::vector<std::pair<std::string, std::string>> refused;  // (channel, reason)
    std::vector<DropResult> drop_results;
    std::uint64_t now_ms = 0;  // set by the pump
    std::optional<std::uint8_t> reported;  // last Session state published; the pump reports 0 first

private:
    void dispatch(SeamCommand command);
    void register_call(JobId job, PendingKind kind, session::RestRequest request);
    void report(std::uint8_t state);
    void subscribe();
    void adopt_catalog(const agentdata::Catalog& catalog);
    void on_frame(const session::ServerFrame& frame);
    void on_drop(JobId job, const pending::DropSchema& kind, reply::Drop reply);

    std::vector<SeamCommand> backlog_;  // waits for the session to connect
    std::map<std::uint64_t, InFlight> in_flight_;
    std::set<std::string> known_schemas_;
    std::set<std::string> subscribed_;
    std::uint64_t next_request_ = 0;
    bool connected_ = false;
};

}  // namespace velmar::data_seam
