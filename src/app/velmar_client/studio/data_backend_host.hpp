#pragma once
// The Data section's backend: the mock database offline, or the live seam service once the data
// slot swaps to its live arm. It forwards every call unchanged to whichever arm it holds; it adds
// no state and no locking (the live service locks for itself). Frame thread only.
//
//   DataBackendHost backend = DataBackendHost::over_mock(clock);   // Owner of the demo schema
//   workspace.pump(backend, now_ms);
#include <memory>
#include <variant>

#include "agentdata/data_seam/data_backend.hpp"
#include "agentdata/data_seam/mock_backend.hpp"

namespace velmar {
class Clock;
}

namespace velmar::velmar_client {

class DataBackendHost final : public data_seam::DataBackend {
public:
    using Live = std::shared_ptr<data_seam::DataBackend>;
    using Mock = std::unique_ptr<data_seam::MockBackend>;

    explicit DataBackendHost(Mock mock) : arm_(std::move(mock)) {}
    explicit DataBackendHost(Live live) : arm_(std::move(live)) {}
    // The demo schema with the user as its Owner, so drops and Owner-only writes work offline.
    static DataBackendHost over_mock(const Clock& clock);

    bool is_live() const noexcept { return std::holds_alternative<Live>(arm_); }
    // The mock database; none on the live arm.
    data_seam::MockBackend* mock() noexcept;

    data_seam::JobId catalog() override { return arm().catalog(); }
    data_seam::JobId describe(const std::string& schema) override { return arm().describe(schema); }
    data_seam::JobId query(const data_seam::StatementRequest& request) override { return arm().query(request); }
    data_seam::JobId explain(const data_seam::StatementRequest& request) override { return arm().explain(request); }
    data_seam::JobId execute(const data_seam::ExecuteRequest& request) override { return arm().execute(request); }
    data_seam::JobId history(const std::string& schema, const std::string& table, const std::string& row_id) override {
        return arm().history(schema, table, row_id);
    }
    void cancel(data_seam::JobId job) override { arm().cancel(job); }
    void pump(std::uint64_t now_ms) override { arm().pump(now_ms); }
    std::vector<data_seam::JobOutcome> take_outcomes() override { return arm().take_outcomes(); }
    bool is_busy() const override;

private:
    data_seam::DataBackend& arm();

    std::variant<Mock, Live> arm_;
};

}  // namespace velmar::velmar_client
