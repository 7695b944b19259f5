#pragma once
// The persistence host's store arm on the live dashboard service: the host's operations go to the
// service's machine, its pump is the service's whole pump (the data views' calls included), and
// its replies are the service's store replies. There is no local store and no user switcher.
#include <memory>

#include "app/velmar_client/slots/store_arm.hpp"

namespace velmar::velmar_dashboard {
class DashboardService;
}

namespace velmar::velmar_client {

class LiveStoreArm final : public StoreArm {
public:
    explicit LiveStoreArm(std::shared_ptr<velmar_dashboard::DashboardService> service) : service_(std::move(service)) {}

    StoreArmKind kind() const override { return StoreArmKind::kLive; }
    std::optional<std::string> user_id() const override;
    dashboard_persist::JobId list() override;
    dashboard_persist::JobId load(std::string_view id, dashboard_persist::VersionRef version) override;
    dashboard_persist::JobId history(std::string_view id) override;
    dashboard_persist::JobId create(std::string_view name, std::string_view description,
                                    dashboard_persist::DefinitionDoc doc) override;
    dashboard_persist::JobId save(std::string_view id, std::uint32_t base_version,
                                  dashboard_persist::DefinitionDoc doc) override;
    dashboard_persist::JobId rename(std::string_view id, std::string_view name) override;
    dashboard_persist::JobId describe(std::string_view id, std::string_view text) override;
    dashboard_persist::JobId set_visibility(std::string_view id, dashboard_persist::Visibility visibility) override;
    dashboard_persist::JobId delete_doc(std::string_view id) override;
    void pump(std::uint64_t now_ms) override;
    std::vector<dashboard_persist::StoreReply> take_replies() override;
    bool awaits_pump() const override { return filed_; }
    std::optional<std::int64_t> due_ms() const override;
    const dashboard_persist::Store* local_store() const override { return nullptr; }
    bool switch_user(std::string_view) override { return false; }

private:
    // Returns its job, noting that the service's pump has a request to send.
    dashboard_persist::JobId filed(dashboard_persist::JobId job) {
        filed_ = true;
        return job;
    }

    std::shared_ptr<velmar_dashboard::DashboardService> service_;
    bool filed_ = false;
};

}  // namespace velmar::velmar_client
