#include "hub/hub_slot/inspector_host.hpp"

namespace velmar::hub_slot {

InspectorHost::InspectorHost(HubSlot slot, markdown::StyleHandle style, std::shared_ptr<const markdown::FontSystem> fonts)
    : slot_(std::move(slot)), inspector_(std::move(style)), fonts_(std::move(fonts)) {}

void InspectorHost::attach_pool(std::shared_ptr<ui_shell::WorkerPool> pool) {
    pool_ = std::move(pool);
    inspector_.set_off_thread(true);
}

bool InspectorHost::follow_shell() {
    const std::optional<InspectorTarget>& target = slot_.shell().inspector_target;
    if (!target || shown_ == target->target.entry) return false;
    open(*target);
    return true;
}

void InspectorHost::open(const InspectorTarget& target) {
    ++generation_;
    shown_ = target.target.entry;
    inspector_.set_target(target.target);
    auto replaced = inspector_.set_payload(hub_pane::inspect::prepare_payload(target.payload), false);
    if (pool_) pool_->retire_payload(std::move(replaced));
    open_ = true;
}

void InspectorHost::close() {
    ++generation_;
    open_ = false;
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
                    if (mailbox->put(hub_pane::inspect::run_request(request, *fonts)) && wake) wake();
                },
            .on_failure =
                [request = *request, mailbox = mailbox_](const ui_shell::WakeHook& wake) {
                    if (mailbox->put(hub_pane::inspect::PrepareResult::failure(request)) && wake) wake();
                }});
    }
    for (hub_pane::RetireItem& item : inspector_.take_retired()) pool_->retire_payload(std::move(item));
    return adopted;
}

}  // namespace velmar::hub_slot
