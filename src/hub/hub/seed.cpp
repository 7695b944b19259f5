/*
 * Builds a fixed set of hub data: people and agents, channels, one user's layout and read marks,
 * and a day of transcript entries. The parts are separate functions tied together by literal ids,
 * so a channel id in channels() must match the one used in state() and transcript(), and the read
 * marks repeat the ids and times of transcript entries. The small builders at the end turn plain
 * arguments into entries with a payload, and transcript() collects their results. The directory
 * passed to transcript() is consulted just for photos, so it has to be filled before that call if
 * photos are to show.
 */
#include "hub/hub/seed.hpp"

#include <memory>

#include <fmt/format.h>

#include "hub/hub/live_message.hpp"
#include "hub/hub/live_records.hpp"

namespace velmar::hub {
namespace {

// Holds views, not copies, so the text behind them must outlive the struct. The constants below
// point to string literals, which do.
struct Person {
    std::string_view name;
    std::string_view address;
    std::optional<std::string_view> handle;
};
constexpr Person kA{"Maren Holt", "maren.holt@larkspur.example", "maren"};
constexpr Person kB{"Tobias Rennick", "tobias.rennick@larkspur.example", "tobias"};
// Has an address but no handle, and is a member without being in directory_people(). This covers
// the case of a known person for whom that list has no record.
constexpr Person kC{"Ilse Varga", "ilse.varga@larkspur.example", std::nullopt};
constexpr std::string_view kD = "Priya Anand";  // comments, but is no member and has no address
constexpr std::string_view kCommentaryId = "commentary-agent";
constexpr std::string_view kCommentaryName = "Commentary Agent";
constexpr std::string_view kMailboxId = "mailbox-agent";
constexpr std::string_view kMailboxName = "Mailbox Agent";

// Milliseconds since midnight, with no date: at(9, 10) is 550 minutes, or 33,000,000. The long
// long factor makes the multiplication 64-bit.
constexpr std::int64_t at(int hour, int minute) { return (hour * 60 + minute) * 60'000LL; }

// The address is the person's identity, so changing it in the constants changes the key in
// members, channels and messages together.
PrincipalId user(const Person& person) { return PrincipalId::user(std::string(person.address)); }
PrincipalId pos_monitor(int number) { return PrincipalId::agent(fmt::format("pos-monitor-{}", number)); }

// Access stays unset unless a list is passed, which differs from passing an empty list. Of the
// channels below, just 401 passes one.
HubChannelEntry channel(std::uint64_t id, std::string_view name, ChannelKind kind, std::vector<PrincipalId> members,
                   std::optional<std::vector<PrincipalId>> access = std::nullopt) {
    return HubChannelEntry{std::string(name), std::move(members), std::move(access), id, true, kind};
}

// The common base of the entry builders. It attaches no payload; callers that need an author,
// attachment or run details add one to the result.
TranscriptEntry plain(std::uint64_t id, std::uint64_t channel, std::int64_t time, std::string_view kind,
                      std::string_view text) {
    return TranscriptEntry::make(id, channel, time, kind, std::string(text));
}

// Stamped 08:00, earlier than the other entries in each channel that has such a marker. An entry
// added there with an earlier time would precede its own day heading.
TranscriptEntry day(std::uint64_t id, std::uint64_t channel) {
    return plain(id, channel, at(8, 0), offline_kind::kDay, "Today");
}

constexpr std::string_view kReport =
    "## Larkspur Income — daily commentary\n\n"
    "Credit spreads tightened by **4 bp** on the day while duration was flat.\n\n"
    "- Investment grade led, financials outperforming\n"
    "- The EU book gave back part of Monday's gain\n"
    "- Cash stands at 2.1% after the coupon receipts\n";

}  // namespace

// Fills in the principal, name and display name and leaves the other fields at their defaults, the
// photo state included. The key's id is handed to the display name choice along with the name.
principals::User directory_entry(const PrincipalId& key, std::string_view name) {
    principals::User entry;
    entry.principal = key;
    entry.name = std::string(name);
    entry.display = principals::pick_display_name(std::nullopt, name, key.id);
    return entry;
}

namespace seed {

// Has a row for each kind that transcript() produces, so a new kind used there needs a row here
// too. Approvals ask for attention at all times, while routing requests do so when unread, which
// ties them to the read marks in state().
KindTable item_kinds() {
    using enum AttentionMode;
    return {
        {offline_kind::kMessage, KindRule{kNone, {}, true, true}},
        {offline_kind::kRun, KindRule{kNone, {}, true, false}},
        {offline_kind::kDay, KindRule{kNone, {}, true, false}},
        {kind::kToolCall, KindRule{kNone, {}, true, false}},
        {offline_kind::kSystemData, KindRule{kNone, {}, true, false}},
        {offline_kind::kApproval, KindRule{kAlways, "approve", false, false}},
        {offline_kind::kRouting, KindRule{kWhenUnread, "route", true, false}},
    };
}

// The online and photo flags are set by hand and are independent of the directory, which
// person_message asks for photos. The two can therefore disagree about the same person.
std::vector<HubMember> members() {
    const auto person = [](const Person& p, bool online, bool photo) {
        return HubMember{user(p), std::string(p.name),
                         p.handle ? std::optional<std::string>(*p.handle) : std::nullopt, online, photo};
    };
    const auto agent = [](PrincipalId key, std::string name) {
        return HubMember{std::move(key), std::move(name), std::nullopt, true, false};
    };
    return {person(kA, true, true),
            person(kB, true, true),
            person(kC, false, false),
            agent(PrincipalId::agent(std::string(kCommentaryId)), std::string(kCommentaryName)),
            agent(pos_monitor(1), fmt::format("POS Monitor {}", 1)),
            agent(pos_monitor(2), fmt::format("POS Monitor {}", 2)),
            agent(PrincipalId::agent(std::string(kMailboxId)), std::string(kMailboxName))};
}

// Shorter than the list of people in members(): the one without a handle has no record here, so a
// lookup in a directory holding just these records finds nothing for that person.
std::vector<principals::User> directory_people() {
    return {directory_entry(user(kA), kA.name), directory_entry(user(kB), kB.name)};
}

// The ids are the link to the rest of the data. Renumbering a channel here means changing its
// filing, muting and read mark in state() and its entries in transcript() as well.
std::vector<HubChannelEntry> channels() {
    using enum ChannelKind;
    const PrincipalId a = user(kA), b = user(kB), c = user(kC);
    const PrincipalId commentary = PrincipalId::agent(std::string(kCommentaryId));
    const PrincipalId mailbox = PrincipalId::agent(std::string(kMailboxId));
    return {channel(101, "larkspur-commentary", kChannel, {a, b, commentary}),
            channel(102, "commentary-agent-runs", kChannel, {a, commentary}),
            channel(103, "larkspur-pos-monitor", kChannel, {a, b, pos_monitor(1), pos_monitor(2)}),
            channel(104, "thematicmailbox", kMailbox, {a, mailbox}),
            channel(105, "careers", kMailbox, {a}),
            channel(106, "EU Equity Rebalance Check", kChannel, {a, b, c}),
            channel(201, kB.name, kDirect, {a, b}),
            channel(202, kC.name, kDirect, {a, c}),
            channel(301, kMailboxName, kAgent, {mailbox}),
            channel(401, "risk-private", kChannel, {b}, std::vector<PrincipalId>{b})};
}

// Describes the hub as one user left it. Filing a channel under a path is enough to name the
// section here; the set of sections itself is not filled.
HubState state() {
    HubState state;
    for (const std::uint64_t id : {101, 102, 103})
        state.layout.channel_sections[id] = "Trading Ops/Fixed Income/Commentary";
    for (const std::uint64_t id : {104, 105}) state.layout.channel_sections[id] = "Trading Ops/Fixed Income/Mailboxes";
    state.layout.channel_sections[106] = "Trading Ops/Equity";
    for (const std::uint64_t id : {201, 202, 301}) state.layout.channel_sections[id] = "Direct Messages";
    state.layout.muted_channels.insert(105);
    // Each mark names a channel, a time and an entry, and the last two must agree with
    // transcript(): entry 103 is the one written at 09:10. In channel 101 that leaves 104 to 108
    // after the mark.
    state.mark_read(101, at(9, 10), 103);
    state.mark_read(102, at(10, 7), 115);
    state.mark_read(103, at(8, 46), 123);
    // Stops at 136, just before the three routing requests 137 to 139, so these remain unread and
    // their kind's rule applies.
    state.mark_read(104, at(11, 20), 136);
    // The mark lies past approval 152, which is from 09:40. Its kind asks for attention
    // regardless, so having been read does not settle it.
    state.mark_read(106, at(9, 45), 153);
    state.mark_read(202, at(10, 7), 173);
    state.mark_read(301, at(10, 7), 183);
    // These are entry ids, not channel ids, although 106 exists as both. All three are run
    // entries; run 133 is left out and so stays collapsed.
    state.expanded_items = {106, 123, 135};
    return state;
}

// Entries are listed channel by channel, not in order of time, so the times alone place them
// within the day.
Transcript transcript(const principals::Directory& directory) {
    const auto person = [&](std::uint64_t id, std::uint64_t ch, std::int64_t time, std::string_view who,
                            std::string_view text) { return person_message(id, ch, time, who, text, directory); };
    // Entry ids must be unique across all channels, because a transcript looks entries up by id
    // alone. They may equal a channel id, as 101 does, since the two are separate number ranges.
    std::vector<TranscriptEntry> entries;
    // Commentary
    entries.push_back(day(101, 101));
    entries.push_back(person(102, 101, at(9, 0), kB.name, "Draft is ready for review."));
    entries.push_back(person(103, 101, at(9, 10), kB.name, "Numbers reconciled against the close."));
    entries.push_back(person(104, 101, at(9, 20), kB.name, "One outstanding query on the EU book."));
    entries.push_back(agent_message(105, 101, at(19, 0), "Run Report", "Daily signal to request Commentary Report"));
    entries.push_back(run_entry(106, 101, at(19, 1), kCommentaryName, "Report published", true, "39s", 64839, kReport));
    // This author has no address, so the message carries a name but no principal, and no photo is
    // looked up.
    entries.push_back(person(107, 101, at(19, 12), kD, "Reads well. Could we add a line on the hedging cost?"));
    entries.push_back(plain(108, 101, at(19, 30), offline_kind::kApproval, "Publish the commentary?"));
    // The commentary agent's runs
    entries.push_back(day(111, 102));
    entries.push_back(agent_message(112, 102, at(10, 0), kMailboxName, "Run 38536 complete."));
    entries.push_back(agent_message(113, 102, at(10, 5), kMailboxName,
                                    fmt::format("Run 38426 forwarded the application to {}.", kA.name)));
    entries.push_back(plain(114, 102, at(10, 6), kind::kToolCall, "→ calling fetch_positions"));
    entries.push_back(plain(115, 102, at(10, 7), offline_kind::kSystemData, "positions snapshot"));
    // POS monitor
    entries.push_back(day(121, 103));
    entries.push_back(person(122, 103, at(8, 45), kB.name, "Position snapshots are flowing again after the outage."));
    entries.push_back(run_entry(123, 103, at(8, 46), kCommentaryName, "No change", false, "2s", 64801,
                                "Scanned 412 positions: no limit moved since the last run."));
    // Thematic mailbox
    entries.push_back(day(131, 104));
    entries.push_back(email_message(132, 104, at(9, 14), "dev.null@fernhill.example", std::nullopt,
                                    "**Test** — please ignore this message."));
    entries.push_back(run_entry(133, 104, at(9, 15), kMailboxName, "No match", false, "3s", 38536,
                                "The message names no theme this mailbox routes."));
    entries.push_back(email_message(134, 104, at(11, 2), "jo.castell@fernhill.example", "castell_cv.pdf",
                                    "Hello,\n\nI would like to apply for the **graduate analyst** role. My CV is "
                                    "attached.\n\nKind regards,\nJo Castell"));
    entries.push_back(run_entry(135, 104, at(11, 3), kMailboxName, fmt::format("Forwarded to {}", kA.name), true, "6s",
                                38426, "The message is a job application with a CV: the careers rule matched."));
    entries.push_back(person(136, 104, at(11, 20), kA.name, "Thanks, I have passed it on to the graduate scheme."));
    entries.push_back(plain(137, 104, at(11, 30), offline_kind::kRouting, "Fund launch enquiry needs routing."));
    entries.push_back(plain(138, 104, at(11, 31), offline_kind::kRouting, "Press request needs routing."));
    entries.push_back(plain(139, 104, at(11, 32), offline_kind::kRouting, "Compliance query needs routing."));
    // Careers: one identical application a minute
    for (std::uint64_t n = 0; n < 7; ++n)
        entries.push_back(email_message(141 + n, 105, at(8, static_cast<int>(n)), "applications@larkspur.example",
                                        std::nullopt, "Application received"));
    // EU rebalance
    entries.push_back(day(151, 106));
    entries.push_back(plain(152, 106, at(9, 40), offline_kind::kApproval, "Rebalance?"));
    // Kept in a variable because the builder has no parameter for a reply. The link must be set
    // before the entry is moved into the list, and 152 is the approval request just above.
    TranscriptEntry approved = agent_message(153, 106, at(9, 45), kMailboxName, "Approved.");
    approved.reply_to = 152;
    entries.push_back(std::move(approved));
    // Private to B: never shown to the local user
    entries.push_back(day(191, 401));
    entries.push_back(person(192, 401, at(9, 30), kB.name, "Limits draft v2 is up; comments by Friday."));
    entries.push_back(person(193, 401, at(9, 35), kB.name, "Flag anything above 2% tracking error."));
    entries.push_back(plain(194, 401, at(9, 40), offline_kind::kRouting, "Limits breach memo needs routing."));
    // Direct messages
    entries.push_back(day(161, 201));
    entries.push_back(person(162, 201, at(10, 0), kB.name, "Are you around this afternoon?"));
    entries.push_back(person(163, 201, at(10, 10), kB.name, "Never mind — found it."));
    entries.push_back(day(171, 202));
    entries.push_back(person(172, 202, at(10, 5), kC.name, "Have you got a minute for the rebalance memo?"));
    entries.push_back(person(173, 202, at(10, 7), kA.name, "Sure — send it over."));
    entries.push_back(day(181, 301));
    entries.push_back(agent_message(182, 301, at(10, 5), kMailboxName, "Routing rules reloaded — 14 groups active."));
    entries.push_back(person(183, 301, at(10, 7), kA.name, "Thanks. Route press requests to me this week."));

    Transcript transcript;
    for (TranscriptEntry& entry : entries) transcript.upsert(std::move(entry));
    return transcript;
}

// Matches the full name exactly, including case. Anyone outside the three constants yields no
// address, which person_message accepts.
std::optional<std::string> author_address(std::string_view name) {
    for (const Person* person : {&kA, &kB, &kC})
        if (person->name == name) return std::string(person->address);
    return std::nullopt;
}

// Goes from name to address, from address to principal, and from principal to directory record. If
// the address is missing, the author stays unset; if just the record is missing, the author is
// kept and the photo flag is false.
TranscriptEntry person_message(std::uint64_t id, std::uint64_t channel, std::int64_t time, std::string_view author,
                               std::string_view text, const principals::Directory& directory) {
    HubItem item;
    if (auto address = author_address(author)) item.author = PrincipalId::user(std::move(*address));
    item.name = std::string(author);
    if (item.author) {
        const principals::User* entry = directory.get(*item.author);
        item.has_photo = entry != nullptr && entry->photo == principals::PhotoState::kPresent;
    }
    return plain(id, channel, time, offline_kind::kMessage, text)
        .with_payload(std::make_shared<const HubItem>(std::move(item)));
}

// Sets a name and the assistant flag but no principal, so the name need not belong to a member:
// "Run Report" is used this way.
TranscriptEntry agent_message(std::uint64_t id, std::uint64_t channel, std::int64_t time, std::string_view name,
                              std::string_view text) {
    HubItem item;
    item.name = std::string(name);
    item.from_assistant = true;
    return plain(id, channel, time, offline_kind::kMessage, text)
        .with_payload(std::make_shared<const HubItem>(std::move(item)));
}

// The sender's address is stored as the display name and not as a principal, so an email is not
// tied to a member even if the addresses match.
TranscriptEntry email_message(std::uint64_t id, std::uint64_t channel, std::int64_t time, std::string_view sender,
                              std::optional<std::string_view> attachment, std::string_view text) {
    HubItem item;
    item.name = std::string(sender);
    if (attachment) item.attachment = std::string(*attachment);
    item.is_email = true;
    return plain(id, channel, time, offline_kind::kMessage, text)
        .with_payload(std::make_shared<const HubItem>(std::move(item)));
}

// Attaches a RunInfo where the message builders attach a HubItem, so code reading payloads must
// ask for the type that fits the entry's kind.
TranscriptEntry run_entry(std::uint64_t id, std::uint64_t channel, std::int64_t time, std::string_view agent,
                          std::string_view outcome, bool success, std::string_view duration, std::uint32_t run,
                          std::string_view text) {
    RunInfo info;
    info.label = std::string(agent);
    info.detail = std::string(duration);
    // Pads to at least five digits: 421 becomes "00421", 64839 stays as it is, and a longer number
    // is not cut.
    info.code = fmt::format("{:05}", run);
    // An unsuccessful run is marked neutral, not failed; it stands for outcomes such as "No
    // change" or "No match".
    info.badge = std::pair{std::string(outcome), success ? RunStatus::kSuccess : RunStatus::kNeutral};
    return plain(id, channel, time, offline_kind::kRun, text)
        .with_payload(std::make_shared<const RunInfo>(std::move(info)));
}

}  // namespace seed
}  // namespace velmar::hub
