// The rail's channels, the member directory and the agents' activity, derived from the rows.
#include <algorithm>

#include "hub/hub/session.hpp"
#include "net/pipeline/collections.hpp"

namespace velmar::hub {
namespace {

bool same_principal(const PrincipalId& a, const PrincipalId& b) { return a.kind == b.kind && a.id == b.id; }

}  // namespace

// Empty both when the directory has no such user and when the user has no number.
std::optional<std::uint32_t> HubSession::user_number() const {
    const principals::User* user = directory_user(user_id_);
    return user != nullptr ? user->id : std::nullopt;
}

// Rebuilds the whole list from the raw rows, skipping those the user should not see. It reads the
// grants, users and sessions, so it has to run again after any of them changes.
void HubSession::rebuild_channels() {
    const std::optional<std::uint32_t> number = user_number();
    // One normalisation of the user's own mailbox, the same one the follow step subscribes by.
    const std::string own_mailbox = pipeline::email_channel_key(user_id_);
    std::vector<HubChannelEntry> channels;
    channels.reserve(channel_rows_.size());
    for (const ChannelRow& row : channel_rows_) {
        std::string name;
        std::vector<PrincipalId> extra;
        ChannelKind kind = ChannelKind::kChannel;
        // Kinds 0 and 1 are named by a path, kind 2 by a pair of user numbers, and the rest belong
        // to an agent session.
        if (row.kind <= 1) {
            const std::string_view path = row.name;
            if (!pipeline::mailbox_channel_listed(row.channel_type, path, user_id_)) continue;
            // Grants filter only once they are known; until then the rows pass. The user's own
            // mailbox is exempt.
            if (grants_known_ && path != own_mailbox && !protocol::grant_reads_channel(grants_, row.key)) continue;
            name = pipeline::path_leaf_name(path);
            kind = row.kind == 0 ? ChannelKind::kChannel : ChannelKind::kMailbox;
        } else if (row.kind == 2) {
            const auto pair = pipeline::direct_channel_pair(row.name);
            // Drops a direct channel if its name is no pair, if the user's own number is unknown,
            // or if the user is not one of the two.
            if (!pair || !number || (pair->first != *number && pair->second != *number)) continue;
            // For the pair 4 and 9 and user number 9, the peer is 4.
            const std::uint32_t peer = pair->first == *number ? pair->second : pair->first;
            auto by_number = [&](std::uint32_t wanted) -> const principals::User* {
                for (const principals::User& user : users_)
                    if (user.id == wanted) return &user;
                return nullptr;
            };
            const principals::User* peer_user = by_number(peer);
            // A peer absent from the directory leaves the raw row name as the title.
            name = peer_user != nullptr ? peer_user->display : row.name;
            for (const std::uint32_t member : {pair->first, pair->second})
                if (const principals::User* user = by_number(member)) extra.push_back(PrincipalId::user(user->principal.id));
            kind = ChannelKind::kDirect;
        } else {
            const auto session = std::find_if(sessions_.begin(), sessions_.end(),
                                              [&](const SessionRow& s) { return s.input_channel == row.key; });
            // An agent channel is listed only while a session takes its input from it.
            if (session == sessions_.end()) continue;
            const bool own = session->owner && number && *session->owner == *number;
            // The owner sees the session whatever the grants say.
            if (!own && grants_known_ && !protocol::grant_reads_session(grants_, session->key)) continue;
            name = session->display_name.empty() ? row.name : session->display_name;
            kind = ChannelKind::kAgent;
        }
        std::vector<PrincipalId> members = row.members;
        // The two people of a direct channel are added only where the row does not already list
        // them, so no member appears twice on their account.
        for (PrincipalId& member : extra)
            if (std::none_of(members.begin(), members.end(), [&](const PrincipalId& m) { return same_principal(m, member); }))
                members.push_back(std::move(member));
        channels.push_back(HubChannelEntry{std::move(name), std::move(members), row.access, channel_names_.intern(row.key),
                                      protocol::grant_deletes_channel(grants_, row.key), kind});
    }
    channels_ = std::move(channels);
}

// Returns whether the rail's ids, their order or their deletable flags changed. The first call
// goes through even with an empty list, because knowing the grants turns the filter on.
bool HubSession::set_grants(std::vector<protocol::GrantRow> grants) {
    if (grants_known_ && grants == grants_) return false;
    grants_ = std::move(grants);
    grants_known_ = true;
    // Taken before the rebuild, which replaces channels_.
    std::vector<std::pair<std::uint64_t, bool>> before;
    for (const HubChannelEntry& channel : channels_) before.emplace_back(channel.id, channel.deletable);
    rebuild_channels();
    // Equal sizes are also what keeps the indexing below in range.
    if (before.size() != channels_.size()) return true;
    for (std::size_t at = 0; at < before.size(); ++at)
        if (before[at] != std::pair{channels_[at].id, channels_[at].deletable}) return true;
    return false;
}

// Puts directory users first and session members last, adding the user in between if no entry has
// that id. Lookups take the first match, so this order decides which entry wins.
void HubSession::rebuild_members() {
    members_ = user_members_;
    if (std::none_of(members_.begin(), members_.end(), [&](const HubMember& m) { return m.key.id == user_id_; }))
        members_.push_back(HubMember{PrincipalId::user(user_id_), user_id_, std::nullopt, true, false});
    members_.insert(members_.end(), session_members_.begin(), session_members_.end());
}

// The model holds pointers into the given state, so the caller must keep that state alive as long
// as the model.
HubModel HubSession::build_model(const HubState& state, std::optional<std::uint64_t> selection,
                                 const KindTable& kinds) const {
    const HubMember me{me_.principal, me_.display, std::nullopt, true, false};
    const std::vector<ChannelActivity> activity = channel_activity();
    return HubModel::build({transcript_, channels_, members_, me, state, selection, kinds, activity});
}

// Gives one record per session whose input channel is set and already has a number.
std::vector<ChannelActivity> HubSession::channel_activity() const {
    std::vector<ChannelActivity> activity;
    for (const SessionRow& row : sessions_) {
        if (!row.input_channel) continue;
        const auto channel = channel_names_.lookup(*row.input_channel);
        if (!channel) continue;
        const auto state = conversation_states_.find(row.key);
        const int code = state != conversation_states_.end() ? state->second : -1;  // -1: no state known
        const auto stored = open_questions_.find(row.key);
        std::optional<ChoiceRequest> question;
        if (stored != open_questions_.end()) question = stored->second.question;
        // Without an open question, an unknown state or code 2 gives no record. An open question
        // is reported whatever the code.
        if (!question && (code == -1 || code == 2)) continue;
        // Code 0 is shown as 1 and code 1 as 2; anything else, including an unknown state, becomes
        // 0.
        const std::uint8_t shown = code == 0 ? 1 : (code == 1 ? 2 : 0);
        activity.push_back(ChannelActivity{std::move(question), *channel, shown});
    }
    return activity;
}

}  // namespace velmar::hub
