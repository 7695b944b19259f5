#pragma once
// The offline data service: every data-service operation answered from the demo fixtures, at
// once, but handed out only after `latency` pump steps, so views behave as they do against the
// live service. Owned and pumped on the frame thread; holds no lock and starts no thread.
//
//   MockService mock(demo_today);          // the owner's "today", YYYYMMDD
//   mock.set_latency(20);
//   mock.set_row_multiplier(rows_setting);  // the owner reads its own switch
//   RequestId id = mock.request_data("view-1", spec);
//   for (int step = 0; step < 20; ++step) mock.pump();
//   auto replies = mock.take_replies();    // the reply to `id`
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dataview/velmar_dataview/arm/data_service.hpp"
#include "dataview/velmar_dataview/mock/mock_fixtures.hpp"

namespace velmar::velmar_dataview {

class MockService final : public DataServiceArm {
public:
    explicit MockService(std::string today,
                         std::shared_ptr<const MockFixtures> fixtures = MockFixtures::built_in());

    void set_latency(std::uint32_t steps) { latency_ = steps == 0 ? 1 : steps; }
    // Copies of the generated rows a data request evaluates; copy k > 0 has scaled numbers and
    // instrument and ticker texts marked " #k".
    void set_row_multiplier(std::uint64_t copies) { row_multiplier_ = copies == 0 ? 1 : copies; }
    std::uint32_t latency() const { return latency_; }
    std::uint64_t row_multiplier() const { return row_multiplier_; }
    const std::string& today() const { return today_; }

    // One data request evaluated now under `job`; not queued.
    DataReply evaluate(RequestId job, const DataViewSpec& spec) const;

    RequestId available_types() override;
    RequestId available_fields(std::string_view data_type) override;
    RequestId available_properties(std::string_view data_type) override;
    RequestId available_roles(std::string_view data_type) override;
    RequestId default_specs(std::string_view data_type, std::string_view role) override;
    RequestId distinct_values(const DataSpec& data_spec, std::string_view field) override;
    void pump() override;  // one step closer for every queued answer
    std::vector<DataViewEvent> take_events() override;
    RequestId request_data(std::string_view key, const DataViewSpec& spec) override;
    void cancel(std::string_view key) override;
    std::vector<DataReply> take_replies() override;

private:
    template <class T>
    struct Queued {
        T answer;
        std::uint32_t countdown = 0;
    };

    RequestId next_job() { return RequestId{++last_job_}; }
    RequestId queue_event(RequestId job, DataViewEvent::Form form);
    DataViewEvent::Form distinct_answer(const DataSpec& data_spec, std::string_view field) const;

    std::string today_;
    std::shared_ptr<const MockFixtures> fixtures_;
    std::uint64_t last_job_ = 0;  // one counter for every kind of request
    std::uint32_t latency_ = 1;
    std::uint64_t row_multiplier_ = 1;
    std::deque<Queued<DataViewEvent>> events_;
    std::deque<Queued<DataReply>> replies_;
    std::unordered_map<std::string, RequestId> jobs_by_key_;  // the latest data request a key that did not fail
};

// The rows `copies` times over, copy 0 unchanged (see set_row_multiplier).
std::vector<DataRow> multiply_rows(const std::vector<DataRow>& rows, std::uint64_t copies);

}  // namespace velmar::velmar_dataview
