/*
 * Keeps entries in a map ordered by id and decides when their revision moves. New content comes in
 * through upsert, which compares it with the stored entry. replace_payload compares nothing and
 * counts each call for a known id as a change.
 */
#include "hub/hub/transcript.hpp"

#include <fmt/format.h>

namespace velmar::hub {

// The kind is a view whose characters aren't copied, so they must outlive the entry.
TranscriptEntry TranscriptEntry::make(std::uint64_t id, std::uint64_t channel, std::int64_t time, std::string_view kind,
                                      std::string text) {
    TranscriptEntry entry;
    entry.id = id;
    entry.channel = channel;
    entry.time = time;
    entry.kind = kind;
    entry.text = std::move(text);
    return entry;
}

TranscriptEntry TranscriptEntry::with_payload(std::shared_ptr<const EntryPayload> value) && {
    payload = std::move(value);
    return std::move(*this);
}

const TranscriptEntry* Transcript::get(std::uint64_t id) const {
    const auto found = entries_.find(id);
    return found == entries_.end() ? nullptr : &found->second;
}

TranscriptEntry* Transcript::get_mut(std::uint64_t id) {
    const auto found = entries_.find(id);
    return found == entries_.end() ? nullptr : &found->second;
}

void Transcript::upsert(TranscriptEntry entry) {
    const auto found = entries_.find(entry.id);
    if (found == entries_.end()) {
        entries_.emplace(entry.id, std::move(entry));
        return;
    }
    const TranscriptEntry& old = found->second;
    const bool same = old.kind == entry.kind && old.text == entry.text && old.time == entry.time &&
                      old.reply_to == entry.reply_to;
    // The stored revision is the base, and the one on the incoming entry is ignored. This has to
    // precede the assignment below, because old refers to the slot being overwritten.
    entry.revision = same ? old.revision : old.revision + 1u;
    found->second = std::move(entry);
}

void Transcript::replace_payload(std::uint64_t id, std::shared_ptr<const EntryPayload> payload) {
    TranscriptEntry* entry = get_mut(id);
    if (entry == nullptr) return;
    entry->payload = std::move(payload);
    ++entry->revision;
}

void Transcript::remove(std::uint64_t id) { entries_.erase(id); }

std::string format_time_of_day(std::int64_t time) {
    // C++ division truncates toward zero, which would put -1 ms in minute 0. Rounding down gives
    // minute -1, then hour -1, and so 23:59.
    auto floor_div = [](std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); };
    auto floor_mod = [&](std::int64_t a, std::int64_t b) { return a - floor_div(a, b) * b; };
    const std::int64_t minutes = floor_div(time, 60'000);
    return fmt::format("{:02}:{:02}", floor_mod(floor_div(minutes, 60), 24), floor_mod(minutes, 60));
}

}  // namespace velmar::hub
