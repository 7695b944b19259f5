#include "access/velmar_user/user_service.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include <fmt/core.h>

#include "base/log.hpp"
#include "base/panic.hpp"
#include "base/thread_name.hpp"
#include "net/protocol/rest/paths.hpp"

namespace velmar::velmar_user {

namespace {

constexpr std::string_view kLog = "velmar_user";
constexpr std::string_view kMachineLog = "velmar_user::machine";

template <class... Ts>
struct Visit : Ts... {
    using Ts::operator()...;
};

}  // namespace

// The channels between the service and its resample worker, and the wake hook they share.
struct ScaleLink {
    struct Job {
        std::shared_ptr<const principals::AvatarImage> image;
        principals::AvatarKey key;
        std::uint32_t px;
    };
    struct Result {
        principals::AvatarKey key;
        std::uint32_t px;
        std::optional<principals::AvatarImage> image;
    };

    std::mutex lock;
    std::condition_variable job_ready;
    std::deque<Job> jobs;
    std::deque<Result> results;
    bool service_gone = false;
    bool worker_gone = false;

    std::mutex hook_lock;
    session::WakeHook hook;

    bool send(Job job) {
        {
            std::lock_guard guard(lock);
            if (worker_gone) return false;
            jobs.push_back(std::move(job));
        }
        job_ready.notify_one();
        return true;
    }
    std::vector<Result> take_results() {
        std::lock_guard guard(lock);
        std::vector<Result> taken(std::make_move_iterator(results.begin()), std::make_move_iterator(results.end()));
        results.clear();
        return taken;
    }
};

namespace {

void run_scale_worker(const std::shared_ptr<ScaleLink>& link) {
    set_current_thread_name("velmar-user-scale");
    session::lower_thread_priority();
    for (;;) {
        ScaleLink::Job job;
        {
            std::unique_lock guard(link->lock);
            link->job_ready.wait(guard, [&] { return link->service_gone || !link->jobs.empty(); });
            if (link->service_gone) {
                link->worker_gone = true;
                return;
            }
            job = std::move(link->jobs.front());
            link->jobs.pop_front();
        }
        std::optional<principals::AvatarImage> image;
        try {
            image = job.image->resized(job.px);
        } catch (...) {
            // The worker ends with its failure; the service logs each job it can no longer send.
            report_caught_panic(std::current_exception());
            std::lock_guard guard(link->lock);
            link->worker_gone = true;
            return;
        }
        job.image.reset();
        {
            std::lock_guard guard(link->lock);
            if (link->service_gone) {
                link->worker_gone = true;
                return;
            }
            link->results.push_back({job.key, job.px, std::move(image)});
        }
        std::lock_guard guard(link->hook_lock);
        if (link->hook) link->hook();
    }
}

principals::UserError error_of(const session::RestReply& reply) {
    using Code = principals::UserError::Code;
    if (const auto* failed = reply.failed()) return {Code::kUnavailable, failed->text};
    const std::uint16_t status = reply.status().value_or(0);
    if (status == 401) return {Code::kNotAuthenticated, {}};
    if (status == 403) return {Code::kPermissionDenied, {}};
    return {Code::kUnavailable, fmt::format("HTTP {}", status)};
}

}  // namespace

std::unique_ptr<UserService> UserService::start(std::shared_ptr<session::RestPool> rest, ThreadStarter starter) {
    return std::make_unique<UserService>(std::move(rest), std::move(starter));
}

UserService::UserService(std::shared_ptr<session::RestPool> rest, ThreadStarter starter)
    : rest_(std::move(rest)), scale_(std::make_shared<ScaleLink>()) {
    auto work = [link = scale_] { run_scale_worker(link); };
    bool started = false;
    if (starter) {
        started = starter(std::move(work));
    } else {
        try {
            worker_ = std::thread(std::move(work));
            started = true;
        } catch (const std::system_error&) {
            started = false;
        }
    }
    // A client that cannot have one more thread is in no state to go on.
    if (!started) panic("spawn velmar-user-scale");
}

UserService::~UserService() {
    {
        std::lock_guard guard(scale_->lock);
        scale_->service_gone = true;
    }
    scale_->job_ready.notify_one();
    {
        std::lock_guard guard(scale_->hook_lock);
        scale_->hook = nullptr;
    }
    // The worker leaves at its next look at the link, after at most the resample in hand.
    if (worker_.joinable()) worker_.join();
}

void UserService::install_wake_hook(session::WakeHook hook) {
    if (rest_) rest_->set_notify(hook);
    std::lock_guard guard(scale_->hook_lock);
    scale_->hook = std::move(hook);
}

void UserService::activate() {
    active_ = true;
    const std::uint64_t ticket = deferred_refresh_ ? *std::exchange(deferred_refresh_, std::nullopt) : ++ticket_counter_;
    start_fetch(ticket);
    flush_deferred();
    drain();
}

void UserService::refresh() {
    const std::uint64_t ticket = ++ticket_counter_;
    if (active_) start_fetch(ticket);
    else deferred_refresh_ = ticket;
    drain();
}

void UserService::start_fetch(std::uint64_t ticket) {
    queue_request(UsersJob{ticket}, session::RestRequest{.path = protocol::users_path()});
    queue_request(MeJob{ticket}, session::RestRequest{.path = protocol::user_path(0)});
}

void UserService::start_photo_fetch(principals::AvatarKey key, principals::UserId id, std::uint64_t ticket) {
    in_flight_.insert(key.value);
    queue_request(PhotoJob{key, ticket},
                  session::RestRequest{.path = protocol::avatar_path(id, "240x240"), .binary = true});
}

void UserService::queue_request(UserJob job, session::RestRequest request) {
    const std::uint64_t number = ++job_counter_;
    jobs_.emplace(number, job);
    outgoing_.emplace_back(number, std::move(request));
}

std::uint64_t UserService::request_photo(principals::AvatarKey key, std::uint32_t px) {
    const std::uint64_t ticket = ++ticket_counter_;
    if (absent_.contains(key.value)) {
        answers_.emplace_back(std::in_place_type<principals::NoPhotoAnswer>, key);
        return ticket;
    }
    if (!requested_.emplace(key.value, px).second) return ticket;
    if (!photos_.contains(key.value) && !in_flight_.contains(key.value) &&
        (!active_ || !directory_ids_.contains(key.value))) {
        // No id yet (or not signed in): fetched once the directory names the key.
        requested_.erase({key.value, px});
        deferred_photos_.push_back({key, px, ticket});
        return ticket;
    }
    serve(key, px, ticket);
    return ticket;
}

void UserService::serve(principals::AvatarKey key, std::uint32_t px, std::uint64_t ticket) {
    if (const auto photo = photos_.find(key.value); photo != photos_.end()) {
        resample_jobs_.emplace_back(photo->second, SizedKey{key.value, px});
        return;
    }
    if (!in_flight_.contains(key.value)) start_photo_fetch(key, directory_ids_.at(key.value), ticket);
    photo_waiters_.emplace_back(key.value, px);
}

void UserService::flush_deferred() {
    if (!active_) return;
    std::vector<Deferred> waiting;
    for (const Deferred& entry : std::exchange(deferred_photos_, {})) {
        if (!directory_ids_.contains(entry.key.value)) {
            waiting.push_back(entry);
            continue;
        }
        if (!requested_.emplace(entry.key.value, entry.px).second) continue;
        serve(entry.key, entry.px, entry.ticket);
    }
    deferred_photos_ = std::move(waiting);
}

void UserService::drain() {
    if (rest_) {
        for (session::RestCompletion& done : rest_->take_replies()) {
            const auto mapped = rest_jobs_.find(done.id);
            if (mapped == rest_jobs_.end()) continue;
            const std::uint64_t job = mapped->second;
            rest_jobs_.erase(mapped);
            UserReply* decoded = done.payload.get<UserReply>();
            apply(job, decoded ? std::move(*decoded) : UserReply{FailedReply{error_of(done.reply)}});
        }
    }
    for (ScaleLink::Result& result : scale_->take_results()) {
        if (outstanding_ > 0) --outstanding_;
        apply_scaled(result.key, result.px, std::move(result.image));
    }
    if (rest_) {
        for (auto& [job, request] : std::exchange(outgoing_, {})) {
            const bool binary = request.binary;
            const session::RestId id = rest_->submit_with_finish(std::move(request), [binary](session::RestReply reply) {
                auto decoded = finish_user_reply(std::move(reply), binary);
                return decoded ? session::Payload::of(std::move(*decoded)) : session::Payload{};
            });
            rest_jobs_.emplace(id, job);
        }
    }
    for (auto& [image, sized] : std::exchange(resample_jobs_, {})) {
        ++outstanding_;
        if (scale_->send({std::move(image), principals::AvatarKey{sized.first}, sized.second})) continue;
        --outstanding_;
        log::error(kLog, "[velmar-user] the resample worker is gone; tiles keep their initials");
    }
}

void UserService::apply(std::uint64_t job_number, UserReply reply) {
    const auto found = jobs_.find(job_number);
    if (found == jobs_.end()) return;
    const UserJob job = found->second;
    jobs_.erase(found);
    using Code = principals::UserError::Code;
    const auto mismatch = [&] {
        fail(job, {Code::kMalformed, "reply does not match its request: " + describe(reply)});
    };
    std::visit(Visit{
                   [&](const UsersJob&) {
                       auto* users = std::get_if<UsersReply>(&reply);
                       if (!users) return std::holds_alternative<FailedReply>(reply)
                                              ? fail(job, std::get<FailedReply>(reply).error)
                                              : mismatch();
                       if (!users->users) return fail(job, {Code::kMalformed, users->users.error()});
                       apply_users(std::move(*users->users));
                   },
                   [&](const MeJob&) {
                       auto* me = std::get_if<MeReply>(&reply);
                       if (!me) return std::holds_alternative<FailedReply>(reply)
                                           ? fail(job, std::get<FailedReply>(reply).error)
                                           : mismatch();
                       if (!me->user) return fail(job, {Code::kMalformed, me->user.error()});
                       me_ = *me->user;
                       answers_.emplace_back(std::in_place_type<principals::MeAnswer>, std::move(*me->user));
                   },
                   [&](const PhotoJob& photo) {
                       auto* image = std::get_if<PhotoReply>(&reply);
                       if (!image) return std::holds_alternative<FailedReply>(reply)
                                              ? fail(job, std::get<FailedReply>(reply).error)
                                              : mismatch();
                       apply_photo(photo.key, std::move(image->image));
                   },
               },
               job);
}

void UserService::apply_users(std::vector<principals::User> users) {
    directory_ids_.clear();
    for (principals::User& user : users) {
        const std::uint64_t key = principals::AvatarKey::hash(user.principal);
        if (user.id) directory_ids_.insert_or_assign(key, *user.id);
        if (absent_.contains(key)) user.photo = principals::PhotoState::kAbsent;
        else if (photos_.contains(key)) user.photo = principals::PhotoState::kPresent;
    }
    answers_.emplace_back(std::in_place_type<principals::UsersAnswer>, std::move(users));
    flush_deferred();
}

void UserService::apply_photo(principals::AvatarKey key, std::optional<principals::AvatarImage> image) {
    in_flight_.erase(key.value);
    if (!image) {
        forget_key(key.value);
        absent_.insert(key.value);
        answers_.emplace_back(std::in_place_type<principals::NoPhotoAnswer>, key);
        return;
    }
    auto shared = std::make_shared<const principals::AvatarImage>(std::move(*image));
    photos_.insert_or_assign(key.value, shared);
    std::erase_if(photo_waiters_, [&](const SizedKey& waiter) {
        if (waiter.first != key.value) return false;
        resample_jobs_.emplace_back(shared, waiter);
        return true;
    });
}

void UserService::forget_key(std::uint64_t key) {
    std::erase_if(photo_waiters_, [&](const SizedKey& waiter) { return waiter.first == key; });
    std::erase_if(requested_, [&](const SizedKey& pair) { return pair.first == key; });
}

void UserService::fail(const UserJob& job, principals::UserError error) {
    std::visit(Visit{
                   [&](const UsersJob& users) {
                       answers_.emplace_back(std::in_place_type<principals::FailedAnswer>, std::move(error), users.ticket);
                   },
                   [&](const MeJob& me) {
                       answers_.emplace_back(std::in_place_type<principals::FailedAnswer>, std::move(error), me.ticket);
                   },
                   [&](const PhotoJob& photo) {
                       // The other requests that waited on this fetch get no answer of their own;
                       // a later request starts a new fetch.
                       in_flight_.erase(photo.key.value);
                       forget_key(photo.key.value);
                       answers_.emplace_back(std::in_place_type<principals::FailedAnswer>, std::move(error), photo.ticket);
                   },
               },
               job);
}

void UserService::apply_scaled(principals::AvatarKey key, std::uint32_t px, std::optional<principals::AvatarImage> image) {
    if (image) {
        answers_.emplace_back(std::in_place_type<principals::TileAnswer>, std::move(*image), key, px);
        return;
    }
    requested_.erase({key.value, px});
    log::debug(kMachineLog, "[velmar-user] resample refused for {} at {}px; the tile keeps its initials",
               principals::describe(key), px);
}

bool UserService::busy() const {
    return !jobs_.empty() || !outgoing_.empty() || !resample_jobs_.empty() || deferred_refresh_.has_value() ||
           !answers_.empty() || outstanding_ > 0 || !deferred_photos_.empty();
}

}  // namespace velmar::velmar_user
