#pragma once
// The agent slot: the one feed of the Run section and the agents pane, on the agent mock or,
// live, on the agent service whose list is the agent channel's replayed history. Template parses
// and memory flattens go to the build pool, each kind into its own one-deep cell, and run inline
// (with one warning) without a pool. On the mock arm the slot also keeps the Run tab's step
// deadline. The agents pane's adapter and the two arms land with their own components and are
// reached through `AgentSection` and `AgentBackend`.
//
//   AgentSlot agents = AgentSlot::mock(std::move(section), std::move(mock));
//   agents.set_worker(build_pool);
//   changed |= agents.pump(now_ms);
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/velmar_client/slots/slot.hpp"
#include "app/velmar_client/slots/small_helpers.hpp"
#include "shell/ui_shell/mailbox.hpp"

namespace velmar::ui_shell {
class WorkerPool;
}

namespace velmar::velmar_client {

// The agents' backend as the slot itself asks it; the section drives its operations.
class AgentBackend {
public:
    virtual ~AgentBackend() = default;
    // The mock has answers queued for its next pump.
    virtual bool has_queued() const = 0;
    // The live service's shared ready flag.
    virtual bool is_ready() const = 0;
};

// A parsed template or a flattened memory; the section derives its own kinds.
class AgentPayload {
public:
    virtual ~AgentPayload() = default;
};

enum class AgentPrepKind : std::uint8_t { kTemplate = 0, kMemory };

struct AgentPreparation {
    AgentPrepKind kind = AgentPrepKind::kTemplate;
    std::move_only_function<std::unique_ptr<AgentPayload>()> prepare;
};
// A finished preparation. A template parse that failed carries `error`; a memory flatten that
// failed is an empty memory: no payload and no error.
struct AgentPrepared {
    AgentPrepKind kind = AgentPrepKind::kTemplate;
    std::unique_ptr<AgentPayload> payload;
    std::optional<std::string> error;
};

// The agents pane's adapter as far as the slot drives it.
class AgentSection {
public:
    virtual ~AgentSection() = default;
    virtual bool pump(AgentBackend& backend, std::uint64_t now_ms) = 0;
    virtual std::vector<AgentPreparation> take_preparations() = 0;
    virtual bool adopt(AgentPrepared prepared) = 0;
    virtual bool has_waiting_requests() const = 0;
    virtual bool has_requests_in_flight() const = 0;
    virtual bool has_current_agent() const = 0;
    // The listed agents: (id, the text shown beside it).
    virtual const std::vector<std::pair<std::string, std::string>>& agents() const = 0;
};

struct AgentSlotRecord {
    FeedArm arm = FeedArm::kMock;
    std::unique_ptr<AgentBackend> backend;
    std::unique_ptr<AgentSection> section;
    std::shared_ptr<ui_shell::WorkerPool> pool;  // the worker attachment, with the two cells
    std::shared_ptr<ui_shell::LatestMailbox<AgentPrepared>> templates, memories;
    bool warned_inline = false;
    std::optional<std::uint64_t> due_ms;  // the Run tab's mock step, wall-clock milliseconds
    bool run_shown = false;  // the Studio shows its Run section
    bool shown = false;
};

class AgentSlot {
public:
    static constexpr std::string_view kLogTarget = "velmar_client::agent_slot";
    static constexpr std::string_view kInlineWarning =
        "[agent] no worker pool: the template parse and the memory flatten ran INLINE on the frame thread "
        "(responsiveness R1's declared exception -- `AgentFeed::set_worker` is the door)";
    static constexpr std::uint64_t kMockStepMs = 1500;

    static AgentSlot mock(std::unique_ptr<AgentSection> section, std::unique_ptr<AgentBackend> backend);
    // Writes the go-live line and runs on the live service.
    static AgentSlot go_live(std::unique_ptr<AgentSection> section, std::unique_ptr<AgentBackend> live, SayFn say = {});

    void set_worker(std::shared_ptr<ui_shell::WorkerPool> pool);
    // The text listed beside the first agent with this id.
    std::optional<std::string> list_text(std::string_view id);
    // The Studio's Run tab became current or stopped being; leaving it ends the mock step at once.
    void set_run_shown(bool shown);
    // Whether the main window shows; set before each pump. Hiding ends the mock step.
    void set_shown(bool shown);
    std::optional<std::uint64_t> due_ms();

    std::optional<std::chrono::steady_clock::time_point> next_deadline(std::chrono::steady_clock::time_point now,
                                                                       std::chrono::nanoseconds period);
    bool pump(std::uint64_t now_ms);

    const RecordHandle<AgentSlotRecord>& handle() const { return cell_; }

private:
    AgentSlot(FeedArm arm, std::unique_ptr<AgentSection> section, std::unique_ptr<AgentBackend> backend);
    static bool prepare(AgentSlotRecord& record);

    RecordHandle<AgentSlotRecord> cell_;
};

}  // namespace velmar::velmar_client
