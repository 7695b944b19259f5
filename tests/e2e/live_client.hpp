#pragma once
// The real client started on its live arm against the loopback backend: its environment points
// the session and REST at the backend and keeps its files under a folder of the test; its standard
// error is read on a thread of its own, so a test can wait for a line while the client runs.
//
//   LiveClient client(home, {{"CHAT_URL", world.socket->url()}, {"REST_URL", world.rest->base_url()}});
//   ASSERT_TRUE(client.wait_for("[app] first frame presented"));
//   EXPECT_EQ(client.close(), 0);   // SIGTERM, as the window's close button
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace velmar::e2e {

class LiveClient {
public:
    // `env` is laid over the test's own environment after the client's defaults: the offscreen
    // driver, the live arm, data under `home`, a fixed zone and demo date. A value of none unsets.
    LiveClient(const std::filesystem::path& home, const std::map<std::string, std::optional<std::string>>& env);
    ~LiveClient();
    LiveClient(const LiveClient&) = delete;
    LiveClient& operator=(const LiveClient&) = delete;

    // True once standard error holds `text`; false after `limit` or when the client ended without it.
    bool wait_for(std::string_view text, std::chrono::seconds limit = std::chrono::seconds(60));
    std::string err() const;
    bool said(std::string_view text) const { return err().find(text) != std::string::npos; }
    // Asks the client to close and gives its exit status (128 + signal when it was killed after
    // `limit`).
    int close(std::chrono::seconds limit = std::chrono::seconds(60));
    // Waits for the client to end by itself (a golden run does) and gives its exit status.
    int wait_exit(std::chrono::seconds limit = std::chrono::seconds(280));
    // The client is still running.
    bool running();
    // Ends the client at once (SIGKILL).
    void kill();
    pid_t pid() const { return pid_; }

private:
    void read_loop(int fd);

    pid_t pid_ = -1;
    std::optional<int> exit_code_;
    std::thread reader_;
    mutable std::mutex lock_;
    std::condition_variable grew_;
    std::string err_;
    bool ended_ = false;
};

}  // namespace velmar::e2e
