/*
 * Turns a REST reply into the result that fits the job behind it, and a schedule request into its
 * REST form. Apart from history pages, replies pass through feed_rest_outcome first, and a body is
 * parsed only on success. Request numbers are copied from job to result so that the answer can be
 * matched to its request.
 */
#include "feeds/velmar_wire/feed_job.hpp"

#include <utility>

namespace velmar::velmar_wire {

FeedJobResult decode_job_reply(const FeedJob& job, const session::RestReply& reply,
                               const feed_service::DocumentDecoder& decode_document) {
    // Has one overload per job kind, so a new kind in the variant does not compile until it is
    // handled here.
    struct Decode {
        const session::RestReply& reply;
        const feed_service::DocumentDecoder& decode_document;

        FeedJobResult operator()(const FeedJob::Listing&) const { return listing(); }
        FeedJobResult operator()(const FeedJob::CancelCheck&) const { return listing(); }
        FeedJobResult listing() const {
            const auto body = feed_service::feed_rest_outcome(reply);
            // Listing results carry their error as text, so an HTTP error is flattened to the same
            // form as a decoding error.
            if (!body) return {FeedJobResult::Listing{std::unexpected(feed_service::debug_text(body.error()))}};
            return {FeedJobResult::Listing{pipeline::decode_schedule_list(*body)}};
        }
        FeedJobResult operator()(const FeedJob::Cancel& cancel) const { return done(cancel.request); }
        FeedJobResult operator()(const FeedJob::PublishNow& publish) const { return done(publish.request); }
        FeedJobResult operator()(const FeedJob::Create& create) const {
            const auto body = feed_service::feed_rest_outcome(reply);
            if (!body) return {FeedJobResult::Created{create.request, std::unexpected(body.error())}};
            std::optional<pipeline::ScheduleEntry> entry = pipeline::decode_one_schedule(*body);
            // A successful status is not enough: without a readable schedule there is no id to
            // return, so the create is reported as rejected.
            if (!entry)
                return {FeedJobResult::Created{
                    create.request, std::unexpected(FeedError::rejected("the server's reply was not a schedule"))}};
            return {FeedJobResult::Created{create.request, std::move(entry->schedule_id)}};
        }
        FeedJobResult operator()(const FeedJob::History& history) const {
            return {FeedJobResult::History{decode_history_page(reply, history.address, decode_document)}};
        }

        FeedJobResult done(std::uint64_t request) const {
            const auto body = feed_service::feed_rest_outcome(reply);
            // A 500 and a broken connection both give the unavailable kind, so the lost flag is
            // taken from the reply itself.
            if (!body) return {FeedJobResult::Done{request, std::unexpected(body.error()), reply.failed() != nullptr}};
            return {FeedJobResult::Done{request, {}}};
        }
    };
    return std::visit(Decode{reply, decode_document}, job.value);
}

session::RestRequest rest_request_of(const pipeline::ScheduleRequest& request) {
    session::RestRequest rest;
    // Any method other than the exact text "DELETE" is sent as POST.
    rest.method = request.method == "DELETE" ? session::RestMethod::kDelete : session::RestMethod::kPost;
    rest.path = request.path;
    rest.body = request.body;
    return rest;
}

}  // namespace velmar::velmar_wire
