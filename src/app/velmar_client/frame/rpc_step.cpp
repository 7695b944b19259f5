/*
 * Answers the backend requests pumped in this step, then applies their side effects through the
 * ports. The answers are all collected before the first is sent, and repaints and the selection of
 * a created card come last, because answering is what fills the context's changed and created_on
 * lists.
 */
#include "app/velmar_client/frame/rpc_step.hpp"

#include <fmt/format.h>

#include "shell/ui_shell/perf.hpp"

namespace velmar::velmar_client {

std::vector<std::pair<std::string, std::string>> collect_rpc_answers(RpcSlot& rpc,
                                                                     std::span<const pipeline::DashboardRpcRequest> asks,
                                                                     RpcContext& context) {
    std::vector<std::pair<std::string, std::string>> answers;
    answers.reserve(asks.size());
    for (const pipeline::DashboardRpcRequest& ask : asks)
        answers.push_back(pipeline::rpc_reply(pipeline::correlation_id(ask), rpc.answer(ask, context)));
    return answers;
}

void answer_backend_requests(RpcSlot& rpc, RpcStepPorts& ports) {
    const std::vector<pipeline::DashboardRpcRequest> asks = rpc.pump();
    if (asks.empty()) return;
    // The asks have already left the slot through pump(), so returning here drops them for good.
    if (!ports.has_root_driver()) {
        // The backend's calls time out on its side.
        ports.say(fmt::format("[rpc] {} ask(s) arrived before the shell had a font system; dropped", asks.size()));
        return;
    }
    RpcContext context = ports.answer_context();
    const std::vector<std::pair<std::string, std::string>> replies = collect_rpc_answers(rpc, asks, context);
    // Reply `at` belongs to ask `at`, since collect_rpc_answers pushes exactly one per ask in
    // order.
    for (std::size_t at = 0; at < asks.size(); ++at) {
        ports.say(fmt::format("[rpc] {} {} answered with {}", request_type_name(asks[at]),
                              pipeline::correlation_id(asks[at]), replies[at].first));
        rpc.send_reply(replies[at]);
    }
    ui_shell::perf_mark("live.rpc", 1);
    for (const std::size_t position : context.changed) ports.damage_dashboard(position);
    if (rpc.waiting() > 0) ports.redraw(RedrawTarget::kRoot, "damage");
    if (context.created_on.empty()) return;
    if (ports.root_gesture_live()) {
        ports.say("[rpc] a created card is left where it is: the root has a live gesture (RPC-2 / PERF-2)");
        return;
    }
    // When one batch created several cards, only the last is selected: created_on of 2, 5 selects
    // position 5.
    ports.select_created(context.created_on.back());
}

}  // namespace velmar::velmar_client
