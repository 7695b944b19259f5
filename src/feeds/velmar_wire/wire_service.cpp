/*
 * Each pump passes work through the feed machine in one sweep: queued session events and finished
 * REST replies go in, timers run, then outbound frames go to the session and new jobs to the REST
 * pool. The jobs_ map joins the two ends of a REST call: submit_rest records which job a request
 * id belongs to, and a later pump looks the id up and erases it when the reply is taken.
 */
#include "feeds/velmar_wire/wire_service.hpp"

#include <random>

#include "base/clock.hpp"
#include "base/hash.hpp"
#include "base/json/document.hpp"
#include "base/log.hpp"

namespace velmar::velmar_wire {

WireService::RestIdHash::RestIdHash() {
    // A random_device call yields an unsigned int, so each 64-bit key joins two draws; the first
    // is widened before the shift so that its bits survive in the upper half.
    std::random_device source;
    key0 = (std::uint64_t{source()} << 32) | source();
    key1 = (std::uint64_t{source()} << 32) | source();
}

std::size_t WireService::RestIdHash::operator()(const session::RestId& id) const {
    SipHasher13 hasher(key0, key1);
    hasher.write_u64(id.value);
    return static_cast<std::size_t>(hasher.finish());
}
namespace {

constexpr std::string_view kWireServiceLog = "velmar_wire";

std::string reply_label(const session::RestReply& reply) {
    if (const auto* text = std::get_if<session::RestTextReply>(&reply.value)) return fmt::format("{}", text->status);
    if (const auto* binary = std::get_if<session::RestBinaryReply>(&reply.value))
        return fmt::format("{} (binary)", binary->status);
    return "failed";
}

}  // namespace

WireService::WireService(session::SessionRef session, std::shared_ptr<session::RestPool> rest,
                         feed_service::DocumentDecoder decode_document, const Clock& clock)
    : machine_(std::move(decode_document)), session_(std::move(session)), rest_(std::move(rest)), clock_(clock) {}

std::optional<std::int64_t> WireService::pump(std::int64_t) {
    const auto now = static_cast<std::int64_t>(epoch_millis(clock_.wall_now()));
    machine_.set_now(now);
    // The exchange leaves inbound_ empty, so an event is handed over once.
    machine_.handle_session_events(std::exchange(inbound_, {}));
    for (session::RestCompletion& completion : rest_->take_replies()) {
        const auto found = jobs_.find(completion.id);
        if (found == jobs_.end()) {
            log::warn(kWireServiceLog, "[velmar-wire] rest reply with no mapping; dropped");
            continue;
        }
        // The job number is copied out first because erasing the entry invalidates the iterator.
        const std::uint64_t job = found->second;
        jobs_.erase(found);
        handle_reply(job, std::move(completion));
    }
    // Timers run after the replies, so an answer already in hand reaches the machine before this
    // step's deadlines are looked at.
    machine_.timer_step(now);
    // Sending comes last, so frames and jobs that the steps above produced leave in this same
    // pump.
    send_outbound();
    submit_rest();
    return machine_.next_deadline();
}

void log_reply_timing(std::uint64_t job, const session::RestCompletion& completion) {
    const std::string label = reply_label(completion.reply);
    if (completion.queued_ms < 1000)
        log::info(kWireServiceLog, "[velmar-wire] reply #{} ({}): queued {} ms | wire {} ms | decode {} ms", job, label,
                  completion.queued_ms, completion.wire_ms, completion.decode_ms);
    else
        log::warn(kWireServiceLog, "[velmar-wire] SLOW reply #{} ({}): queued {} ms | wire {} ms | decode {} ms -- the pool is the wait",
                  job, label, completion.queued_ms, completion.wire_ms, completion.decode_ms);
}

// A result decoded in the finish step is moved into the machine as it is. With no payload, or one
// of another type, the raw reply is decoded here instead, on the pumping thread.
void WireService::handle_reply(std::uint64_t job, session::RestCompletion completion) {
    log_reply_timing(job, completion);
    if (completion.payload) {
        if (FeedJobResult* decoded = completion.payload.get<FeedJobResult>())
            return machine_.apply_result(job, std::move(*decoded));
        log::warn(kWireServiceLog, "[velmar-wire] reply payload of an unexpected type; decoding inline");
    }
    machine_.apply_reply_inline(job, completion.reply);
}

void WireService::send_outbound() {
    for (const protocol::OutboundFrame& frame : machine_.take_outbound()) {
        // The body is parsed and written out again, so text that is not valid JSON is logged and
        // skipped without holding up the frames after it.
        auto value = json::Document::parse(frame.body);
        if (!value) {
            log::warn(kWireServiceLog, "[velmar-wire] unserialisable outbound {}: {}", frame.request_type, value.error().text());
            continue;
        }
        if (!session_.send(json::write(value->root())))
            log::info(kWireServiceLog, "[velmar-wire] transport refused {} (guard closed); dropped -- the follow re-issues on Ready",
                      frame.request_type);
    }
}

void WireService::submit_rest() {
    for (auto& [job, request] : machine_.take_rest()) {
        session::RestId id;
        if (const FeedJob* kind = machine_.job(job))
            id = rest_->submit_with_finish(std::move(request),
                                           [kind = *kind, decode = machine_.decoder()](session::RestReply reply) {
                                               return session::Payload::of(decode_job_reply(kind, reply, decode));
                                           });
        else
            id = rest_->submit(std::move(request));
        jobs_.emplace(id, job);
    }
}

}  // namespace velmar::velmar_wire
