#pragma once
// The data-service arm of a replay served over a loopback port: the same tool calls as the live
// arm, sent without any credential to a replay server under paths made from the capture keys
// ("/discovery/<kind>-<hash>", "/data/<hash>"), so that the server finds each captured document
// by its path alone. Answers are decoded on the pool's workers like live ones. Frame thread.
//
//   HttpReplayArm arm(pool, address);            // the pool on "http://127.0.0.1:<port>", no token
//   arm.request_data("view-7", spec);
//   arm.pump();
//   for (DataReply& reply : arm.take_replies()) ...
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "dataview/velmar_dataview/arm/data_service.hpp"
#include "dataview/velmar_dataview/machine/machine.hpp"
#include "net/session/rest.hpp"

namespace velmar::velmar_dataview {

class HttpReplayArm final : public DataServiceArm {
public:
    explicit HttpReplayArm(std::shared_ptr<session::RestPool> pool);

    RequestId available_types() override;
    RequestId available_fields(std::string_view data_type) override;
    RequestId available_properties(std::string_view data_type) override;
    RequestId available_roles(std::string_view data_type) override;
    RequestId default_specs(std::string_view data_type, std::string_view role) override;
    RequestId distinct_values(const DataSpec& data_spec, std::string_view field) override;
    void pump() override;
    std::vector<DataViewEvent> take_events() override { return machine_.take_events(); }
    RequestId request_data(std::string_view key, const DataViewSpec& spec) override;
    void cancel(std::string_view key) override { machine_.cancel(key); }
    // Writes one "[http-replay]" progress line when there is anything to hand over.
    std::vector<DataReply> take_replies() override;

private:
    RequestId flush(RequestId id, const std::string& path);

    DataViewMachine machine_ = DataViewMachine::new_default();
    std::shared_ptr<session::RestPool> pool_;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    std::unordered_map<std::uint64_t, LocalId> sent_;  // by RestId
    std::uint64_t sent_count_ = 0;
    std::uint64_t received_count_ = 0;
};

// The pool an HTTP replay sends through: "http://<address>", a 600 s time-out, and no credential:
// a replay server is not the backend and is never shown the user's token.
session::RestPool start_replay_pool(std::string_view address, std::size_t workers, std::optional<std::size_t> limit);

// "/discovery/<kind>-<key hash>" and "/data/<key hash>".
std::string replay_discovery_path(std::string_view kind, std::string_view key);
std::string replay_data_path(std::string_view key);

}  // namespace velmar::velmar_dataview
