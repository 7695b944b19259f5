#pragma once
// The state behind the "Event" window: it follows the shell's inspector target, hands the event's
// payload to the payload inspector and, with the control pool attached, prepares its views there.
// Every open and every close raises the generation, so a result still under way for an earlier
// event, or for a window since closed, is known as stale. Replaced documents, stale results and
// the jobs' text context of an earlier look are dropped on the pool's retirement thread.
//
//   InspectorHost host(slot, style, fonts);
//   host.attach_pool(control_pool);
//   if (host.follow_shell()) show_window();        // a new inspect ask
//   if (host.prepare_payload()) redraw();          // each frame
//   host.close();                                  // the window's close square or Escape
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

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
    // Opens on the shell's target when the shell holds an ask not followed yet (the same event
    // asked again counts); true then.
    bool follow_shell();
    void open(const InspectorTarget& target);
    // The event stays; what it shows becomes the prepared text (a comparison's summary, prepared
    // off the frame thread), in the same generation, and the shell's target carries it.
    void show_prepared(hub_pane::inspect::PreparedPayload prepared);
    void close();
    // Adopts a prepared result and submits the next request; true when something was adopted.
    bool prepare_payload();
    // A preparation runs on the pool: the window keeps stepping so that it lands when done.
    bool preparing() const { return pool_ && inspector_.awaiting_result(); }
    // The pointer left the window: the tabs lose their hover unless a press on the body is held.
    bool pointer_left();
    void set_body_pressed(bool pressed) { body_pressed_ = pressed; }
    // A new look: the inspector takes its style, its labels are shaped again, and the jobs get
    // `fonts` (the previous text context is dropped on the pool).
    void apply_look(markdown::StyleHandle style, std::shared_ptr<const markdown::FontSystem> fonts);

    bool is_open() const noexcept { return open_; }
    // Prepared documents waiting to be adopted (the mailbox keeps the newest only).
    std::uint64_t queued_results() const { return mailbox_->holds() ? 1 : 0; }
    std::uint64_t generation() const noexcept { return generation_; }
    hub_pane::Inspector& inspector() { return inspector_; }
    const std::shared_ptr<const markdown::FontSystem>& text_context() const noexcept { return fonts_; }

private:
    using Mailbox = ui_shell::LatestMailbox<hub_pane::inspect::PrepareResult>;
    template <class Payload>
    void drop(Payload payload) {
        if (pool_) pool_->retire_payload(std::move(payload));
    }

    HubSlot slot_;
    hub_pane::Inspector inspector_;
    std::shared_ptr<const markdown::FontSystem> fonts_;
    std::shared_ptr<ui_shell::WorkerPool> pool_;
    std::shared_ptr<Mailbox> mailbox_ = std::make_shared<Mailbox>();
    std::uint64_t followed_asks_ = 0;  // the shell's ask count last followed
    std::uint64_t generation_ = 0;     // every open and close: late results are recognised
    bool open_ = false;
    bool body_pressed_ = false;
};

}  // namespace velmar::hub_slot
