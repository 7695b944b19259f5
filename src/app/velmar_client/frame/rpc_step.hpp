#pragma once
// The pump's last step for the backend: at most eight of its calls into the client answered a
// pump against the dashboards on screen, one line each; a burst keeps the root repainting so the
// next pump comes at once. A card the answers created is selected unless the user holds a
// gesture on the root. Frame thread only.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/velmar_client/app/frame_ports.hpp"
#include "app/velmar_client/slots/rpc_slot.hpp"

namespace velmar::velmar_client {

class RpcStepPorts {
public:
    virtual ~RpcStepPorts() = default;
    virtual bool has_root_driver() = 0;
    // The open dashboards as the answers see them; valid until the step ends.
    virtual RpcContext answer_context() = 0;
    // "damage" on the window of the context's dashboard at `position`, when it still exists.
    virtual void damage_dashboard(std::size_t position) = 0;
    virtual void redraw(RedrawTarget target, std::string_view reason) = 0;
    // A panel's surface on the root reports a live gesture.
    virtual bool root_gesture_live() = 0;
    // Selects (or, docked flat, moves to) the card created on the dashboard at `position` and
    // turns the deck to the dashboards.
    virtual void select_created(std::size_t position) = 0;
    virtual void say(std::string_view line) = 0;
};

void answer_backend_requests(RpcSlot& rpc, RpcStepPorts& ports);
// One encoded reply (its type and body) per ask, in the asks' order; answering may add to the
// context's changed and created lists.
std::vector<std::pair<std::string, std::string>> collect_rpc_answers(RpcSlot& rpc,
                                                                     std::span<const pipeline::DashboardRpcRequest> asks,
                                                                     RpcContext& context);

}  // namespace velmar::velmar_client
