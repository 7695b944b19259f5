/*
 * Runs the wire feed's frame-loop step and answers the questions other code asks about it. State
 * sits in one record inside a shared cell, which each method opens for reading or writing under a
 * label. A landing pumps the model first, then queues a handed-over key and its promotion, and on
 * the live arm decodes raw frames, inline or through pool jobs that post to a mailbox. Keys,
 * promotions and flags wait in the record until their take method clears them.
 */
#include "app/velmar_client/slots/wire_slot.hpp"

#include <algorithm>
#include <unordered_set>

#include <fmt/core.h>

#include "app/velmar_client/shared/market_clocks.hpp"
#include "base/panic.hpp"
#include "feeds/velmar_wire/decode_lane.hpp"
#include "net/session/session.hpp"
#include "shell/ui_shell/perf.hpp"
#include "shell/ui_shell/worker_pool.hpp"

namespace velmar::velmar_client {

namespace {

constexpr std::string_view kDecodePanic = "the feed frame's decode panicked";

// A decoder that throws gives a failed fire, so the frame's number still lands.
DecodeResult decode(std::string text, const feed_service::DocumentDecoder& decoder) {
    // Both the inline and the pool path come through here, so the span times either one.
    const ui_shell::ScopedPerfSpan timed("wire.decode");
    return velmar_wire::decode_guarded(std::move(text), decoder);
}

}  // namespace

// Relies on the factories, which fill one of the two pointers for each arm; without a live client
// the mock is dereferenced unchecked.
WireBackend& WireFeed::backend() {
    if (live) return *live;
    return *mock;
}

WireSlot::WireSlot(FeedArm arm, std::unique_ptr<WireModel> model, std::unique_ptr<WireBackend> mock,
                   std::shared_ptr<LiveWireArm> live) {
    WireFeed record;
    record.arm = arm;
    record.mock = std::move(mock);
    record.live = std::move(live);
    record.model = std::move(model);
    cell_ = std::make_shared<SlotCell<WireFeed>>(std::move(record));
}

WireSlot WireSlot::mock(std::unique_ptr<WireModel> model, std::unique_ptr<WireBackend> offline) {
    return WireSlot(FeedArm::kMock, std::move(model), std::move(offline), nullptr);
}

WireSlot WireSlot::go_live(std::unique_ptr<WireModel> model, std::shared_ptr<LiveWireArm> live, SayFn say) {
    say_or_stderr(std::move(say))(go_live_line(FedSlot::kWire));
    return WireSlot(FeedArm::kLive, std::move(model), nullptr, std::move(live));
}

void WireSlot::set_worker(std::shared_ptr<ui_shell::WorkerPool> pool) {
    auto record = cell_->write("wire set_worker");
    record->pool = std::move(pool);
    // Pool and mailbox are set together because the pool path uses the mailbox without a check
    // whenever a pool is present.
    record->decoded = std::make_shared<ResultMailbox<std::pair<std::uint64_t, DecodeResult>>>();
}

bool WireSlot::land_decoded(std::uint64_t now_ms) {
    auto record = cell_->write("wire land_decoded");
    const bool changed = record->model->pump(record->backend(), now_ms);
    // A landing handles at most one key. Promotions queue up, but `landed_key` holds a single
    // value, so a newer key replaces one nobody took.
    if (auto key = record->model->take_handover_key()) {
        const auto entries = record->model->entries();
        const auto entry = std::ranges::find_if(entries, [&](const WireEntry& held) { return held.key == *key; });
        // A key whose entry is absent, removed or without a value still lands below; it is just
        // not promoted.
        if (entry != entries.end() && !entry->removed && entry->has_value)
            record->promotions.emplace_back(entry->channel, entry->title);
        // Moved only now, as the search above compares entries against it.
        record->landed_key = std::move(*key);
    }
    if (record->arm == FeedArm::kLive) {
        if (record->pool) decode_on_pool(*record);
        else decode_inline(*record);
    }
    // Frames landed here show through the model at the next pass.
    return changed;
}

void WireSlot::decode_on_pool(WireFeed& record) {
    // Results of earlier jobs land before new frames are taken, so a frame queued by such a
    // landing can be submitted in this same pass.
    for (auto& [number, frame] : record.decoded->take()) record.live->land_decoded(number, std::move(frame));
    std::vector<RawFeedFrame> raw = record.live->take_outputs();
    if (!raw.empty()) ui_shell::perf_mark("wire.decode.jobs", raw.size());
    for (RawFeedFrame& frame : raw) {
        ui_shell::PoolJob job;
        // Each frame gets a lane of its own; frame 7 runs in "wire.decode#7".
        job.lane = fmt::format("wire.decode#{}", frame.number);
        job.label = "feed";
        // The job owns its text and decoder and shares only the mailbox, so it never touches the
        // record from the pool thread. The lambda is mutable because it moves the text out.
        job.body = [number = frame.number, text = std::move(frame.text), decoder = record.live->document_decoder(),
                    cell = record.decoded](const ui_shell::WakeHook& wake) mutable {
            if (cell->post({number, decode(std::move(text), decoder)})) wake();
        };
        // Posts an error under the same number, so a frame whose job failed still gets an answer
        // at a later landing.
        job.on_failure = [number = frame.number, cell = record.decoded](const ui_shell::WakeHook& wake) {
            if (cell->post({number, std::unexpected(std::string(kDecodePanic))})) wake();
        };
        record.pool->submit(std::move(job), false);
    }
}

void WireSlot::decode_inline(WireFeed& record) {
    std::vector<RawFeedFrame> raw = record.live->take_outputs();
    // Warns only when there is a frame to decode, so idle passes without a pool do not use up the
    // single warning.
    if (!raw.empty()) warn_inline_once(record.warned_inline, WireSlot::kLogTarget, WireSlot::kInlineWarning);
    const feed_service::DocumentDecoder decoder = record.live->document_decoder();
    // Landing a frame may queue the next one (a fire that asks for its predecessor).
    while (!raw.empty()) {
        for (RawFeedFrame& frame : raw) record.live->land_decoded(frame.number, decode(std::move(frame.text), decoder));
        raw = record.live->take_outputs();
    }
}

void WireSlot::refresh_next_runs(std::uint64_t now_ms) {
    const std::string zone = system_zone_name().value_or("UTC");
    std::unordered_map<std::string, std::string> labels;
    {
        // The block closes the read before the cell is opened for writing below, so the two never
        // overlap in this call. Labels are gathered in a local map meanwhile.
        auto record = cell_->read("wire next runs");
        for (const WireEntry& entry : record->model->entries()) {
            if (!entry.recurring) continue;
            if (auto label = record->model->next_run_label(entry, now_ms, zone)) labels.emplace(entry.key, std::move(*label));
        }
    }
    cell_->write("wire next runs")->model->replace_next_runs(std::move(labels));
}

std::optional<std::chrono::steady_clock::time_point> WireSlot::next_deadline(std::chrono::steady_clock::time_point now,
                                                                             std::chrono::nanoseconds period) {
    auto record = cell_->read("wire next_deadline");
    // Must come before the line below, since a live slot has no mock to ask.
    if (record->arm == FeedArm::kLive) return std::nullopt;
    return velmar_client::next_deadline(now, period, record->mock->is_busy() || record->model->busy());
}

std::optional<std::int64_t> WireSlot::next_publication() {
    auto record = cell_->read("wire next publication");
    if (record->arm == FeedArm::kLive || !record->mock) return std::nullopt;
    return record->mock->next_publication();
}

std::optional<std::int64_t> WireSlot::next_due_ms() {
    std::optional<std::int64_t> due = next_publication();
    const std::optional<std::int64_t> command = cell_->read("wire command deadline")->model->command_deadline_ms();
    // The sooner time wins and a missing one is ignored: a publication at 5000 and a command at
    // 3000 give 3000, and a command alone gives its own time.
    if (command && (!due || *command < *due)) due = command;
    return due;
}

bool WireSlot::tick() {
    auto record = cell_->read("wire tick");
    const bool queued = record->live ? record->live->is_busy() : record->mock->is_busy();
    return queued || record->model->busy();
}

void WireSlot::ingest(const session::SessionEvent& event) {
    auto record = cell_->read("wire ingest");
    if (record->live) record->live->ingest(event);
}

void WireSlot::follow_feed(const dataview::FeedAddress& address) {
    auto record = cell_->write("wire follow feed");
    record->backend().follow(address);
}

void WireSlot::unfollow_feed(const dataview::FeedAddress& address) {
    auto record = cell_->write("wire unfollow feed");
    record->backend().unfollow(address);
}

std::vector<dataview::FeedEvent> WireSlot::take_feed_fires() {
    auto record = cell_->write("wire feed fires");
    return record->backend().take_fires();
}

std::optional<std::vector<std::string>> WireSlot::take_followed_channels() {
    // Taking clears the change on the client's side, so a second reader would miss it.
    auto record = cell_->read("wire followed channels");
    return record->live ? record->live->take_channels() : std::nullopt;
}

bool WireSlot::results_waiting() {
    auto record = cell_->read("wire results waiting");
    return record->arm == FeedArm::kLive && record->live && record->live->results_waiting();
}

NamePairs WireSlot::rows() { return cell_->read("wire rows")->model->names(); }

// Keeps the first entry of each title, in model order: "Curve", "Curve", "Fly" give two pairs.
// Untitled entries share the empty title and so collapse into one pair.
std::vector<std::pair<std::string, std::string>> WireSlot::feeds_publishing(std::string_view channel) {
    auto record = cell_->read("wire feeds publishing");
    std::vector<std::pair<std::string, std::string>> feeds;
    std::unordered_set<std::string> titles;
    for (const WireEntry& entry : record->model->entries()) {
        if (entry.removed || !entry.has_value || entry.publication_kind > 1 || entry.channel != channel) continue;
        if (titles.insert(entry.title).second) feeds.emplace_back(entry.channel, entry.title);
    }
    return feeds;
}

std::optional<std::string> WireSlot::take_landed_key() {
    // Reads and clears under one write, so a landed key is given out once.
    return std::exchange(cell_->write("wire landed key")->landed_key, std::nullopt);
}

// Hands out one promotion per call, oldest first; a caller that wants them all repeats until it
// gets none.
std::optional<std::pair<std::string, std::string>> WireSlot::take_promotion() {
    auto record = cell_->write("wire promotion");
    if (record->promotions.empty()) return std::nullopt;
    auto oldest = std::move(record->promotions.front());
    record->promotions.pop_front();
    return oldest;
}

void WireSlot::note_seeded_form_closed() { cell_->write("wire seeded form")->seeded_form_closed = true; }

void WireSlot::note_promotion_seen() { cell_->write("wire promotion seen")->promotion_seen = true; }

// A flag, not a counter: several notes before a take count as one.
bool WireSlot::take_promotion_seen() { return std::exchange(cell_->write("wire promotion seen")->promotion_seen, false); }

std::optional<std::pair<feed_service::FeedFire, feed_service::FeedFire>> WireSlot::mock_changes(
    const dataview::FeedAddress& address) {
    auto record = cell_->read("wire mock changes");
    // A live slot answers none here before the mock, which it does not have, is used.
    if (record->arm != FeedArm::kMock || !record->mock) return std::nullopt;
    return record->mock->last_two_fires(address);
}

bool WireSlot::take_seeded_form_closed() {
    return std::exchange(cell_->write("wire seeded form")->seeded_form_closed, false);
}

}  // namespace velmar::velmar_client
