#pragma once
// The live dashboard service: the dashboard machine and the data views' request machine driven
// together over the signed-in session and the REST pools, one pump on the frame thread serving
// both. The persistence host uses it as its store arm; the data views inside dashboards use it as
// their data-service arm. It owns no thread: the session's socket thread and the pools' workers
// fill queues that the pump takes whole.
//
//   DashboardService service(auth.share(), general_pool);
//   service.set_data_pool(data_pool);
//   const JobId job = service.load("42", VersionRef::latest());
//   service.ingest(event);                              // for each session event of its lane
//   service.pump();                                     // once a client pump
//   for (StoreReply& reply : service.take_store_replies()) host.dispatch_reply(reply);
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "access/principals/principal.hpp"
#include "base/clock.hpp"
#include "dashboard/dashboard_persist/capture_store.hpp"
#include "dashboard/velmar_dashboard/machine.hpp"
#include "dataview/velmar_dataview/arm/data_service.hpp"
#include "dataview/velmar_dataview/machine/machine.hpp"
#include "dataview/velmar_dataview/replay/capture_corpus.hpp"
#include "net/session/rest.hpp"
#include "net/session/session.hpp"

namespace velmar::velmar_dashboard {

class DashboardService final : public velmar_dataview::DataServiceArm {
public:
    // `clock` outlives the service; the pump reads its wall time.
    DashboardService(session::SessionRef session, std::shared_ptr<session::RestPool> rest,
                     const Clock& clock = system_clock_source());
    ~DashboardService() override;

    // The data views' calls go to this pool from then on; a pool set before is shut down.
    void set_data_pool(std::shared_ptr<session::RestPool> pool);

    // Records the live answers into `folder`: the data views' answers as a capture corpus, the
    // dashboards as a replayable store. A passive capture bounds what waits for the disk.
    std::expected<void, velmar_dataview::CaptureOpenError> capture_to(const std::filesystem::path& folder);
    std::expected<void, velmar_dataview::CaptureOpenError> capture_passive_to(const std::filesystem::path& folder,
                                                                             std::uint64_t budget_bytes);

    // Store operations: the job number at once, the answer through take_store_replies.
    JobId list() { return machine_.list(); }
    JobId load(std::string_view id, dashboard_persist::VersionRef version) { return machine_.load(id, version); }
    JobId history(std::string_view id) { return machine_.history(id); }
    JobId create(std::string_view name, std::string_view description, dashboard_persist::DefinitionDoc doc) {
        return machine_.create(name, description, std::move(doc));
    }
    JobId save(std::string_view id, std::int32_t base_version, dashboard_persist::DefinitionDoc doc) {
        return machine_.save(id, base_version, std::move(doc));
    }
    JobId rename(std::string_view id, std::string_view name) { return machine_.rename(id, name); }
    JobId describe(std::string_view id, std::string_view text) { return machine_.describe(id, text); }
    JobId set_visibility(std::string_view id, bool make_public) { return machine_.set_visibility(id, make_public); }
    JobId delete_doc(std::string_view id) { return machine_.delete_doc(id); }

    // (email, display name) once the world has fetched the principal.
    std::optional<std::pair<std::string, std::string>> me() const;
    // Users with a numeric id name owners and authors; a later one of the same id wins.
    void set_directory(std::span<const principals::User> users);
    // One session event of the dashboards' lane, kept for the next pump.
    void ingest(session::SessionEvent event) { waiting_.push_back(std::move(event)); }
    // Raised on every connection and access event; reading clears it.
    bool take_access_changed() { return machine_.take_access_changed(); }
    // The machine's replies in order; with a capture, what they show is recorded first.
    std::vector<dashboard_persist::StoreReply> take_store_replies();

    DashboardMachine& machine() { return machine_; }
    velmar_dataview::DataViewMachine& data_machine() { return data_; }

    // The data-service arm of the dashboards' data views.
    velmar_dataview::RequestId available_types() override { return data_.request_available_types(); }
    velmar_dataview::RequestId available_fields(std::string_view type) override {
        return data_.request_available_fields(type);
    }
    velmar_dataview::RequestId available_properties(std::string_view type) override {
        return data_.request_available_properties(type);
    }
    velmar_dataview::RequestId available_roles(std::string_view type) override {
        return data_.request_available_roles(type);
    }
    velmar_dataview::RequestId default_specs(std::string_view type, std::string_view role) override {
        return data_.request_default_specs(type, role);
    }
    velmar_dataview::RequestId distinct_values(const velmar_dataview::DataSpec& spec, std::string_view field) override {
        return data_.request_distinct_values(spec, field);
    }
    // Everything received is handled before anything produced is sent, so what the machines
    // produce in a pump leaves in that pump.
    void pump() override;
    std::vector<velmar_dataview::DataViewEvent> take_events() override { return data_.take_events(); }
    velmar_dataview::RequestId request_data(std::string_view key, const velmar_dataview::DataViewSpec& spec) override {
        return data_.request_data(key, spec);
    }
    void cancel(std::string_view key) override { data_.cancel(key); }
    std::vector<velmar_dataview::DataReply> take_replies() override { return data_.take_replies(); }

private:
    struct ToDashboard { RestJob job = 0; };
    struct ToDataView { velmar_dataview::LocalId local = 0; };
    using Route = std::variant<ToDashboard, ToDataView>;

    struct Capture {
        std::filesystem::path folder;
        dashboard_persist::CaptureStore store;
        std::shared_ptr<velmar_dataview::CaptureCorpus> writer;
        bool principal_recorded = false;
    };

    std::expected<void, velmar_dataview::CaptureOpenError> attach_capture(
        const std::filesystem::path& folder, std::shared_ptr<velmar_dataview::CaptureBudget> budget);
    void record_capture(const std::vector<dashboard_persist::StoreReply>& replies);
    std::uint64_t wall_millis();
    void send_frames();
    void submit_data_calls();

    DashboardMachine machine_;
    velmar_dataview::DataViewMachine data_ = velmar_dataview::DataViewMachine::new_default();
    session::SessionRef session_;
    std::vector<session::SessionEvent> waiting_;
    const Clock& clock_;
    std::shared_ptr<session::RestPool> rest_;
    std::shared_ptr<session::RestPool> data_rest_;
    std::unordered_map<std::uint64_t, Route> routes_;  // by RestId on the general pool
    std::unordered_map<std::uint64_t, velmar_dataview::LocalId> data_routes_;  // by RestId on the data pool
    std::optional<Capture> capture_;
    bool clock_noted_ = false;
};

}  // namespace velmar::velmar_dashboard
