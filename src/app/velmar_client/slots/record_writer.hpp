#pragma once
// Writes the workspace record ("workspace.json") on its own thread, so the frame thread only
// hands over the newest record. A record handed over but not yet taken is replaced by a newer
// one and never written. A failed write is reported on standard error and remembered until the
// persistence host asks, so that its next dirty tick writes again.
//
//   RecordWriter writer = RecordWriter::spawn();
//   if (writer.take_failed()) dirty = true;      // each dirty tick
//   writer.submit(workspace_file(folder), record);
//   writer.wait_idle();                          // after a forced hand-over only
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>
#include <thread>

#include "base/files.hpp"
#include "dashboard/dashboard_persist/user_state.hpp"

namespace velmar::velmar_client {

class RecordWriter {
public:
    using WriteFn = std::function<std::expected<void, FileReplaceError>(const std::filesystem::path&,
                                                                       const dashboard_persist::DashboardUserState&)>;
    using SayFn = std::function<void(std::string_view line)>;

    // Starts the "record-writer" thread. Dropping the writer writes what is still pending and
    // joins the thread. `write` and `say` replace the atomic file replace and standard error
    // (tests).
    static RecordWriter spawn(WriteFn write = {}, SayFn say = {});
    ~RecordWriter();
    RecordWriter(RecordWriter&&) = default;
    RecordWriter& operator=(RecordWriter&&) = delete;

    // Replaces any record the thread has not taken yet.
    void submit(std::filesystem::path path, dashboard_persist::DashboardUserState record) const;
    // Returns once nothing is pending and nothing is being written.
    void wait_idle() const;
    // Whether a write failed since the last call; reading clears it.
    bool take_failed() const;

    struct State;

private:
    explicit RecordWriter(std::shared_ptr<State> state, std::thread thread)
        : state_(std::move(state)), thread_(std::move(thread)) {}
    std::shared_ptr<State> state_;
    std::thread thread_;  // last: joined before the state goes
};

}  // namespace velmar::velmar_client
