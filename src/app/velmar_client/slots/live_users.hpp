#pragma once
// The live user directory: the user service over its REST pool, started once the session is
// signed in, its answers folded into the App's people (the directory and the photos by avatar
// key) that the rail, the hub and the sharing rows read. Frame thread only.
//
//   LiveUsers users(velmar_user::UserService::start(pool));
//   if (users.drain(session.is_authenticated(), *app.users)) ...repaint what shows people...;
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace velmar::velmar_user {
class UserService;
}

namespace velmar::velmar_client {

struct DemoUsers;

class LiveUsers {
public:
    // The side each photo is asked for at; the readers resample it to what they draw.
    static constexpr std::uint32_t kPhotoSide = 120;
    using Say = std::function<void(std::string_view line)>;

    LiveUsers(std::unique_ptr<velmar_user::UserService> service, Say say);
    ~LiveUsers();

    // Starts the service at the first drain that is signed in; folds in what it answered since.
    // True when the people changed.
    bool drain(bool signed_in, DemoUsers& people);
    // Another user signed in: the previous one's people and photos go, and the service asks again.
    // The same user reported again (a reconnection): the service asks again, keeping what it has.
    void change_identity(std::string_view user, DemoUsers& people);
    bool busy() const;
    // Moves whenever the directory's people change.
    std::uint64_t revision() const noexcept { return revision_; }

private:
    std::unique_ptr<velmar_user::UserService> service_;
    Say say_;
    bool started_ = false;
    std::optional<std::string> identity_;
    std::uint64_t revision_ = 0;
};

}  // namespace velmar::velmar_client
