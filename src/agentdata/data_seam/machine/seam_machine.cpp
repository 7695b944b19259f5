/*
 * Turns workspace commands into numbered REST requests and their replies into job outcomes, and
 * keeps change subscriptions in step with the known schemas. A command passes through on_command,
 * dispatch and register_call, which files an in_flight_ entry and queues the request under the
 * same number; the reply finds its job by that number in on_reply. Work is handed over by filling
 * queues: outbound for socket messages, rest_calls for requests, outcomes and drop_results for
 * answers. Commands wait in backlog_ until a session is authenticated. A schema drop takes a
 * second request when the server asks for confirmation.
 */
#include "agentdata/data_seam/machine/seam_machine.hpp"

#include <algorithm>
#include <cassert>

#include "agentdata/data_seam/wire/definition.hpp"
#include "agentdata/data_seam/wire/frames.hpp"
#include "agentdata/data_seam/wire/tool_calls.hpp"
#include "base/log.hpp"
#include "base/overloaded.hpp"
#include "net/protocol/commands/socket_commands.hpp"
#include "net/session/text.hpp"

namespace velmar::data_seam {
namespace {

constexpr std::string_view kSeamMachineLog = "velmar_seam::machine";

JobId job_of(const SeamCommand& command) {
    return std::visit([](const auto& record) { return record.job; }, command);
}

// The address with its query part and fragment cut: export links may be signed there.
std::string_view without_query(std::string_view address) {
    // A missing mark gives npos, the largest value, so the minimum is the earlier mark present, or
    // the whole address when there is none: a?b#c becomes a.
    return address.substr(0, std::min(address.find('?'), address.find('#')));
}

void log_dropped_reply(std::uint64_t request_number) {
    log::info(kSeamMachineLog, "[velmar-seam] reply #{} for a cancelled or unknown job; dropped", request_number);
}

template <class T>
reply::Or<T> failed(const agentdata::DataError& error) {
    return std::unexpected(error);
}

}  // namespace

// Queues a Session outcome on a change of state, so repeated events of one kind stay silent. The
// callers send 1 for authenticated, 2 for disconnected and 0 for reconnecting.
void SeamMachine::report(std::uint8_t state) {
    if (reported == state) return;
    reported = state;
    outcomes.push_back(agentdata::outcome::Session{state});
}

void SeamMachine::on_session_event(const session::SessionEvent& event) {
    std::visit(Overloaded{
                   [this](const session::SessionAuthenticated&) {
                       // Order matters here: subscribe() returns at once unless connected_ is set,
                       // and it skips schemas in subscribed_, so the old set has to be emptied for
                       // a new session to ask for its channels again.
                       connected_ = true;
                       report(1);
                       subscribed_.clear();
                       subscribe();
                       // The backlog is moved out before the loop, leaving it empty, and is
                       // dispatched in arrival order.
                       for (SeamCommand& command : std::exchange(backlog_, {})) dispatch(std::move(command));
                   },
                   [this](const session::SessionDisconnected&) {
                       // in_flight_ is left alone, so a reply that arrives after the session is
                       // lost can still be matched by its number.
                       connected_ = false;
                       report(2);
                   },
                   [this](const session::SessionReconnecting&) {
                       connected_ = false;
                       report(0);
                   },
                   [this](const session::SessionFrame& frame) { on_frame(frame.frame); },
               },
               event.value);
}

// Tries a decoded change first, then a data event that did not decode, then a subscribe answer.
// The second test relies on the first having returned for changes that decoded. Other frames are
// ignored.
void SeamMachine::on_frame(const session::ServerFrame& frame) {
    if (auto change = wire::read_data_changed(frame)) {
        if (change->dropped) {
            // Forgetting the name in both sets stops later subscribe() calls from asking for its
            // channel, and lets a schema that returns under this name be subscribed anew.
            known_schemas_.erase(change->schema);
            subscribed_.erase(change->schema);
            outcomes.push_back(agentdata::outcome::SchemaGone{change->schema});
        } else {
            outcomes.push_back(agentdata::outcome::Changed{change->schema, change->table});
        }
        return;
    }
    if (wire::is_data_event(frame)) {
        log::warn(kSeamMachineLog, "[velmar-seam] an event on a data channel decoded to nothing; ignored: {}",
                  session::first_chars(frame.text, 200));
        return;
    }
    if (auto answer = wire::read_subscribe_answer(frame)) {
        if (!answer->refusal) {
            log::info(kSeamMachineLog, "[velmar-seam] subscribed to {}", answer->channel);
            return;
        }
        log::warn(kSeamMachineLog,
                  "[velmar-seam] the server REFUSED the subscribe to {}: {} -- no Changed will arrive on it "
                  "this session",
                  answer->channel, *answer->refusal);
        // The schema stays in subscribed_, and while it is there subscribe() does not ask again.
        refused.emplace_back(answer->channel, *answer->refusal);
    }
}

void SeamMachine::subscribe() {
    if (!connected_) return;
    // std::set iterates in byte order of the names, the order the channels are asked in.
    for (const std::string& schema : known_schemas_) {
        if (subscribed_.contains(schema)) continue;
        const std::string channel = fmt::format("{}{}", wire::kDataChannelPrefix, schema);
        const protocol::ServiceCommand command =
            protocol::subscribe_channel(channel, static_cast<std::int64_t>(now_ms));
        log::info(kSeamMachineLog, "[velmar-seam] subscribing {} (DM3)", channel);
        outbound.push_back(command.body);
        // Marked when the request is queued, not when it is answered, so a catalog arriving in
        // between does not ask twice.
        subscribed_.insert(schema);
    }
}

void SeamMachine::on_command(SeamCommand command) {
    // A cancel acts at once, connected or not, and queues no outcome of its own. It clears the job
    // from waiting commands, finished results, in-flight entries and requests not yet taken. A
    // request already taken is not recalled; its reply finds no entry and is dropped.
    if (const auto* cancel = std::get_if<seam::Cancel>(&command)) {
        const JobId job = cancel->job;
        std::erase_if(backlog_, [job](const SeamCommand& waiting) { return job_of(waiting) == job; });
        outcomes = wire::split_outcomes_by_job(std::move(outcomes), job).second;
        std::erase_if(drop_results, [job](const DropResult& result) { return result.job == job; });
        std::erase_if(in_flight_, [job](const auto& entry) { return entry.second.job == job; });
        // Has to follow the in_flight_ erase, since a queued request is recognised as cancelled by
        // its missing entry.
        std::erase_if(rest_calls, [this](const auto& call) { return !in_flight_.contains(call.first); });
        return;
    }
    if (connected_) {
        dispatch(std::move(command));
    } else {
        backlog_.push_back(std::move(command));
    }
}

// The pending kind filed with a request decides later how its reply is read. Describe and
// DropSchema carry the schema name as well, because reading their replies needs it.
void SeamMachine::dispatch(SeamCommand command) {
    std::visit(Overloaded{
                   [this](seam::Catalog& c) { register_call(c.job, pending::Catalog{}, wire::catalog_request()); },
                   [this](seam::Describe& c) {
                       register_call(c.job, pending::Describe{c.schema}, wire::describe_request(c.schema));
                   },
                   [this](seam::Query& c) { register_call(c.job, pending::Query{}, wire::query_request(c.request)); },
                   [this](seam::Explain& c) {
                       register_call(c.job, pending::Explain{}, wire::explain_request(c.request));
                   },
                   [this](seam::Execute& c) {
                       register_call(c.job, pending::Execute{}, wire::execute_request(c.request));
                   },
                   [this](seam::History& c) {
                       register_call(c.job, pending::History{}, wire::history_request(c.schema, c.table, c.row_id));
                   },
                   [this](seam::DropSchema& c) {
                       // The first attempt goes out unconfirmed and without a token; on_drop sends
                       // the second.
                       register_call(c.job, pending::DropSchema{c.schema, false},
                                     wire::drop_schema_request(c.schema, std::nullopt));
                   },
                   [](seam::Cancel&) { assert(false && "cancels are handled before dispatch"); },
               },
               command);
}

// Numbers are per request, not per job: a confirmed drop runs under its job's id with a second
// number.
void SeamMachine::register_call(JobId job, PendingKind kind, session::RestRequest request) {
    const std::uint64_t number = next_request_++;
    in_flight_.insert_or_assign(number, InFlight{job, std::move(kind)});
    rest_calls.emplace_back(number, std::move(request));
}

std::optional<PendingKind> SeamMachine::in_flight_kind(std::uint64_t request_number) const {
    const auto found = in_flight_.find(request_number);
    if (found == in_flight_.end()) return std::nullopt;
    return found->second.kind;
}

// Makes the known names equal to the catalog's. With known and subscribed both {a, b} and a
// catalog of {b, c}, a leaves both sets, c becomes known, and subscribe() asks for c alone.
// Offline, subscribe() does nothing and the next authentication asks instead.
void SeamMachine::adopt_catalog(const agentdata::Catalog& catalog) {
    std::set<std::string> names;
    for (const agentdata::CatalogSchema& schema : catalog.schemas) names.insert(schema.name);
    std::erase_if(known_schemas_, [&names](const std::string& name) { return !names.contains(name); });
    std::erase_if(subscribed_, [&names](const std::string& name) { return !names.contains(name); });
    known_schemas_.insert(names.begin(), names.end());
    subscribe();
}

void SeamMachine::on_reply(std::uint64_t request_number, SeamReply decoded) {
    const auto found = in_flight_.find(request_number);
    if (found == in_flight_.end()) {
        log_dropped_reply(request_number);
        return;
    }
    // The entry is taken out before the reply is handled, so a second reply with this number is
    // dropped, and a drop that submits again files a fresh entry.
    InFlight entry = std::move(found->second);
    in_flight_.erase(found);
    const JobId job = entry.job;
    using namespace agentdata::outcome;
    auto queue = [this, job]<class Value>(reply::Or<Value>& value, auto make) {
        if (value) {
            outcomes.push_back(make(std::move(*value)));
        } else {
            outcomes.push_back(Failed{std::move(value.error()), job});
        }
    };
    std::visit(Overloaded{
                   [&](reply::Catalog& r) {
                       // Has to come before queue, which moves the catalog out.
                       if (r.value) adopt_catalog(*r.value);
                       queue(r.value, [job](agentdata::Catalog c) { return Catalog{std::move(c), job}; });
                   },
                   [&](reply::Listing& r) {
                       queue(r.value, [job](agentdata::SchemaListing l) { return Listing{std::move(l), job}; });
                   },
                   [&](reply::Page& r) {
                       queue(r.value, [job](agentdata::QueryPage p) { return Page{std::move(p), job}; });
                   },
                   [&](reply::Plan& r) { queue(r.value, [job](std::string p) { return Plan{std::move(p), job}; }); },
                   [&](reply::Execute& r) {
                       queue(r.value, [job](wire::SeamExecuteReply e) -> JobOutcome {
                           if (auto* ask = std::get_if<wire::SeamExecuteReply::NeedsConfirm>(&e.value)) {
                               return NeedsConfirm{std::move(ask->token), ask->estimate, job};
                           }
                           auto& done = std::get<wire::SeamExecuteReply::Executed>(e.value);
                           return Executed{done.affected, std::move(done.audit_batch), job};
                       });
                   },
                   [&](reply::History& r) {
                       queue(r.value, [job](std::vector<agentdata::AuditRow> h) { return History{std::move(h), job}; });
                   },
                   [&](reply::Drop& r) {
                       const auto* kind = std::get_if<pending::DropSchema>(&entry.kind);
                       assert(kind && "a Drop reply lands on a Drop job");
                       if (kind) on_drop(job, *kind, std::move(r));
                   },
               },
               decoded);
}

// The same reply has been read as an execute answer and as a drop answer. Unconfirmed, a request
// to confirm is answered with its token under the same job; otherwise the drop succeeded or was
// refused. Confirmed, a second request to confirm ends the job as not dropped, so the exchange
// cannot loop. Results go to drop_results rather than outcomes.
void SeamMachine::on_drop(JobId job, const pending::DropSchema& kind, reply::Drop decoded) {
    const auto* ask = decoded.execute ? std::get_if<wire::SeamExecuteReply::NeedsConfirm>(&decoded.execute->value)
                                      : nullptr;
    auto refuse = [&] {
        // refuse runs only when drop holds an error, so reading that error is valid once execute
        // has parsed; an execute error takes precedence.
        const std::string message = !decoded.execute ? decoded.execute.error().message : decoded.drop.error().message;
        log::warn(kSeamMachineLog, "[velmar-seam] seamDropSchema {} refused: {}", kind.schema, message);
        drop_results.push_back(DropResult{kind.schema, job, message});
    };
    auto happened = [&] {
        const wire::SeamDropReply& done = *decoded.drop;
        log::warn(kSeamMachineLog, "[velmar-seam] seamDropSchema {}: dropped; export {} ({} audit rows)", done.schema,
                  without_query(done.file_url), done.audit_rows);
        drop_results.push_back(DropResult{kind.schema, job, done});
    };
    if (!kind.confirmed) {
        if (ask) {
            log::info(kSeamMachineLog,
                      "[velmar-seam] seamDropSchema {}: the server asks to confirm (estimate {}); the section's "
                      "confirm stands -- re-submitting with the token",
                      kind.schema, ask->estimate);
            register_call(job, pending::DropSchema{kind.schema, true},
                          wire::drop_schema_request(kind.schema, ask->token));
        } else if (!decoded.drop) {
            refuse();
        } else {
            happened();
        }
        return;
    }
    if (decoded.drop) {
        happened();
    } else if (ask) {
        log::warn(kSeamMachineLog, "[velmar-seam] seamDropSchema {}: the server asked to confirm AGAIN -- the token expired; "
                           "not dropped",
                  kind.schema);
        drop_results.push_back(DropResult{
            kind.schema, job,
            std::string("the server asked to confirm again (the confirm token expired) -- nothing was dropped; "
                        "drop the schema again")});
    } else {
        refuse();
    }
}

// For a reply still raw when it reaches the machine. The kind is read from the entry, which stays
// in place until on_reply looks it up again and erases it.
void SeamMachine::decode_inline(std::uint64_t request_number, const session::RestReply& raw) {
    const auto found = in_flight_.find(request_number);
    if (found == in_flight_.end()) {
        log_dropped_reply(request_number);
        return;
    }
    on_reply(request_number, decode_reply(found->second.kind, raw));
}

// Static and free of machine state, so it works the same from a finish step as from decode_inline.
// The kind, not the reply's content, selects the reader.
SeamReply SeamMachine::decode_reply(const PendingKind& kind, const session::RestReply& raw) {
    auto text = wire::open_reply(raw);
    // Other kinds keep the error that open_reply gave.
    if (raw.failed() && (std::holds_alternative<pending::Execute>(kind) || std::holds_alternative<pending::DropSchema>(kind))) {
        // The statement went out and its answer was lost: the server may have changed the data,
        // and no request tells whether it did, so it is not called failed.
        log::warn(kSeamMachineLog, "[velmar-seam] a statement's reply was lost ({}) -- not confirmed", raw.failed()->text);
        text = std::unexpected(agentdata::DataError{
            "Running the statement is not confirmed: no reply from the server, and whether it changed the data cannot "
            "be asked; the history shows what ran",
            agentdata::DataErrorKind::kUnavailable});
    }
    return std::visit(
        Overloaded{
            [&](const pending::Catalog&) -> SeamReply {
                return reply::Catalog{text ? wire::read_catalog(*text) : failed<agentdata::Catalog>(text.error())};
            },
            [&](const pending::Describe& describe) -> SeamReply {
                return reply::Listing{text ? wire::read_definition(describe.schema, *text)
                                           : failed<agentdata::SchemaListing>(text.error())};
            },
            [&](const pending::Query&) -> SeamReply {
                return reply::Page{text ? wire::read_query(*text) : failed<agentdata::QueryPage>(text.error())};
            },
            [&](const pending::Explain&) -> SeamReply {
                return reply::Plan{text ? wire::read_explain(*text) : failed<std::string>(text.error())};
            },
            [&](const pending::Execute&) -> SeamReply {
                return reply::Execute{text ? wire::read_execute(*text) : failed<wire::SeamExecuteReply>(text.error())};
            },
            [&](const pending::History&) -> SeamReply {
                return reply::History{text ? wire::read_history(*text)
                                           : failed<std::vector<agentdata::AuditRow>>(text.error())};
            },
            [&](const pending::DropSchema& drop) -> SeamReply {
                // The error goes into both halves, as on_drop looks at either one.
                if (!text) {
                    return reply::Drop{failed<wire::SeamExecuteReply>(text.error()),
                                       failed<wire::SeamDropReply>(text.error())};
                }
                // One text is read both ways because a drop can be answered by a request to
                // confirm or by its result; on_drop picks the half that applies.
                return reply::Drop{wire::read_execute(*text), wire::read_drop(drop.schema, *text)};
            },
        },
        kind);
}

}  // namespace velmar::data_seam
