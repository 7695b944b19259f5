/*
 * Turns tool calls into HTTP requests to a replay server and feeds the completions back into the
 * machine. A call leaves its request in the machine's outbox, flush sends it under a path built
 * from the call's key and notes it in sent_, and pump pairs completions with those notes.
 * take_events and take_replies then hand over what the machine holds, so an answer to a request
 * cannot show before a pump has delivered it.
 */
#include "dataview/velmar_dataview/replay/http_replay_arm.hpp"

#include <algorithm>
#include <cstdio>

#include <fmt/format.h>

#include "dataview/velmar_dataview/machine/data_reply.hpp"
#include "dataview/velmar_dataview/lib/rest_link.hpp"
#include "dataview/velmar_dataview/replay/capture_corpus.hpp"

namespace velmar::velmar_dataview {

session::RestPool start_replay_pool(std::string_view address, std::size_t workers, std::optional<std::size_t> limit) {
    session::RestConfig config;
    config.base = fmt::format("http://{}", address);
    config.timeout = std::chrono::seconds(600);
    config.token = [] { return std::optional<std::string>(); };
    config.workers = workers;
    // Only the presence of a limit is tested, so a limit of 0 still takes the gated start; without
    // one the pool runs ungated.
    return limit ? session::RestPool::start(std::move(config), *limit) : session::RestPool::start_ungated(std::move(config));
}

std::string replay_discovery_path(std::string_view kind, std::string_view key) {
    return fmt::format("/discovery/{}-{}", kind, fnv1a_key_hash(key));
}

std::string replay_data_path(std::string_view key) { return "/data/" + fnv1a_key_hash(key); }

HttpReplayArm::HttpReplayArm(std::shared_ptr<session::RestPool> pool) : pool_(std::move(pool)) {
    machine_.transport_ready();
}

// Drains the whole outbox and gives every entry the same path. That is why each public call
// flushes at once: two requests left in the outbox together would both go out under the path of
// the second.
RequestId HttpReplayArm::flush(RequestId id, const std::string& path) {
    for (OutboxEntry& entry : machine_.take_outbox()) {
        entry.request.path = path;
        // A request with a decode plan carries it to the pool as its finish step; one without is
        // submitted plain.
        std::optional<session::FinishStep> step = machine_.decode_plan(entry.local_id);
        const session::RestId rest_id = step ? pool_->submit_with_finish(std::move(entry.request), std::move(*step))
                                             : pool_->submit(std::move(entry.request));
        sent_.insert_or_assign(rest_id.value, entry.local_id);
        ++sent_count_;
    }
    return id;
}

RequestId HttpReplayArm::available_types() {
    return flush(machine_.request_available_types(), replay_discovery_path("types", types_key()));
}
RequestId HttpReplayArm::available_fields(std::string_view data_type) {
    return flush(machine_.request_available_fields(data_type), replay_discovery_path("fields", data_type));
}
RequestId HttpReplayArm::available_properties(std::string_view data_type) {
    return flush(machine_.request_available_properties(data_type), replay_discovery_path("properties", data_type));
}
RequestId HttpReplayArm::available_roles(std::string_view data_type) {
    return flush(machine_.request_available_roles(data_type), replay_discovery_path("roles", data_type));
}
RequestId HttpReplayArm::default_specs(std::string_view data_type, std::string_view role) {
    return flush(machine_.request_default_specs(data_type, role),
                 replay_discovery_path("defaults", joined_key(data_type, role)));
}
RequestId HttpReplayArm::distinct_values(const DataSpec& data_spec, std::string_view field) {
    // Distinct values are looked up as data, not discovery: the path hashes the key text of the
    // specification that values_spec builds for this field.
    return flush(machine_.request_distinct_values(data_spec, field),
                 replay_data_path(spec_key_text(values_spec(data_spec, field))));
}
RequestId HttpReplayArm::request_data(std::string_view key, const DataViewSpec& spec) {
    return flush(machine_.request_data(key, spec), replay_data_path(spec_key_text(spec)));
}

void HttpReplayArm::pump() {
    for (session::RestCompletion& done : pool_->take_replies()) {
        auto found = sent_.find(done.id.value);
        // A completion whose id is not in sent_ is dropped and not counted. Erasing the entry on a
        // match keeps sent_.size() equal to the requests still unanswered.
        if (found == sent_.end()) continue;
        const LocalId local = found->second;
        sent_.erase(found);
        ++received_count_;
        deliver_reply(machine_, local, std::move(done));
    }
}

std::vector<DataReply> HttpReplayArm::take_replies() {
    std::vector<DataReply> replies = machine_.take_replies();
    if (replies.empty()) return replies;
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started_).count();
    const auto failed = std::count_if(replies.begin(), replies.end(), [](const DataReply& reply) { return reply.failed(); });
    // The sent and received counts run over the arm's life, while data_replies and failed describe
    // this batch alone. With 5 requests sent and 3 answered, the line shows completed=3/5
    // pending=2.
    std::fputs(fmt::format("[http-replay] elapsed_ms={} completed={}/{} pending={} data_replies={} failed={}\n", elapsed,
                           received_count_, sent_count_, sent_.size(), replies.size(), failed)
                   .c_str(),
               stderr);
    return replies;
}

}  // namespace velmar::velmar_dataview
