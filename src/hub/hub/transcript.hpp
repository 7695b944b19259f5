#pragma once
// Every entry the hub shows, keyed by entry id, with the revision rule the pane relies on: an
// entry's revision moves exactly when something visible in it changed, so a model rebuild can
// skip entries whose revision it has already seen.
//
//   transcript.upsert(TranscriptEntry::make(id, channel, time, "message", text).with_payload(std::move(p)));
//   if (payload_changed) transcript.replace_payload(id, std::move(p2));  // bumps the revision
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace velmar::hub {

// The base of every entry payload; readers test the concrete type with dynamic_cast.
class EntryPayload {
public:
    virtual ~EntryPayload() = default;
};

struct TranscriptEntry {
    std::uint64_t id = 0;
    std::uint64_t channel = 0;
    std::int64_t time = 0;
    std::string_view kind;  // always one of the program's static kind names
    std::string text;
    std::optional<std::uint64_t> reply_to;
    std::shared_ptr<const EntryPayload> payload;
    std::uint32_t revision = 0;

    static TranscriptEntry make(std::uint64_t id, std::uint64_t channel, std::int64_t time, std::string_view kind,
                                std::string text);
    TranscriptEntry with_payload(std::shared_ptr<const EntryPayload> value) &&;

    template <class P>
    const P* payload_as() const noexcept {
        return dynamic_cast<const P*>(payload.get());
    }
};

class Transcript {
public:
    const TranscriptEntry* get(std::uint64_t id) const;
    TranscriptEntry* get_mut(std::uint64_t id);  // only text appends, which keep the revision
    // Replaces by id; the revision stays when kind, text, time and reply link are unchanged and
    // advances by one otherwise. The new entry's payload (or none) is the one kept.
    void upsert(TranscriptEntry entry);
    // Advances the revision; does nothing for an unknown id.
    void replace_payload(std::uint64_t id, std::shared_ptr<const EntryPayload> payload);
    void remove(std::uint64_t id);

    std::size_t size() const noexcept { return entries_.size(); }
    auto begin() const noexcept { return entries_.begin(); }
    auto end() const noexcept { return entries_.end(); }

private:
    std::map<std::uint64_t, TranscriptEntry> entries_;
};

// "HH:MM" in UTC; times before the epoch still give a clock time.
std::string format_time_of_day(std::int64_t time);

}  // namespace velmar::hub
