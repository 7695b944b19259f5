#pragma once
// The state behind the "Event" window: it follows the shell's inspector target, hands the event's
// payload to the payload inspector and, with the control pool attached, prepares its views there.
// Replaced documents and stale results are dropped on the pool's retirement thread.
//
//   InspectorHost host(slot, style, fonts);
//   host.attach_pool(control_pool);
//   if (host.follow_shell()) show_window();        // a new event was inspected
//   if (host.prepare_payload()) redraw();          // each frame
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "hub/hub_pane/inspector/inspector.hpp"
#include "hub/hub_slot/shell.hpp"
#include "shell/ui_shell/mailbox.hpp"
#include "shell/ui_shell/worker_pool.hpp"

namespace velmar::hub_slot {

class InspectorHost {
public:
    // `fonts` shape the markdown bodies of the jobs; the frame thread must not shape with them
    // while a job runs.
    InspectorHost(HubSlot slot, markdown::StyleHandle style, std::shared_ptr<const markdown::FontSystem> fonts);

    void attach_pool(std::shared_ptr<ui_shell::WorkerPool> pool);
    // Opens on the shell's target when it names another event than the one shown; true then.
    bool follow_shell();
    void open(const InspectorTarget& target);
    void close();
    // Adopts a prepared result and submits the next request; true when something was adopted.
    bool prepare_payload();

    bool is_open() const noexcept { return open_; }
    std::uint64_t generation() const noexcept { return generation_; }
    hub_pane::Inspector& inspector() { return inspector_; }

private:
    using Mailbox = ui_shell::LatestMailbox<hub_pane::inspect::PrepareResult>;

    HubSlot slot_;
    hub_pane::Inspector inspector_;
    std::shared_ptr<const markdown::FontSystem> fonts_;
    std::shared_ptr<ui_shell::WorkerPool> pool_;
    std::shared_ptr<Mailbox> mailbox_ = std::make_shared<Mailbox>();
    std::optional<std::uint64_t> shown_;  // the event id on display
    std::uint64_t generation_ = 0;  // every open and close: late results are recognised
    bool open_ = false;
};

}  // namespace velmar::hub_slot
