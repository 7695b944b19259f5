#pragma once
// The dashboard store the persistence host talks to: the offline mock store (also behind a
// replay) or the live service. Every operation returns its job number at once; the answers are
// taken after a pump, in the order the operations were made. Frame thread.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dashboard/dashboard_persist/mock_store.hpp"

namespace velmar::velmar_client {

enum class StoreArmKind : std::uint8_t { kMock, kReplay, kLive };

class StoreArm {
public:
    virtual ~StoreArm() = default;
    virtual StoreArmKind kind() const = 0;
    // The signed-in user; none while the live sign-in has not named one.
    virtual std::optional<std::string> user_id() const = 0;

    virtual dashboard_persist::JobId list() = 0;
    virtual dashboard_persist::JobId load(std::string_view id, dashboard_persist::VersionRef version) = 0;
    virtual dashboard_persist::JobId history(std::string_view id) = 0;
    virtual dashboard_persist::JobId create(std::string_view name, std::string_view description,
                                            dashboard_persist::DefinitionDoc doc) = 0;
    virtual dashboard_persist::JobId save(std::string_view id, std::uint32_t base_version,
                                          dashboard_persist::DefinitionDoc doc) = 0;
    virtual dashboard_persist::JobId rename(std::string_view id, std::string_view name) = 0;
    virtual dashboard_persist::JobId describe(std::string_view id, std::string_view text) = 0;
    virtual dashboard_persist::JobId set_visibility(std::string_view id, dashboard_persist::Visibility visibility) = 0;
    virtual dashboard_persist::JobId delete_doc(std::string_view id) = 0;

    virtual void pump(std::uint64_t now_ms) = 0;
    virtual std::vector<dashboard_persist::StoreReply> take_replies() = 0;
    // A request was filed since the last pump and waits for it to go out: on the live arm no
    // reply is coming to wake the host for it.
    virtual bool awaits_pump() const { return false; }
    // When the arm's pump next falls due by its own deadlines (Unix milliseconds): the live arm's
    // socket commands time out at the first pump past it. None when nothing waits on the clock.
    virtual std::optional<std::int64_t> due_ms() const { return std::nullopt; }

    // The local store this arm keeps on disk; none on the live arm.
    virtual const dashboard_persist::Store* local_store() const = 0;
    // Replaces `file` with the local store (nothing to write without one), durably; the outcome
    // is known when the call returns.
    virtual std::expected<void, FileReplaceError> write_local_store(const std::filesystem::path& file) {
        const dashboard_persist::Store* store = local_store();
        if (!store) return {};
        return store->save(file);
    }
    // The mock user switcher: true when the arm now acts as `user_id`.
    virtual bool switch_user(std::string_view user_id) = 0;
    // The users the switcher steps through, (id, display name) in store order; none on the live arm.
    virtual std::vector<std::pair<std::string, std::string>> users() const { return {}; }
};

// The mock and replay arms: a `MockStore` answered in-process. The mock arm holds its store; the
// replay arm shares the one its service slot reads the signed-in user from.
class MockArm final : public StoreArm {
public:
    MockArm(StoreArmKind kind, dashboard_persist::MockStore store)
        : kind_(kind), store_(std::make_shared<dashboard_persist::MockStore>(std::move(store))) {}
    MockArm(StoreArmKind kind, std::shared_ptr<dashboard_persist::MockStore> store)
        : kind_(kind), store_(std::move(store)) {}

    StoreArmKind kind() const override { return kind_; }
    std::optional<std::string> user_id() const override { return store_->principal(); }
    dashboard_persist::JobId list() override { return store_->list(); }
    dashboard_persist::JobId load(std::string_view id, dashboard_persist::VersionRef version) override {
        return store_->load(id, version);
    }
    dashboard_persist::JobId history(std::string_view id) override { return store_->history(id); }
    dashboard_persist::JobId create(std::string_view name, std::string_view description,
                                    dashboard_persist::DefinitionDoc doc) override {
        return store_->create(name, description, std::move(doc));
    }
    dashboard_persist::JobId save(std::string_view id, std::uint32_t base_version,
                                  dashboard_persist::DefinitionDoc doc) override {
        return store_->save(id, base_version, std::move(doc));
    }
    dashboard_persist::JobId rename(std::string_view id, std::string_view name) override {
        return store_->rename(id, name);
    }
    dashboard_persist::JobId describe(std::string_view id, std::string_view text) override {
        return store_->set_description(id, text);
    }
    dashboard_persist::JobId set_visibility(std::string_view id, dashboard_persist::Visibility visibility) override {
        return store_->set_visibility(id, visibility);
    }
    dashboard_persist::JobId delete_doc(std::string_view id) override { return store_->delete_doc(id); }
    void pump(std::uint64_t now_ms) override { store_->pump(now_ms); }
    std::vector<dashboard_persist::StoreReply> take_replies() override { return store_->take_replies(); }
    const dashboard_persist::Store* local_store() const override { return &store_->store(); }
    // Only the documents changed since the last write are serialised again.
    std::expected<void, FileReplaceError> write_local_store(const std::filesystem::path& file) override {
        return store_->save_file(file);
    }
    bool switch_user(std::string_view user_id) override;
    std::vector<std::pair<std::string, std::string>> users() const override { return store_->users(); }

    dashboard_persist::MockStore& mock() { return *store_; }
    const dashboard_persist::MockStore& mock() const { return *store_; }

private:
    StoreArmKind kind_;
    std::shared_ptr<dashboard_persist::MockStore> store_;
};

}  // namespace velmar::velmar_client
