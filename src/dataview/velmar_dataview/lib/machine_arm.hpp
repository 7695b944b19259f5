#pragma once
// A data-service arm answered by the live data service: every operation goes to a request
// machine, which the arm drives over a REST pool of its owner. Its pump delivers the completed
// replies, sends what the machine queued and, once the session is ready, opens the machine's
// transport and warms up the catalogue. Frame thread only.
//
//   MachineArm arm(pool, [&session] { return session.is_ready(); });
//   RequestId asked = arm.request_data("view-7", spec);
//   arm.pump();                                   // once a client pump
//   for (DataReply& reply : arm.take_replies()) ...
#include <functional>

#include "dataview/velmar_dataview/arm/data_service.hpp"
#include "dataview/velmar_dataview/lib/rest_link.hpp"
#include "dataview/velmar_dataview/machine/machine.hpp"

namespace velmar::velmar_dataview {

class MachineArm final : public DataServiceArm {
public:
    // `pool` outlives the arm; `session_ready` tells whether calls can be sent (the token exists).
    MachineArm(session::RestPool& pool, std::function<bool()> session_ready, ToolFamily family = ToolFamily::kBrix)
        : machine_(family), pool_(pool), session_ready_(std::move(session_ready)) {}

    DataViewMachine& machine() { return machine_; }
    const RestLink& link() const { return link_; }

    RequestId available_types() override { return machine_.request_available_types(); }
    RequestId available_fields(std::string_view data_type) override {
        return machine_.request_available_fields(data_type);
    }
    RequestId available_properties(std::string_view data_type) override {
        return machine_.request_available_properties(data_type);
    }
    RequestId available_roles(std::string_view data_type) override {
        return machine_.request_available_roles(data_type);
    }
    RequestId default_specs(std::string_view data_type, std::string_view role) override {
        return machine_.request_default_specs(data_type, role);
    }
    RequestId distinct_values(const DataSpec& data_spec, std::string_view field) override {
        return machine_.request_distinct_values(data_spec, field);
    }
    void pump() override;
    std::vector<DataViewEvent> take_events() override { return machine_.take_events(); }
    RequestId request_data(std::string_view key, const DataViewSpec& spec) override {
        return machine_.request_data(key, spec);
    }
    void cancel(std::string_view key) override { machine_.cancel(key); }
    std::vector<DataReply> take_replies() override { return machine_.take_replies(); }

private:
    DataViewMachine machine_ = DataViewMachine::new_default();
    session::RestPool& pool_;
    std::function<bool()> session_ready_;
    RestLink link_;
};

}  // namespace velmar::velmar_dataview
