#pragma once
// The live DataBackend: every request becomes a job that the job machine sends as a seam tool call
// over the REST pool, and every schema the catalogue shows is followed on its data channel. The
// frame thread only queues and takes lists; the pump runs as a job on the control pool (through
// `Schedule`) and REST workers decode replies in their finish steps.
//
//   auto seam = SeamService::create(session.share(), pool, schedule_on_ctl, wake_frame);
//   JobId job = seam->query({"sales", "SELECT * FROM t", {}, 0, 500});
//   seam->pump(now);                     // each frame: schedules a pump run when something arrived
//   for (JobOutcome& done : seam->take_outcomes()) ...
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "agentdata/data_seam/data_backend.hpp"
#include "agentdata/data_seam/machine/seam_machine.hpp"
#include "net/session/rest.hpp"
#include "net/session/session.hpp"

namespace velmar::data_seam {

// Messages for the data slot that answer no query-like job.
namespace notice {
struct DropFailed { std::string schema; std::string message; JobId job = 0; };
struct LiveChangesOff { std::string channel; std::string reason; };
struct Dropped { wire::SeamDropReply reply; JobId job = 0; };
}  // namespace notice
using SeamNotice = std::variant<notice::DropFailed, notice::LiveChangesOff, notice::Dropped>;

class SeamService final : public DataBackend, public std::enable_shared_from_this<SeamService> {
public:
    using Schedule = std::function<void(std::move_only_function<void()>)>;  // runs a job on the ctl pool
    using Wake = std::function<void()>;  // tells the frame thread that a list filled

    // `rest` outlives the service; its completion hook is replaced by the service's.
    static std::shared_ptr<SeamService> create(session::SessionRef session, session::RestPool& rest,
                                               Schedule schedule, Wake wake);

    JobId catalog() override;
    JobId describe(const std::string& schema) override;
    JobId query(const StatementRequest& request) override;
    JobId explain(const StatementRequest& request) override;
    JobId execute(const ExecuteRequest& request) override;
    JobId history(const std::string& schema, const std::string& table, const std::string& row_id) override;
    JobId drop_schema(const std::string& schema);
    void cancel(JobId job) override;
    void pump(std::uint64_t) override { pump_if_dirty(); }  // the seam keeps no clock of its own
    // Schedules one pump run when a request or a session event arrived since the last one.
    void pump_if_dirty();
    std::vector<JobOutcome> take_outcomes() override;
    bool is_busy() const override { return busy_.load(std::memory_order_acquire); }

    void ingest(session::SessionEvent event);
    std::optional<std::uint64_t> next_due() const { return std::nullopt; }  // the seam never asks for a timed wake
    void wake();
    std::vector<SeamNotice> take_notices();
    // Outcomes of cancelled jobs, which may hold whole pages: the slot drops them off the frame thread.
    std::vector<JobOutcome> take_discarded();

    // One pump run: the body of the scheduled job.
    void run_pump();

    SeamService(session::SessionRef session, session::RestPool& rest, Schedule schedule, Wake wake);

private:
    JobId queue(auto make_command);
    void push_command(SeamCommand command);
    void schedule_pump();
    void handle_completion(session::RestCompletion completion, std::uint64_t request_number);

    session::SessionRef session_;
    session::RestPool& rest_;
    Schedule schedule_;
    Wake wake_;

    std::mutex machine_lock_;
    SeamMachine machine_;
    std::map<std::uint64_t, std::uint64_t> rest_ids_;  // RestId value -> request number

    std::mutex commands_lock_;
    std::vector<SeamCommand> commands_;
    std::mutex inbound_lock_;
    std::vector<session::SessionEvent> inbound_;
    std::mutex outcomes_lock_;
    std::vector<JobOutcome> outcomes_;
    std::mutex notices_lock_;
    std::vector<SeamNotice> notices_;
    std::mutex discarded_lock_;
    std::vector<JobOutcome> discarded_;

    std::atomic<std::uint64_t> job_counter_{1};
    std::atomic<bool> busy_{false};
    std::atomic<bool> dirty_{true};
};

}  // namespace velmar::data_seam
