// The fault script's slow sign-ins over a long run: many held back at once share one thread of the
// backend, each answer still comes after its own delay, and one due sooner is not kept behind
// one due later. The client's side is a bare socket speaking the client's own frames.
#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/session/frames.hpp"
#include "tests/support/fault_script.hpp"
#include "tests/support/fixtures.hpp"
#include "tests/support/loopback_backend.hpp"

namespace velmar::test_support {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

long threads_of_this_process() {
    return std::distance(std::filesystem::directory_iterator("/proc/self/task"), std::filesystem::directory_iterator{});
}

// One upgraded connection, driven from the test's thread: it adds no thread of its own.
class BareClient {
public:
    explicit BareClient(std::uint16_t port) {
        beast::get_lowest_layer(ws_).connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
        ws_.handshake("127.0.0.1", "/ws");
    }
    void send(const std::string& text) { ws_.write(asio::buffer(text)); }
    // The next text frame, or none when `limit` passed first.
    std::optional<std::string> next(std::chrono::milliseconds limit) {
        beast::flat_buffer buffer;
        std::optional<std::string> text;
        bool done = false;
        ws_.async_read(buffer, [&](beast::error_code ec, std::size_t) {
            done = true;
            if (!ec) text = beast::buffers_to_string(buffer.data());
        });
        io_.restart();
        io_.run_for(limit);
        if (!done) {
            // The read must end while what it writes to is still here.
            beast::get_lowest_layer(ws_).close();
            io_.restart();
            io_.run();
        }
        return text;
    }

private:
    asio::io_context io_;
    beast::websocket::stream<beast::tcp_stream> ws_{io_};
};

std::optional<std::string> secure_id_of(const std::optional<std::string>& frame) {
    if (!frame) return std::nullopt;
    auto decoded = session::decode_server_frame(*frame);
    if (!decoded) return std::nullopt;
    const auto* registration = std::get_if<session::Registration>(&decoded->message);
    return registration ? std::optional(registration->secure_id) : std::nullopt;
}

TEST(FaultScriptSlowSignIns, ManyHeldBackAtOnceShareOneThreadAndEachComesAfterItsDelay) {
    auto backend = WsBackend::start();
    FaultScript faults(*backend, sign_in_script({.secure_id = "S-1"}));
    const long threads_before = threads_of_this_process();

    // Every connection but the last is held back long; the last, signed in after them, briefly.
    constexpr int kHeld = 12;
    constexpr std::chrono::milliseconds kLong = 3s, kShort = 100ms;
    std::vector<std::unique_ptr<BareClient>> clients;
    std::vector<Clock::time_point> sent;
    for (int client = 0; client < kHeld; ++client) {
        faults.slow_sign_in(client + 1 < kHeld ? kLong : kShort);
        clients.push_back(std::make_unique<BareClient>(backend->port()));
        sent.push_back(Clock::now());
        clients.back()->send(session::write_registration_request("token-" + std::to_string(client)));
        ASSERT_TRUE(wait_until([&] { return faults.registrations() == client + 1; }, 10s));
    }
    EXPECT_LE(threads_of_this_process() - threads_before, 1) << "the answers held back wait on one thread";

    EXPECT_EQ(secure_id_of(clients.back()->next(20s)), "S-1");
    const auto short_answered = Clock::now();
    EXPECT_GE(short_answered - sent.back(), kShort);
    EXPECT_LT(short_answered, sent.front() + kLong) << "the answer due first is not held behind those due later";

    for (int client = 0; client + 1 < kHeld; ++client) {
        SCOPED_TRACE(testing::Message() << "connection " << client + 1);
        EXPECT_EQ(secure_id_of(clients[client]->next(20s)), "S-1");
        EXPECT_GE(Clock::now() - sent[client], kLong);
    }
    EXPECT_LE(threads_of_this_process() - threads_before, 1);
}

}  // namespace
}  // namespace velmar::test_support
