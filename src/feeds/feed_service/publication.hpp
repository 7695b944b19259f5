#pragma once
// The records at the border between the feeds pane and the backend's scheduled calls: a listed
// signal or subscription (`FeedEntry`), the create form's records and the request they are
// submitted as, and the reading of a feed job's REST reply. All pure.
//
//   for (const pipeline::ScheduleEntry& listed : healthy) rows.push_back(FeedEntry::from_listing(listed));
//   auto body = feed_rest_outcome(reply);
//   if (!body) return fail(std::move(body.error()));
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "dataview/dataview/spec/view_spec.hpp"
#include "net/pipeline/scheduled.hpp"

namespace velmar::session {
struct RestReply;
}

namespace velmar::feed_service {

using dataview::DataViewSpec;
using dataview::FeedAddress;

// How often a feed publishes; alternatives in tag order.
struct FeedSchedule {
    struct Live {
        friend bool operator==(const Live&, const Live&) = default;
    };
    struct Cron {
        std::string expression;  // empty when the listing carries none
        friend bool operator==(const Cron&, const Cron&) = default;
    };
    struct Once {
        friend bool operator==(const Once&, const Once&) = default;
    };
    struct Other {
        std::string word;  // the frequency word as listed
        friend bool operator==(const Other&, const Other&) = default;
    };
    std::variant<Live, Cron, Once, Other> value;
    friend bool operator==(const FeedSchedule&, const FeedSchedule&) = default;
};

// What the scheduler last said about a feed; only Pending and Ok are healthy.
struct FeedStatus {
    struct Pending {
        friend bool operator==(const Pending&, const Pending&) = default;
    };
    struct Ok {
        friend bool operator==(const Ok&, const Ok&) = default;
    };
    struct Error {
        std::string text;  // the scheduler's info text
        friend bool operator==(const Error&, const Error&) = default;
    };
    struct Other {
        std::string word;
        friend bool operator==(const Other&, const Other&) = default;
    };
    std::variant<Pending, Ok, Error, Other> value;
    bool healthy() const noexcept { return value.index() <= 1; }
    friend bool operator==(const FeedStatus&, const FeedStatus&) = default;
};

// One listed signal or subscription, as the feeds pane shows it.
struct FeedEntry {
    std::optional<std::int64_t> next_fire;  // ms since the epoch; never for a live feed
    FeedSchedule schedule;
    FeedStatus status;
    std::string id;
    FeedAddress address;
    std::string description;  // a signal's text; empty for subscriptions
    std::optional<DataViewSpec> spec;
    std::optional<std::uint32_t> owner;
    bool signal = false;
    bool schedule_only = false;  // its data type refreshes on a schedule only

    // Never fails: a request body that does not read as a specification only loses the
    // specification, with one warn line.
    static FeedEntry from_listing(const pipeline::ScheduleEntry& listed);
    friend bool operator==(const FeedEntry&, const FeedEntry&) = default;
};

// The create form's records.
struct NewSignal {
    std::string channel;
    std::string topic;
    std::string description;
    std::string cron;
};
struct NewSubscription {
    std::string channel;
    std::string topic;
    DataViewSpec view;
    std::optional<std::string> cron;  // none: publish live
    bool schedule_only = false;
};

// What a new feed is submitted as; `request` goes to pipeline::publish_request_body.
struct PublicationRequest {
    pipeline::PublishRequest request;

    static PublicationRequest signal(const NewSignal& form);
    static std::expected<PublicationRequest, std::string> subscription(const NewSubscription& form);
};

// Why a feed request failed; the kinds in tag order, their names doubling as debug texts.
struct FeedError {
    // NotConfirmed: the request went out and its reply was lost, so the server may have done it.
    enum class Kind : std::uint8_t {
        kNotFound, kPermissionDenied, kRejected, kUnavailable, kRefused, kUnsupported, kNotConfirmed
    };
    Kind kind = Kind::kUnavailable;
    std::string text;  // Rejected, Refused and NotConfirmed only

    static FeedError rejected(std::string text) { return {Kind::kRejected, std::move(text)}; }
    static FeedError refused(std::string text) { return {Kind::kRefused, std::move(text)}; }
    static FeedError not_confirmed(std::string text) { return {Kind::kNotConfirmed, std::move(text)}; }
    friend bool operator==(const FeedError&, const FeedError&) = default;
};
std::string_view kind_name(FeedError::Kind kind);  // "NotFound", "PermissionDenied", ...
std::string debug_text(const FeedError& error);     // "Rejected(\"bad cron\")", "NotFound"

// A feed job's reply: its body (a view into `reply`) for a 2xx text reply, else the error.
std::expected<std::string_view, FeedError> feed_rest_outcome(const session::RestReply& reply);

}  // namespace velmar::feed_service
