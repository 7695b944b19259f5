#pragma once
// The SQL workspace behind the data slot's workspace interface. The slot lives in the app, above
// this layer, so the adapter is a template over the slot's own types and the app names them once:
//
//   struct SqlSlotTypes {
//       using Workspace = DataWorkspace;      // the interface the slot drives
//       using Payload = DataPayload;          // what crosses to the build pool and back
//       using Preparation = DataPreparation;  // {tab, kind, prepare}
//       using Prepared = DataPrepared;        // {tab, kind, payload, error}
//       using Kind = PrepKind;                // kRows, kProject
//   };
//   auto adapter = std::make_unique<sql_workspace::SlotAdapter<SqlSlotTypes>>();
//   SqlWorkspace& model = adapter->workspace();   // what the pane syncs from and acts on
//   DataSlot slot = DataSlot::mock(std::move(adapter), clock);
//
// Page builds and projections leave as preparations named by the tab's id; a preparation that
// died comes back as a failed one for the same tab and kind, so the tab is not left waiting.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "agentdata/sql_workspace/sql_workspace.hpp"

namespace velmar::sql_workspace {

template <class Types>
class SlotAdapter final : public Types::Workspace {
public:
    using Payload = typename Types::Payload;
    using Preparation = typename Types::Preparation;
    using Prepared = typename Types::Prepared;
    using Kind = typename Types::Kind;

    // A finished preparation, as it travels back to the slot.
    struct PreparedPayload final : Payload {
        explicit PreparedPayload(PreparedResult prepared) : result(std::move(prepared)) {}
        PreparedResult result;
    };
    // A page or view the workspace let go of, to be freed off the frame thread.
    struct RetiredPayload final : Payload {
        explicit RetiredPayload(Retired retired) : value(std::move(retired)) {}
        Retired value;
    };

    SqlWorkspace& workspace() noexcept { return workspace_; }
    const SqlWorkspace& workspace() const noexcept { return workspace_; }

    bool has_waiting_requests() const override { return !workspace_.queued_requests().empty(); }
    bool has_pending_preparations() const override { return workspace_.has_prepare_jobs() || !awaited_.empty(); }
    bool has_jobs_in_flight() const override { return workspace_.has_jobs_in_flight(); }
    bool pump(data_seam::DataBackend& backend, std::uint64_t now_ms) override { return workspace_.pump(backend, now_ms); }

    std::vector<Preparation> take_preparations() override {
        std::vector<Preparation> items;
        for (PrepareJob& job : workspace_.take_prepare_jobs()) {
            const auto [tab, number, kind] = std::visit(
                [](const auto& one) {
                    constexpr bool rows = std::is_same_v<std::decay_t<decltype(one)>, RowsJob>;
                    return std::tuple{one.tab, one.number, rows ? Kind::kRows : Kind::kProject};
                },
                job);
            const std::string name = std::to_string(tab);
            awaited_[{name, kind}] = {tab, number};
            items.push_back(Preparation{name, kind, [job = std::move(job)]() -> std::unique_ptr<Payload> {
                                            return std::make_unique<PreparedPayload>(SqlWorkspace::run_prepare_job(job));
                                        }});
        }
        return items;
    }

    bool prepare_pending() override { return workspace_.prepare_pending(); }

    bool adopt(Prepared prepared) override {
        const auto awaited = awaited_.find({prepared.tab, prepared.kind});
        std::optional<std::pair<TabId, std::uint64_t>> job;
        if (awaited != awaited_.end()) {
            job = awaited->second;
            awaited_.erase(awaited);
        }
        if (auto* payload = dynamic_cast<PreparedPayload*>(prepared.payload.get()))
            return workspace_.adopt_prepared(std::move(payload->result));
        if (!job) return false;  // neither a result nor a tab waiting for one
        const std::string message = prepared.error.value_or("the preparation returned nothing");
        return workspace_.adopt_prepared(prepared::Failed{job->first, job->second, message, prepared.kind == Kind::kProject});
    }

    std::vector<std::unique_ptr<Payload>> take_retired() override {
        std::vector<std::unique_ptr<Payload>> spent;
        for (Retired& retired : workspace_.take_retired()) spent.push_back(std::make_unique<RetiredPayload>(std::move(retired)));
        return spent;
    }

    // The slot edits the list in place and then calls bump_generations(), which hands the edit back.
    std::vector<std::string>& notices() override {
        notices_ = workspace_.notices();
        handed_out_ = true;
        return notices_;
    }
    std::uint64_t view_generation() const override { return workspace_.generations().generation; }
    std::uint64_t notice_generation() const override { return workspace_.generations().notices; }
    void bump_generations() override {
        // Without a copy handed out there is no edit to take: the list stays as it is.
        workspace_.replace_notices(std::exchange(handed_out_, false) ? notices_ : workspace_.notices());
    }

private:
    SqlWorkspace workspace_;
    std::vector<std::string> notices_;  // the copy the slot edits
    bool handed_out_ = false;
    // The newest job sent out for a tab and kind, to answer for it when its preparation dies.
    std::map<std::pair<std::string, Kind>, std::pair<TabId, std::uint64_t>> awaited_;
};

}  // namespace velmar::sql_workspace
