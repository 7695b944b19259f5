#pragma once
// The team slot: the one feed of the Teams & people window and of the Share rooms (roles,
// teams, members and grants), on the access mock or, live, on the access feed. The access pane
// keeps its state in the record and runs its own pump over the slot; the slot opens the feed for
// each new identity and tells the frame loop when it has work in hand.
//
//   TeamSlot teams = TeamSlot::mock();
//   teams.sync_identity(identity_version, me);   // before each access pump
//   if (teams.tick()) activity = true;
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "access/access/backend.hpp"
#include "access/access/pane.hpp"
#include "access/principals/directory.hpp"
#include "access/principals/principal.hpp"
#include "app/velmar_client/slots/slot.hpp"
#include "app/velmar_client/slots/small_helpers.hpp"

namespace velmar::session {
struct SessionEvent;
}

namespace velmar::velmar_client {

// The live access feed as the slot reaches it, besides the operations every arm answers.
class LiveAccessArm : public access::TeamsBackend {
public:
    // Opens the feed for the signed-in identity.
    virtual void open(principals::User identity) = 0;
    // The people the backend knows: the feed resolves the people it is handed through them from
    // now on, for this identity and the next.
    virtual void adopt_directory(std::shared_ptr<const principals::Directory> directory) = 0;
    virtual bool ready() const = 0;
    // The feed's next timed pump (Unix milliseconds), and that pump when it is due.
    virtual std::optional<std::int64_t> job_due() const = 0;
    virtual void schedule_job() = 0;
    // A session event of the team lane, for the next pump.
    virtual void ingest(const session::SessionEvent&) {}
};

// The access pane's progress as the slot reads it: idle once its first answer has landed
// (state 1) and no request is outstanding.
struct AccessPaneState {
    bool request_pending = false;
    std::uint8_t state = 0;  // 0 until the pane has its first answer
    bool reply_pending = false;
    bool flag = false;
    bool busy() const { return request_pending || state != 1 || reply_pending || flag; }
};

struct TeamSlotRecord {
    FeedArm arm = FeedArm::kMock;
    std::unique_ptr<access::TeamsBackend> mock;  // on kMock
    std::shared_ptr<LiveAccessArm> live;         // on kLive
    bool opened = false;
    std::uint64_t identity_version = 0;
    AccessPaneState pane;
    access::AccessPane access;  // the model the Share rooms and the Teams views read
    std::uint64_t refusals = 0;  // refused commands, counted as the pane's notice moves
    std::uint64_t notice_seen = 0;

    access::TeamsBackend& backend();
};

class TeamSlot {
public:
    // Over the seeded access mock.
    static TeamSlot mock();
    static TeamSlot mock(std::unique_ptr<access::TeamsBackend> backend);
    // Writes the go-live line and runs on the live feed.
    static TeamSlot go_live(std::shared_ptr<LiveAccessArm> live, SayFn say = {});

    void sync_identity(std::uint64_t version, const principals::User& identity);
    // The backend's people for the live feed; the mock keeps its own world.
    void adopt_directory(const principals::Directory& directory);
    // The live feed's next timed pump (Unix milliseconds) and that pump; none on the mock.
    std::optional<std::int64_t> job_due();
    void schedule_job();
    std::optional<std::chrono::steady_clock::time_point> next_deadline(std::chrono::steady_clock::time_point now,
                                                                       std::chrono::nanoseconds period);
    bool tick();
    // Hands a team-lane session event to the live feed; the mock takes none.
    void ingest(const session::SessionEvent& event);
    // The access pane's pump over the arm at `now_ms` (Unix milliseconds): sends what the views
    // queued and folds the answers in; true when anything changed.
    bool pump(std::uint64_t now_ms);
    // The listed dashboards' sharing (id, shared with the organisation), mirrored into the
    // access mock as "DASHBOARD" resources; the live feed reads the backend's own.
    void mirror_listed(const std::vector<std::pair<std::string, bool>>& listed);
    std::uint64_t refusals();
    std::optional<std::string> refusal_text();
    FeedArm arm();

    const RecordHandle<TeamSlotRecord>& handle() const { return cell_; }

private:
    explicit TeamSlot(TeamSlotRecord record);

    RecordHandle<TeamSlotRecord> cell_;
};

}  // namespace velmar::velmar_client
