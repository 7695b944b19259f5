#pragma once
// The live arm of the team slot. `AccessService` is the shared state that holds the access
// machine and the queues that connect it to the frame thread; `AccessFeed` is the frame thread's
// handle on it, reached through `TeamsBackend`. The machine never runs on the frame thread: the
// frame thread queues session events and commands and raises a wake flag, and one pump job at a
// time on the control pool steps the machine, sends its REST jobs and publishes its updates.
//
//   AccessFeed feed = AccessFeed::start(send_frame, rest_pool, ctl_pool);  // the caller keeps ctl_pool
//   feed.open(directory);
//   for (auto& event : team_lane_events) feed.service().ingest(event);   // the frame pump
//   feed.take_changed(now_ms);                                    // a pane's poll
//   for (AccessUpdate& update : feed.take_updates()) pane.apply(update);
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "access/access/backend.hpp"
#include "access/velmar_access/machine.hpp"

namespace velmar::ui_shell {
class WorkerPool;
}

namespace velmar::velmar_access {

// Hands one finished frame (compact JSON) to the signed-in socket; false when the session is not
// connected and signed in (the frame is not kept).
using FrameSender = std::function<bool(std::string_view frame)>;

class AccessService : public std::enable_shared_from_this<AccessService> {
public:
    static std::shared_ptr<AccessService> start(FrameSender send, std::shared_ptr<session::RestPool> rest,
                                                std::shared_ptr<ui_shell::WorkerPool> pool);
    AccessService(FrameSender send, std::shared_ptr<session::RestPool> rest,
                  std::shared_ptr<ui_shell::WorkerPool> pool);  // use start()

    // Frame thread: queues a session event of the team lane for the next pump job.
    void ingest(const session::SessionEvent& event);
    RequestId next_request() { return request_counter_.fetch_add(1); }
    void push_command(AccessCommand command);
    void post_pump();
    std::vector<AccessUpdate> take_updates();
    bool busy() const { return busy_.load(); }
    bool take_wake() { return wake_.exchange(false); }
    void raise_wake() { wake_.store(true); }
    std::optional<std::int64_t> next_deadline() const { return std::nullopt; }
    // The owner's thread, as it lets the service go: no REST worker takes a reference after this
    // returns, so the last one (and the pool's join) never falls on a worker of the pool.
    void close();

private:
    void pump(const std::function<void()>& wake);
    void handle_reply(std::uint64_t job, session::RestCompletion completion);

    FrameSender send_;
    std::shared_ptr<session::RestPool> rest_;
    // Weak: a queued pump keeps the service, which must not keep the pool (the client owns it).
    std::weak_ptr<ui_shell::WorkerPool> pool_;
    std::mutex machine_lock_;
    AccessMachine machine_;
    std::map<session::RestId, std::uint64_t> rest_jobs_;
    std::mutex inbox_lock_;
    std::vector<AccessCommand> inbox_;
    std::mutex events_lock_;
    std::vector<session::SessionEvent> events_;
    std::mutex updates_lock_;
    std::vector<AccessUpdate> updates_;
    std::atomic<std::uint64_t> request_counter_{1};
    std::atomic<bool> busy_{false};
    std::atomic<bool> wake_{true};  // set: the first poll posts the first pump job
};

class AccessFeed final : public access::TeamsBackend {
public:
    static AccessFeed start(FrameSender send, std::shared_ptr<session::RestPool> rest,
                            std::shared_ptr<ui_shell::WorkerPool> pool);
    explicit AccessFeed(std::shared_ptr<AccessService> service) : service_(std::move(service)) {}
    AccessFeed(AccessFeed&&) noexcept = default;
    AccessFeed& operator=(AccessFeed&&) = delete;
    ~AccessFeed() override;

    RequestId refresh() override;
    RequestId create_team(std::string_view name) override;
    RequestId delete_team(TeamId team) override;
    RequestId add_member(TeamId team, const access::PrincipalId& user) override;
    RequestId remove_member(TeamId team, const access::PrincipalId& user) override;
    RequestId add_manager(TeamId team, const access::PrincipalId& user) override;
    RequestId remove_manager(TeamId team, const access::PrincipalId& user) override;
    void watch(const std::optional<access::ResourceKey>& resource) override;
    RequestId grant(const access::ResourceKey& resource, const access::Principal& principal,
                    access::AccessLevel level) override;
    RequestId remove_access(const access::ResourceKey& resource, const access::Principal& principal) override;
    RequestId set_visibility(const access::ResourceKey& resource, access::GeneralAccess general) override;
    void take_changed(std::uint64_t now_ms) override;
    std::vector<AccessUpdate> take_updates() override { return service_->take_updates(); }
    bool busy() const override { return service_->busy(); }

    void open(std::shared_ptr<const principals::Directory> directory);
    std::optional<std::int64_t> next_deadline() const { return service_->next_deadline(); }
    void schedule_pump();
    AccessService& service() { return *service_; }

private:
    template <class Command>
    RequestId post(Command command);

    std::shared_ptr<AccessService> service_;
};

}  // namespace velmar::velmar_access
