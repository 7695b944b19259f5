#pragma once
// What a hosted data view's feed adapter asks of the data service and of the live feed: entries
// of its two outboxes, which the data-view hub drains, and the feed side the hub talks to.
//
//   adapter.data_outbox().push_back(DataCommand{DataCommand::Submit{key, spec}, id});
//   hub.drain_commands(arm, adapter);
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "dataview/dataview/model/feed_records.hpp"
#include "dataview/dataview/spec/view_spec.hpp"

namespace velmar::dataview_feed {

using dataview::DataSpec;
using dataview::DataViewSpec;
using dataview::FeedAddress;

// One output of the live feed for a followed address: a fire, the feed's end, or a failure.
using FeedUpdate = dataview::FeedEvent;

// An adapter's own number for a command that expects an answer; answers come back with it.
using AdapterRequestId = std::uint64_t;

struct DataCommand {
    struct Types {};
    struct Fields {
        std::string data_type;
    };
    struct Properties {
        std::string data_type;
    };
    struct Roles {
        std::string data_type;
    };
    struct DefaultSpecs {
        std::string data_type;
        std::string role;
    };
    struct Values {
        DataSpec query;
        std::string field;
    };
    struct Submit {
        std::string lane;
        DataViewSpec spec;
    };
    struct Cancel {  // carries no id: nothing answers it
        std::string lane;
    };
    using Form = std::variant<Types, Fields, Properties, Roles, DefaultSpecs, Values, Submit, Cancel>;

    Form form;
    AdapterRequestId id = 0;

    bool is_cancel() const { return std::holds_alternative<Cancel>(form); }
};

struct FeedCommand {
    enum class Kind : std::uint8_t { kFollow, kUnfollow };
    Kind kind = Kind::kFollow;
    FeedAddress address;
    friend bool operator==(const FeedCommand&, const FeedCommand&) = default;
};

// The live feed as the hub reaches it (the client's wire slot, live or its offline mock). A
// repeated follow of one address is allowed; none of the three blocks or fails.
class FeedHost {
public:
    virtual ~FeedHost() = default;
    virtual void follow(const FeedAddress& address) = 0;
    virtual void unfollow(const FeedAddress& address) = 0;
    // Every pending update, in arrival order; none stays behind.
    virtual std::vector<FeedUpdate> take_updates() = 0;
};

}  // namespace velmar::dataview_feed
