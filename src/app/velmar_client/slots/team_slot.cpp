/*
 * Runs the team feed on one of two arms behind a shared record, which each method borrows for its
 * whole call. Views queue commands in the record's access model; pump sends them through the
 * current arm's backend, then refreshes the pane state that tick and next_deadline read. Because
 * borrows never nest, nothing called while a method holds its write borrow may come back into the
 * slot.
 */
#include "app/velmar_client/slots/team_slot.hpp"

#include "access/velmar_access/access_mock.hpp"
#include "net/session/session.hpp"

namespace velmar::velmar_client {

// The live pointer decides, not `arm`; the factories set the two together, and the rest of the
// slot relies on them agreeing.
access::TeamsBackend& TeamSlotRecord::backend() {
    if (live) return *live;
    return *mock;
}

TeamSlot::TeamSlot(TeamSlotRecord record) : cell_(std::make_shared<SlotCell<TeamSlotRecord>>(std::move(record))) {}

TeamSlot TeamSlot::mock() { return mock(std::make_unique<velmar_access::AccessMock>()); }

TeamSlot TeamSlot::mock(std::unique_ptr<access::TeamsBackend> backend) {
    TeamSlotRecord record;
    record.arm = FeedArm::kMock;
    record.mock = std::move(backend);
    return TeamSlot(std::move(record));
}

// `live` must not be null: the methods dereference it on the strength of the arm alone.
TeamSlot TeamSlot::go_live(std::shared_ptr<LiveAccessArm> live, SayFn say) {
    say_or_stderr(std::move(say))(go_live_line(FedSlot::kTeam));
    TeamSlotRecord record;
    record.arm = FeedArm::kLive;
    record.live = std::move(live);
    return TeamSlot(std::move(record));
}

void TeamSlot::sync_identity(std::uint64_t version, const principals::User& identity) {
    auto record = cell_->write("team sync_identity");
    // The `opened` flag lets a first call with version 0 through, since identity_version also
    // starts at 0. After that only a new version reopens the feed; a changed identity under the
    // same version is ignored.
    if (record->opened && record->identity_version == version) return;
    record->opened = true;
    record->identity_version = version;
    // The mock's world has its own signed-in user; only the live feed is opened per identity.
    if (record->arm == FeedArm::kLive) record->live->open(identity);
}

void TeamSlot::adopt_directory(const principals::Directory& directory) {
    auto record = cell_->write("team adopt_directory");
    if (record->arm == FeedArm::kLive) record->live->adopt_directory(std::make_shared<const principals::Directory>(directory));
}

std::optional<std::int64_t> TeamSlot::job_due() {
    auto record = cell_->read("team job due");
    return record->arm == FeedArm::kLive ? record->live->job_due() : std::nullopt;
}

void TeamSlot::schedule_job() {
    auto record = cell_->write("team schedule job");
    if (record->arm == FeedArm::kLive) record->live->schedule_job();
}

std::optional<std::chrono::steady_clock::time_point> TeamSlot::next_deadline(std::chrono::steady_clock::time_point now,
                                                                             std::chrono::nanoseconds period) {
    auto record = cell_->read("team next_deadline");
    // What a view submitted goes out only with a pump, on either arm: without it a Share room's
    // watch would wait for whatever pumps next.
    const bool unsent = record->access.has_unsent();
    // A busy pane alone sets no deadline on the live arm, only unsent commands do; the mock also
    // asks for wakes while its pane or backend is busy.
    if (record->arm == FeedArm::kLive) return unsent ? velmar_client::next_deadline(now, period, true) : std::nullopt;
    return velmar_client::next_deadline(now, period, unsent || record->pane.busy() || record->mock->busy());
}

bool TeamSlot::tick() {
    auto record = cell_->read("team tick");
    // The pane starts in state 0, which counts as busy, so this holds on both arms until a pump
    // has brought the first answer.
    if (record->pane.busy()) return true;
    return record->arm == FeedArm::kLive ? record->live->ready() : record->mock->busy();
}

void TeamSlot::mirror_listed(const std::vector<std::pair<std::string, bool>>& listed) {
    auto record = cell_->write("team mirror");
    // A backend handed to mock() may be of another type; the cast then gives null and the listing
    // is ignored.
    auto* mock = record->arm == FeedArm::kMock ? dynamic_cast<velmar_access::AccessMock*>(record->mock.get()) : nullptr;
    if (!mock) return;
    for (const auto& [id, organisation] : listed) mock->set_general_access(velmar_access::asset_key("DASHBOARD", id), organisation);
}

bool TeamSlot::pump(std::uint64_t now_ms) {
    auto record = cell_->write("team pump");
    const bool changed = record->access.pump(record->backend(), now_ms);
    // The revision can also move when a notice is cleared, so only a move that leaves a text
    // counts. From 3 to 4 with a text adds 1; from 4 to 5 without one just updates notice_seen.
    // Several moves within one pump add 1 at most.
    if (record->access.rev_notice != record->notice_seen) {
        record->notice_seen = record->access.rev_notice;
        if (record->access.notice) ++record->refusals;
    }
    // The pane is idle once its first answer landed and no change is in flight.
    record->pane.state = record->access.ready ? 1 : 0;
    record->pane.request_pending = !record->access.busy.empty();
    return changed;
}

void TeamSlot::ingest(const session::SessionEvent& event) {
    // A read borrow is enough, as the record itself stays unchanged and only the feed behind its
    // pointer takes the event.
    auto record = cell_->read("team ingest");
    if (record->live) record->live->ingest(event);
}

std::uint64_t TeamSlot::refusals() { return cell_->read("team refusals")->refusals; }

std::optional<std::string> TeamSlot::refusal_text() { return cell_->read("team refusal_text")->access.notice; }

FeedArm TeamSlot::arm() { return cell_->read("team arm")->arm; }

}  // namespace velmar::velmar_client
