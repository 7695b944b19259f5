#pragma once
// The feed machine's REST jobs: what each one asks, and its reply decoded into a result that the
// frame thread only applies. Decoding runs in the job's finish step on a REST worker, on a copy
// of the job's kind, or inline on the frame thread when the finish step gave nothing.
//
//   FeedJobResult result = decode_job_reply(kind, reply, decoder);   // REST worker
//   machine.apply_result(job, std::move(result));                    // frame thread
#include <cstdint>
#include <expected>
#include <string>
#include <variant>
#include <vector>

#include "feeds/velmar_wire/feed_update.hpp"
#include "feeds/velmar_wire/history_page.hpp"
#include "net/pipeline/scheduled.hpp"
#include "net/session/rest.hpp"

namespace velmar::velmar_wire {

struct FeedJob {
    struct Listing {};
    struct Cancel {
        std::uint64_t request = 0;
        std::string id;
    };
    struct PublishNow {
        std::uint64_t request = 0;
        std::string topic;
    };
    // The listing read after a cancel whose reply was lost: whether the schedule is still there.
    struct CancelCheck {
        std::uint64_t request = 0;
        std::string id;
    };
    struct Create { std::uint64_t request = 0; };
    struct History { FeedAddress address; };
    std::variant<Listing, Cancel, PublishNow, CancelCheck, Create, History> value;
};

struct FeedJobResult {
    struct History { HistoryPage page; };
    struct Listing { std::expected<std::vector<pipeline::ScheduleEntry>, std::string> entries; };
    struct Done {
        std::uint64_t request = 0;
        std::expected<void, FeedError> result;
        bool lost = false;  // sent, and no answer came back: the server may have done it
    };
    struct Created {
        std::uint64_t request = 0;
        std::expected<std::string, FeedError> result;
    };
    std::variant<History, Listing, Done, Created> value;
};

FeedJobResult decode_job_reply(const FeedJob& job, const session::RestReply& reply,
                               const feed_service::DocumentDecoder& decode_document);

// A listed schedule whose scheduler status is pending or OK.
inline bool listed_healthy(const pipeline::ScheduleEntry& entry) {
    return entry.status.kind == pipeline::ScheduleStatus::Kind::kPending ||
           entry.status.kind == pipeline::ScheduleStatus::Kind::kOk;
}

// The REST transport's form of a schedule request (POST or DELETE with its JSON body).
session::RestRequest rest_request_of(const pipeline::ScheduleRequest& request);

}  // namespace velmar::velmar_wire
