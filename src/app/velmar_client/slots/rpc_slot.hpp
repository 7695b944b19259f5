#pragma once
// The backend's calls into the client about the data views of the open dashboards. Requests
// arrive on the router's "rpc" lane, wait in a bounded queue and are answered at most eight a
// pump against the dashboards as they are on screen; every refusal is a sentence that tells the
// calling agent what to do next. A request that gets no reply is never retried here: the
// backend's call times out.
//
//   for (std::size_t at : routed.lane_frames[lanes.rpc]) rpc.intake(batch[at]);    // route step
//   for (auto& request : rpc.pump()) rpc.send_reply(reply_for(request, rpc.answer(request, context)));
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "net/pipeline/dashboard_rpc.hpp"
#include "net/session/session.hpp"

namespace velmar::dataview {
struct DataViewSpec;
struct FeedAddress;
}  // namespace velmar::dataview

namespace velmar::velmar_client {

// One view of an open dashboard as the answers see it.
struct RpcView {
    std::string id;  // the tab's key
    std::string name;
    bool locked = false;  // kept in sync with a live feed
};

// What a new view shows: a specification of its own, or a live feed with the default layout.
using NewViewSource = std::variant<dataview::DataViewSpec, dataview::FeedAddress>;

// An open dashboard, as far as the answers read and change it; the dashboard lands with the
// hosts and is reached only through this.
class RpcDashboardPort {
public:
    virtual ~RpcDashboardPort() = default;
    virtual std::string_view id() const = 0;
    virtual std::vector<RpcView> views() const = 0;
    // The view's specification, or none when it holds none.
    virtual std::optional<dataview::DataViewSpec> spec_of(std::string_view view_id) const = 0;
    // Whether the view follows a live feed (its layout is the feed's); false when the view is gone.
    virtual bool fed(std::string_view view_id) const = 0;
    // The view adopts the specification and builds; false when the view is gone.
    virtual bool adopt_spec(std::string_view view_id, const dataview::DataViewSpec& spec) = 0;
    // Opens a new data-view panel; answers its view id, or none when it could not.
    virtual std::optional<std::string> open_view(std::string_view title, const NewViewSource& source) = 0;
};

struct RpcListingEntry {
    std::string dashboard_id;
    std::string dashboard_name;
    bool selected = false;
};

// What the pump gathers for one batch of answers.
struct RpcContext {
    std::vector<RpcListingEntry> listing;        // one per open dashboard, workspace order
    std::vector<RpcDashboardPort*> dashboards;  // the same dashboards, same order
    std::vector<std::pair<std::string, std::string>> channels;  // (id, name)
    // The listing's lookup of a requested dashboard id: a position, or none when no row or two rows
    // match. Without it a create looks for the first exact key, then the first ignoring ASCII case.
    std::function<std::optional<std::size_t>(std::string_view id)> find_dashboard;
    std::vector<std::size_t> changed;     // positions, each once
    std::vector<std::size_t> created_on;  // a position per creation
};

// "ListDashboardViewsRequest" and the other four, as the backend names its calls.
std::string_view request_type_name(const pipeline::DashboardRpcRequest& request);

class RpcSlot {
public:
    static constexpr std::size_t kQueueLimit = 64;
    static constexpr std::size_t kPerPump = 8;
    using SayFn = std::function<void(std::string_view line)>;

    // Without a session (the mock and replay arms) every reply is dropped with a line. `say`
    // replaces standard error (tests).
    explicit RpcSlot(std::optional<session::SessionRef> session = std::nullopt, SayFn say = {});

    // One frame of the "rpc" lane: requests are queued, unreadable ones reported and dropped.
    void intake(const session::SessionEvent& event);
    // At most eight requests, the oldest first.
    std::vector<pipeline::DashboardRpcRequest> pump();
    pipeline::DashboardRpcReply answer(const pipeline::DashboardRpcRequest& request, RpcContext& context) const;
    // True when the reply went out on the session.
    bool send_reply(const std::pair<std::string, std::string>& reply) const;

    std::size_t waiting() const noexcept { return queue_.size(); }

private:
    void say(const std::string& line) const;

    std::optional<session::SessionRef> session_;
    SayFn say_;
    std::deque<pipeline::DashboardRpcRequest> queue_;
    std::uint64_t dropped_in_session_ = 0;
    std::uint64_t dropped_in_storm_ = 0;  // 0 outside a storm
};

}  // namespace velmar::velmar_client
