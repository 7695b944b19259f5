#pragma once
// What the Studio hands out and takes in. Sections leave `StudioRequest`s in the outbox for the
// App's pump (sharing, the AI hub, dashboards, schema drops, CSV export); other parts of the
// client queue `StudioLink`s that the Studio acts on at its next paint (show an asset in Define,
// a feed in Wire, open the New Subscription form). Both queues live on the frame thread.
//
//   outbox->push(ShareSchema{...});            // a section
//   for (StudioRequest& request : outbox->take()) ...;   // the App's pump
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "agentdata/sql_workspace/sql_workspace.hpp"
#include "dataview/dataview/spec/view_spec.hpp"
#include "feeds/wire/wire_model.hpp"

namespace velmar::velmar_client {

namespace studio_request {
struct ReviewWithAi { std::string agent_id, agent_name; };
struct ShareAgent { std::string agent_id, display_name; };
struct ShareAsset { std::string kind_id, handle, title, kind_label, icon; };
struct ShareSchema { std::string schema, asset_id, asset_path; };
struct OpenInDefine { std::string schema, asset_id; };
struct DropSchema { std::string schema; };
struct ExportCsv { sql_workspace::SharedPage rows; };
struct ShowOnDashboard { dataview::FeedAddress address; };
}  // namespace studio_request

using StudioRequest =
    std::variant<studio_request::ReviewWithAi, studio_request::ShareAgent, studio_request::ShareAsset,
                 studio_request::ShareSchema, studio_request::OpenInDefine, studio_request::DropSchema,
                 studio_request::ExportCsv, studio_request::ShowOnDashboard>;

// The Studio outbox: every section holds the same one.
class StudioOut {
public:
    void push(StudioRequest request) { queue_.push_back(std::move(request)); }
    std::vector<StudioRequest> take() { return std::exchange(queue_, {}); }
    const std::vector<StudioRequest>& queued() const noexcept { return queue_; }

private:
    std::vector<StudioRequest> queue_;
};
using StudioOutbox = std::shared_ptr<StudioOut>;

// A pick made on a feed row in the hub, carried to the App as text: verb and fields joined by the
// unit separator (code 31).
struct HubRowPick {
    struct Publish { std::string name; };
    struct Show { dataview::FeedAddress address; };
    struct Changes { dataview::FeedAddress address; };
    std::variant<Publish, Show, Changes> value;

    static constexpr char kSeparator = '\x1f';
    // None for another verb, a missing field or a field too many.
    static std::optional<HubRowPick> parse(std::string_view text);
};

// Requests from the rest of the client, acted on at the Studio's next paint in queue order.
namespace studio_link {
struct OpenInDefine { std::string asset_id; };
struct OpenInWire { std::string channel, topic; };
struct SeedSubscription { wire::ViewOffer offer; };  // the create form seeded with a view
}  // namespace studio_link
using StudioLink = std::variant<studio_link::OpenInDefine, studio_link::OpenInWire, studio_link::SeedSubscription>;

class StudioLinks {
public:
    void push(StudioLink link) { queue_.push_back(std::move(link)); }
    std::vector<StudioLink> take() { return std::exchange(queue_, {}); }
    bool empty() const noexcept { return queue_.empty(); }

private:
    std::vector<StudioLink> queue_;
};
using StudioLinkQueue = std::shared_ptr<StudioLinks>;

}  // namespace velmar::velmar_client
