#pragma once
// The live user source: who is signed in ("/api/auth/user/id/0"), the directory
// ("/api/auth/user") and each user's photo, fetched once at 240x240, decoded and cropped on the
// REST workers, kept (a bounded number of them) and resampled per requested size on the
// "velmar-user-scale" thread. Every call is on the frame thread and never waits.
//
//   auto users = UserService::start(rest_pool);
//   users->install_wake_hook([proxy] { proxy.post("users"); });
//   users->activate();                        // once the signed-in user's id is known
//   feed.ingest(*users);                      // each pump
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "access/identity/user_source.hpp"
#include "access/velmar_user/replies.hpp"
#include "net/session/rest.hpp"

namespace velmar::velmar_user {

struct ScaleLink;

class UserService final : public identity::UserSource {
public:
    // Where the resample worker runs when not on the service's own thread (tests); false when no
    // thread could be had, which is fatal. Empty: the service starts, owns and joins its thread.
    using ThreadStarter = std::function<bool(std::function<void()> work)>;

    static std::unique_ptr<UserService> start(std::shared_ptr<session::RestPool> rest, ThreadStarter starter = {});
    UserService(std::shared_ptr<session::RestPool> rest, ThreadStarter starter);  // use start()
    ~UserService() override;
    UserService(const UserService&) = delete;
    UserService& operator=(const UserService&) = delete;

    // Called by the REST pool's and the resample worker's threads when something is ready.
    void install_wake_hook(session::WakeHook hook);
    // Once, when the signed-in user's id is first known: sends what waited for it.
    void activate();

    void refresh() override;
    std::uint64_t request_photo(principals::AvatarKey key, std::uint32_t px) override;
    void drain() override;
    std::vector<principals::UserAnswer> take_answers() override { return std::exchange(answers_, {}); }
    bool busy() const override;

    const std::optional<principals::User>& me() const { return me_; }

private:
    // The kind of a REST job in flight, with what its reply needs.
    struct UsersJob { std::uint64_t ticket; };
    struct MeJob { std::uint64_t ticket; };
    struct PhotoJob { principals::AvatarKey key; std::uint64_t ticket; };
    using UserJob = std::variant<UsersJob, MeJob, PhotoJob>;
    struct Deferred { principals::AvatarKey key; std::uint32_t px; std::uint64_t ticket; };
    using SizedKey = std::pair<std::uint64_t, std::uint32_t>;

    void start_fetch(std::uint64_t ticket);
    void start_photo_fetch(principals::AvatarKey key, principals::UserId id, std::uint64_t ticket);
    // Steps shared by a fresh request and a flushed deferred one, once the pair is recorded.
    void serve(principals::AvatarKey key, std::uint32_t px, std::uint64_t ticket);
    void flush_deferred();
    void queue_request(UserJob job, session::RestRequest request);
    void apply(std::uint64_t job, UserReply reply);
    void apply_users(std::vector<principals::User> users);
    void apply_photo(principals::AvatarKey key, std::optional<principals::AvatarImage> image);
    void fail(const UserJob& job, principals::UserError error);
    void forget_key(std::uint64_t key);
    void apply_scaled(principals::AvatarKey key, std::uint32_t px, std::optional<principals::AvatarImage> image);

    std::optional<std::uint64_t> deferred_refresh_;
    std::optional<principals::User> me_;
    std::vector<Deferred> deferred_photos_;
    std::vector<std::pair<std::uint64_t, session::RestRequest>> outgoing_;
    std::vector<std::pair<std::shared_ptr<const principals::AvatarImage>, SizedKey>> resample_jobs_;
    std::vector<principals::UserAnswer> answers_;
    std::vector<SizedKey> photo_waiters_;
    std::map<std::uint64_t, UserJob> jobs_;
    std::unordered_map<std::uint64_t, principals::UserId> directory_ids_;
    // Decoded photos kept for resampling at any new size, for the run: none is ever dropped.
    std::unordered_map<std::uint64_t, std::shared_ptr<const principals::AvatarImage>> photos_;
    std::unordered_set<std::uint64_t> absent_;
    std::set<SizedKey> requested_;
    std::unordered_set<std::uint64_t> in_flight_;
    std::uint64_t job_counter_ = 0;
    std::uint64_t ticket_counter_ = 0;
    bool active_ = false;

    std::shared_ptr<session::RestPool> rest_;
    std::map<session::RestId, std::uint64_t> rest_jobs_;
    std::shared_ptr<ScaleLink> scale_;
    std::uint64_t outstanding_ = 0;  // resample jobs sent and not yet answered
    std::thread worker_;
};

}  // namespace velmar::velmar_user
