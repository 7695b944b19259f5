/*
 * Describes the App's slots in one line of text each and logs a line at debug level when it
 * differs from the last one noted under that name. log_changes is the entry: it builds each text
 * with the helpers above it and hands it to note, which keeps the last text by name. Texts are
 * compared whole, so one changed detail logs the full line again, while a change the text does not
 * carry goes unlogged.
 */
#include "app/velmar_client/slots/live_state.hpp"

#include <fmt/format.h>

#include "access/access/pane.hpp"
#include "access/principals/directory.hpp"
#include "agentdata/sql_workspace/sql_workspace.hpp"
#include "agents/agent/workspace.hpp"
#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/studio/main_deck.hpp"
#include "app/velmar_client/frame/studio_handover.hpp"
#include "app/velmar_client/slots/agent_section.hpp"
#include "app/velmar_client/slots/demo_users.hpp"
#include "app/velmar_client/slots/held_slots.hpp"
#include "app/velmar_client/slots/team_slot.hpp"
#include "app/velmar_client/studio/define_section.hpp"
#include "app/velmar_client/studio/studio_host.hpp"
#include "app/velmar_client/viewer/root_viewer.hpp"
#include "base/log.hpp"
#include "dashboard/dashboard_view/chrome/chrome.hpp"
#include "explorer/explorer_view/explorer.hpp"
#include "feeds/wire/wire_model.hpp"

namespace velmar::velmar_client {
namespace {

// At most this many names a line; the rest are counted.
constexpr std::size_t kNamesShown = 12;

// The callback must return a std::string, since the separator joined to it is a plain character
// pointer. With 14 items the result is twelve names followed by " and 2 more"; with no items it is
// "none".
template <class Range, class Name>
std::string names(const Range& items, Name name) {
    std::string out;
    std::size_t count = 0;
    for (const auto& item : items) {
        // The count rises for items past the limit too, because the remainder below is taken from
        // it.
        if (count++ < kNamesShown) out += (out.empty() ? "" : ", ") + name(item);
    }
    if (count > kNamesShown) out += fmt::format(" and {} more", count - kNamesShown);
    return out.empty() ? "none" : out;
}

// Carries both the id and the display name, so renaming a session logs a new line, as does a
// change in the order of the rows.
std::string agents_text(AgentSlot& slot) {
    const agent::AgentWorkspace* workspace = slot_agents(slot);
    if (!workspace) return "no workspace";
    return names(workspace->rows(), [](const agent::AgentSession& row) { return row.session_id + " " + row.display_name; });
}

// Three states stay apart: "no workspace", "catalogue not read" and "catalogue none" for one that
// was read but has no schemas. A schema s with relations a and b, and no notices or runs, reads
// "catalogue s(a, b); notice -".
std::string data_text(DataSlot& slot) {
    const sql_workspace::SqlWorkspace* workspace = slot_workspace(slot);
    if (!workspace) return "no workspace";
    std::string text = "catalogue ";
    const auto& catalogue = workspace->catalogue();
    if (!catalogue) text += "not read";
    else
        text += names(catalogue->schemas, [](const agentdata::CatalogSchema& schema) {
            // The limit applies at each level on its own: up to twelve schemas, each with up to
            // twelve relations.
            return schema.name + "(" + names(schema.relations, [](const agentdata::CatalogRelation& r) { return r.name; }) + ")";
        });
    if (!workspace->stale_relations().empty())
        text += "; changed " + names(workspace->stale_relations(), [](const sql_workspace::RelationRef& relation) {
                    return relation.schema + "." + relation.relation;
                });
    text += "; notice " + (workspace->notices().empty() ? std::string("-") : workspace->notices().back());
    // What the shown tab's last run came to: rows a write affected, or the error it met.
    const sql_workspace::TabRun* run = workspace->current_tab() ? workspace->tab_run(*workspace->current_tab()) : nullptr;
    // An error takes precedence over an affected count, and a run with neither adds nothing. The
    // count is tested for presence, not value, so "affected 0" is still printed.
    if (run && run->error) text += "; error " + run->error->message;
    else if (run && run->affected) text += fmt::format("; affected {}", *run->affected);
    return text;
}

// Shows just the newest notice, so a further notice with the same text leaves the line as it was
// and logs nothing.
std::string feeds_text(WireSlot& slot) {
    const wire::WireModel* model = slot_feeds(slot);
    if (!model) return "no model";
    return names(model->entries, [](const auto& entry) { return entry.id; }) + "; notice " +
           (model->notices.empty() ? std::string("-") : model->notices.back().text) + "; views " +
           names(model->views, [](const wire::ViewOffer& view) { return view.dashboard + " \u203a " + view.title; });
}

std::string access_text(TeamSlot& slot) {
    // The pane below is a reference into this record, so the record has to stay in a local until
    // the text is built.
    auto record = slot.handle()->read("live state");
    const access::AccessPane& pane = record->access;
    return "teams " + names(pane.teams, [](const access::Team& team) { return fmt::format("{} ({} members)", team.name, team.members.size()); }) + "; notice " +
           pane.notice.value_or("-");
}

// The host may be absent because there is no deck, no Studio section, or a page of another type at
// that section; all three read "no Studio". built() has to be asked before studio() is used.
std::string define_text(App& app) {
    const std::optional<std::uint64_t> section = studio_section(app);
    Deck* deck = root_deck(app);
    auto* studio = deck && section ? dynamic_cast<StudioHost*>(&deck->page(*section)) : nullptr;
    if (!studio) return "no Studio";
    // The Studio builds its sections when it is first shown.
    if (!studio->built()) return "not opened";
    return names(studio->studio().define().explorer().model().nodes(), [](const explorer::ExplorerNode& node) { return node.id; });
}

// The directory's signed-in user and people, and what the rail of the main window shows of them.
std::string people_text(App& app, const DemoUsers& users) {
    const principals::User* me = users.directory.me();
    const std::string who =
        me ? fmt::format("me '{}'{}", me->display,
                         users.avatars.contains(principals::AvatarKey::hash(me->principal)) ? " with photo" : " without photo")
           : std::string("nobody signed in");
    std::string text = fmt::format("{}; {} people", who, users.directory.entries().size());
    // The window list is tested before front(), which is undefined on an empty container. If the
    // first window's viewer is not a RootViewer, the text ends without the rail part.
    auto* root = windows_of(app).empty() ? nullptr : dynamic_cast<RootViewer*>(windows_of(app).front().viewer.get());
    if (!root) return text;
    const dashboard_view::Chrome& chrome = root->stage().chrome();
    // Worked out from the rail's own state, apart from the directory's answer above. The two
    // halves of the line can therefore disagree, which shows a rail that lags behind the
    // directory.
    const bool photo = chrome.user_id && chrome.avatar_marks.contains(dashboard_view::user_avatar_hash(*chrome.user_id));
    return text + fmt::format("; rail '{}' {}", chrome.user_name, photo ? "with photo" : "with initials");
}

}  // namespace

void LiveStateLog::note(std::string_view slot, std::string text) {
    auto held = last_.find(slot);
    if (held != last_.end() && held->second == text) return;
    log::debug(kLiveStateLog, "[live] {}: {}", slot, text);
    // The text is moved into the store only after it has been compared and logged; moving it
    // earlier would log a moved-from string.
    if (held == last_.end()) last_.emplace(std::string(slot), std::move(text));
    else held->second = std::move(text);
}

void LiveStateLog::log_changes(App& app) {
    // Tested first so that no text is built while the log is off. The stored texts then stay as
    // they were, and the first pass after it is switched on logs what differs from them.
    if (!log::enabled(log::Level::kDebug, kLiveStateLog)) return;
    if (agent_of(app)) note("agents", agents_text(*agent_of(app)));
    if (data_of(app)) note("data", data_text(*data_of(app)));
    if (wire_of(app)) note("feeds", feeds_text(*wire_of(app)));
    if (team_of(app)) note("access", access_text(*team_of(app)));
    // Needs no check beforehand, unlike its neighbours: define_text itself answers when there is
    // no Studio.
    note("define", define_text(app));
    if (users_of(app)) note("people", people_text(app, *users_of(app)));
}

}  // namespace velmar::velmar_client
