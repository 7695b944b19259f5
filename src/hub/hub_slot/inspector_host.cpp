#include "hub/hub_slot/inspector_host.hpp"

namespace velmar::hub_slot {

InspectorHost::InspectorHost(HubSlot slot, markdown::StyleHandle style, std::shared_ptr<const markdown::FontSystem> fonts)
    : slot_(std::move(slot)), inspector_(std::move(style)), fonts_(std::move(fonts)) {}

void InspectorHost::attach_pool(std::shared_ptr<ui_shell::WorkerPool> pool) {
    pool_ = std::move(pool);
    inspector_.set_off_thread(pool_ != nullptr);
}

bool InspectorHost::follow_shell() {
    const HubShell& shell = slot_.shell();
    if (!shell.inspector_target || followed_asks_ == shell.inspector_asks) return false;
    followed_asks_ = shell.inspector_asks;
    open(*shell.inspector_target);
    return true;
}

void InspectorHost::open(const InspectorTarget& target) {
    ++generation_;
    inspector_.set_target(target.target);
    drop(inspector_.set_payload(hub_pane::inspect::prepare_payload(target.payload), false));
    open_ = true;
}


void InspectorHost::show_prepared(hub_pane::inspect::PreparedPayload prepared) {
    const std::string text = prepared.payload ? *prepared.payload : std::string();
    drop(inspector_.set_payload(std::move(prepared), false));
    // The shell's record of the inspected event follows what shows, without counting as an ask.
    if (std::optional<InspectorTarget>& target = slot_.shell().inspector_target) target->payload = text;
}

void InspectorHost::close() {
    ++generation_;
    open_ = false;
    body_pressed_ = false;
}

bool InspectorHost::pointer_left() {
    if (body_pressed_) return false;
    return inspector_.hover({-10000.0f, -10000.0f});
}

void InspectorHost::apply_look(markdown::StyleHandle style, std::shared_ptr<const markdown::FontSystem> fonts) {
    inspector_.set_theme(std::move(style));
    inspector_.drop_labels();
    // A job still running holds its own handle; the old context goes when the last one lets go.
    drop(std::exchange(fonts_, std::move(fonts)));
}

bool InspectorHost::prepare_payload() {
    if (!pool_) return false;
    std::optional<hub_pane::inspect::PrepareResult> taken = mailbox_->take();
    bool adopted = false;
    if (taken) {
        std::optional<hub_pane::inspect::PrepareResult> stale = inspector_.adopt_result(std::move(*taken));
        adopted = !stale.has_value();
        if (stale) pool_->retire_payload(std::move(*stale));
    }
    if (std::optional<hub_pane::inspect::PrepareRequest> request = inspector_.take_request()) {
        pool_->submit(ui_shell::PoolJob{
            .lane = std::string("inspector"),
            .label = "inspect-mode",
            .body =
                [request = *request, fonts = fonts_, mailbox = mailbox_](const ui_shell::WakeHook& wake) {
                    if (mailbox->put_resolved(hub_pane::inspect::run_request(request, *fonts)) && wake) wake();
                },
            .on_failure =
                [request = *request, mailbox = mailbox_](const ui_shell::WakeHook& wake) {
                    if (mailbox->put_resolved(hub_pane::inspect::PrepareResult::failure(request)) && wake) wake();
                }});
    }
    for (hub_pane::RetireItem& item : inspector_.take_retired()) pool_->retire_payload(std::move(item));
    return adopted;
}

}  // namespace velmar::hub_slot
