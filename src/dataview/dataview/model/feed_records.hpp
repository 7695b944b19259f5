#pragma once
// What a data view that follows a feed receives from it: a published run (`FeedFire`), the feed's
// end with its reason, or the failure of its history page. The feeds feature decodes them from
// the feed's frames; the data view's feed adapter applies them.
//
//   for (FeedEvent& event : feed.take_fires())
//       if (auto* fire = std::get_if<FeedEvent::Fire>(&event.value)) host.show(fire->fire);
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "dataview/dataview/model/view_data.hpp"
#include "dataview/dataview/spec/view_spec.hpp"

namespace velmar::dataview {

// One published run. The shape is shared read-only (atomic counts) so that hosts on any thread
// can hold it without copying; its form says tree or pivot.
struct FeedFire {
    SharedViewData shape;  // never null
    std::string event_id;
    DataViewSpec spec;  // the specification the run evaluated
    std::vector<std::string> warnings;
    std::int64_t time = 0;  // the event's routing time stamp in ms; 0 when it has none

    bool is_pivot() const { return shape->is_pivot(); }
};

// Why a feed publishes no more; the hosts show it to the user.
struct FeedEndReason {
    struct ScheduleCancelled {
        friend bool operator==(const ScheduleCancelled&, const ScheduleCancelled&) = default;
    };
    struct RunFailed {
        std::string info;  // the failing schedule's info text
        friend bool operator==(const RunFailed&, const RunFailed&) = default;
    };
    struct AccessLost {
        friend bool operator==(const AccessLost&, const AccessLost&) = default;
    };
    std::variant<ScheduleCancelled, RunFailed, AccessLost> value;
    friend bool operator==(const FeedEndReason&, const FeedEndReason&) = default;
};

struct FeedEvent {
    struct Fire {
        FeedFire fire;
        FeedAddress address;
    };
    struct Ended {
        FeedEndReason reason;
        FeedAddress address;
    };
    struct HistoryFailed {
        FeedAddress address;
        std::string text;
    };
    std::variant<Fire, Ended, HistoryFailed> value;

    const FeedAddress& address() const {
        return std::visit([](const auto& arm) -> const FeedAddress& { return arm.address; }, value);
    }
};

}  // namespace velmar::dataview
