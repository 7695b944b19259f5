#include "access/velmar_user/user_service.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "access/identity/avatar_feed.hpp"
#include "base/panic.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/loopback_backend.hpp"
#include "tests/support/fixtures.hpp"

namespace velmar::velmar_user::service_tests {

using principals::AvatarKey;
using principals::PrincipalId;

// A 6 x 4 PNG, the two outer columns on each side red, the middle square green.
std::string service_photo_png() {
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool edge = x == 0 || x == 5;
            rgba.insert(rgba.end(), {std::uint8_t(edge ? 255 : 0), std::uint8_t(edge ? 0 : 200), 0, 255});
        }
    std::string file;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) { static_cast<std::string*>(context)->append(static_cast<char*>(data), size); },
        &file, 6, 4, 4, rgba.data(), 6 * 4);
    return file;
}

std::string service_word(const principals::UserAnswer& answer) {
    if (const auto* users = std::get_if<principals::UsersAnswer>(&answer))
        return fmt::format("Users {}", users->users.size());
    if (const auto* me = std::get_if<principals::MeAnswer>(&answer)) return "Me " + me->user.principal.id;
    if (const auto* tile = std::get_if<principals::TileAnswer>(&answer)) {
        // The tile's centre pixel tells whether the crop kept only the green square.
        const std::size_t centre = (std::size_t{tile->px / 2} * tile->px + tile->px / 2) * 4;
        return fmt::format("Tile {} {},{},{}", tile->px, tile->image.rgba[centre], tile->image.rgba[centre + 1],
                           tile->image.rgba[centre + 2]);
    }
    if (std::holds_alternative<principals::NoPhotoAnswer>(answer)) return "NoPhoto";
    const auto& failed = std::get<principals::FailedAnswer>(answer);
    return fmt::format("Failed {} {}", identity::describe(failed.error), failed.ticket);
}

// The live service over a real REST pool against the loopback HTTP backend.
class LiveUsers : public ::testing::Test {
protected:
    void SetUp() override { start_service({}); }

    void start_service(UserService::ThreadStarter starter) {
        http = test_support::HttpBackend::start([this](const test_support::HttpSeen& seen) {
            std::lock_guard guard(routes_lock);
            const auto route = routes.find(seen.target);
            if (route == routes.end()) return test_support::HttpAnswer{.status = 404};
            return test_support::HttpAnswer{.status = route->second.first, .body = route->second.second};
        });
        session::RestConfig config;
        config.base = http->base_url();
        config.workers = 1;  // one worker answers in the order asked
        config.token = [] { return std::optional<std::string>("token"); };
        users = UserService::start(std::make_shared<session::RestPool>(session::RestPool::start_ungated(config)),
                                   std::move(starter));
    }
    void route(const std::string& target, unsigned status, std::string body) {
        std::lock_guard guard(routes_lock);
        routes[target] = {status, std::move(body)};
    }
    // Drains like the frame pump until `count` answers came or the time is up.
    std::vector<std::string> pump_until(std::size_t count) {
        std::vector<std::string> words;
        test_support::wait_until([&] {
            drain_into(words);
            return words.size() >= count;
        });
        return words;
    }
    void drain_into(std::vector<std::string>& words) {
        users->drain();
        for (const auto& answer : users->take_answers()) words.push_back(service_word(answer));
    }
    std::size_t requests_to(std::string_view target) const {
        std::size_t count = 0;
        for (const auto& seen : http->requests()) count += seen.target == target;
        return count;
    }

    std::mutex routes_lock;
    std::map<std::string, std::pair<unsigned, std::string>> routes;
    std::unique_ptr<test_support::HttpBackend> http;
    std::unique_ptr<UserService> users;
    const PrincipalId ada = PrincipalId::user("ada@x.org");
    const PrincipalId bo = PrincipalId::user("bo@x.org");
};

TEST_F(LiveUsers, DeferredRequestsAreFetchedOnceAfterTheListingAndTiledAtEachSize) {
    route("/api/auth/user", 200, R"([{"id":7,"email":"ada@x.org","name":"Ada"},{"id":8,"email":"bo@x.org"}])");
    route("/api/auth/user/id/0", 200, R"({"id":7,"email":"ada@x.org","name":"Ada"})");
    route("/api/auth/user/id/7/avatar/240x240", 200, service_photo_png());

    // Before activation nothing is sent: the refreshes and the photo requests wait.
    users->refresh();
    users->refresh();
    EXPECT_EQ(users->request_photo(AvatarKey::of(ada), 8), 3u);
    users->request_photo(AvatarKey::of(ada), 2);
    users->drain();
    EXPECT_TRUE(users->busy());
    EXPECT_EQ(http->request_count(), 0u);

    users->activate();
    auto words = pump_until(4);
    // The photo may be fetched and resampled before or after Me lands.
    ASSERT_FALSE(words.empty());
    EXPECT_EQ(words[0], "Users 2");
    std::sort(words.begin(), words.end());
    EXPECT_EQ(words, (std::vector<std::string>{"Me ada@x.org", "Tile 2 0,200,0", "Tile 8 0,200,0", "Users 2"}));
    EXPECT_EQ(requests_to("/api/auth/user/id/7/avatar/240x240"), 1u);
    EXPECT_EQ(users->me()->id, 7u);

    // A pair already answered gets a ticket and nothing else; a new size is resampled from the
    // kept photo without fetching it again.
    users->request_photo(AvatarKey::of(ada), 8);
    users->request_photo(AvatarKey::of(ada), 4);
    EXPECT_EQ(pump_until(1), std::vector<std::string>{"Tile 4 0,200,0"});
    // Whatever the service still had in hand is drained: nothing more was answered.
    std::vector<std::string> late;
    test_support::wait_until([&] {
        drain_into(late);
        return !users->busy();
    });
    EXPECT_TRUE(late.empty());
    EXPECT_EQ(requests_to("/api/auth/user/id/7/avatar/240x240"), 1u);
    EXPECT_FALSE(users->busy());
}

TEST_F(LiveUsers, AMissingPhotoIsAnsweredOnceAndRememberedAndFailuresNameTheirTicket) {
    route("/api/auth/user", 200, R"([{"id":8,"email":"bo@x.org"}])");
    route("/api/auth/user/id/0", 200, R"([{"id":8,"email":"bo@x.org"}])");  // a list where one user belongs
    users->activate();
    const auto first = pump_until(2);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0], "Users 1");
    EXPECT_TRUE(first[1].starts_with("Failed Malformed(\"reply does not match its request: Users(Ok([User { principal: "
                                     "User(\"bo@x.org\")"))
        << first[1];
    EXPECT_TRUE(first[1].ends_with(" 1"));

    // No route: 404, so one NoPhoto for both sizes, and later requests answer at once.
    users->request_photo(AvatarKey::of(bo), 8);
    users->request_photo(AvatarKey::of(bo), 16);
    EXPECT_EQ(pump_until(1), std::vector<std::string>{"NoPhoto"});
    const std::size_t sent = http->request_count();
    users->request_photo(AvatarKey::of(bo), 32);
    EXPECT_EQ(pump_until(1), std::vector<std::string>{"NoPhoto"});
    EXPECT_EQ(http->request_count(), sent);

    route("/api/auth/user", 401, "");
    route("/api/auth/user/id/0", 503, "");
    users->refresh();
    auto failed = pump_until(2);
    std::sort(failed.begin(), failed.end());
    EXPECT_EQ(failed, (std::vector<std::string>{"Failed NotAuthenticated 5", "Failed Unavailable(\"HTTP 503\") 5"}));
}

TEST_F(LiveUsers, NoResampleThreadIsFatal) {
    users.reset();
    try {
        start_service([](std::function<void()>) { return false; });
        ADD_FAILURE() << "the service started without its resample thread";
    } catch (const Panic& failure) {
        EXPECT_STREQ(failure.what(), "spawn velmar-user-scale");
    }
}

}  // namespace velmar::velmar_user::service_tests
