/*
 * Keeps one hosted pane in step with the shell that several hostings share, and carries what the
 * person does in the pane back out. Inward, refresh compares generation and revision counters and
 * calls rebuild when one has moved; rebuild makes a new model from the live session or the offline
 * data and gives it to the pane. Outward, run_actions drains the pane's outputs, applies them to
 * the session, the mock counterpart or the local state, and rebuilds if anything changed. The
 * shell's live flag picks the arm in both directions, and raising shell.revision is how a change
 * made here reaches the other hostings. dirty_ gathers the need to repaint.
 */
#include "hub/hub_slot/core.hpp"

#include <algorithm>
#include <cstdio>
#include <span>

#include <fmt/format.h>

#include "base/log.hpp"
#include "base/panic.hpp"
#include "base/log_line.hpp"
#include "base/unicode.hpp"
#include "hub/hub/helpers.hpp"
#include "hub/hub/live_message.hpp"
#include "hub/hub/offline.hpp"
#include "hub/hub/seed.hpp"
#include "hub/hub_pane/live_bodies.hpp"
#include "hub/hub_slot/feed_menu.hpp"
#include "ui/markdown/look.hpp"
#include "ui/markdown/style.hpp"

namespace velmar::hub_slot {
namespace {


// The format string is checked against the argument types when the program is built, so a
// mismatched log call does not compile.
template <class... Args>
void say(fmt::format_string<Args...> format, Args&&... args) {
    log::line("hub_slot", fmt::format(format, std::forward<Args>(args)...));
}

// A missing directory, an unknown key and a photo in some other state than present all give false,
// so callers can pass a null directory.
bool photo_ready(const principals::Directory* directory, const principals::PrincipalId& key) {
    if (directory == nullptr) return false;
    const principals::User* entry = directory->get(key);
    return entry != nullptr && entry->photo == principals::PhotoState::kPresent;
}

// What the rail hosting shows, for the debug log: the rail's rows with their sections, the
// shown channel's entries and last message, and its members; a photo shown is marked.
std::string shown_line(const hub::HubModel& model) {
    std::string line = "[hub] shown: rail";
    for (const hub::HubChannel& row : model.rows) {
        line += fmt::format(" {}@{}", row.name, row.section);
        if (row.unread > 0) line += fmt::format("({} unread)", row.unread);
    }
    if (!model.has_selection) return line + "; nothing selected";
    const auto shown = std::ranges::find(model.rows, model.selected, &hub::HubChannel::id);
    line += fmt::format("; {} {} entries", shown != model.rows.end() ? shown->name : std::string("?"), model.entries.size());
    if (!model.entries.empty()) {
        const hub::TranscriptEntry last = hub::live_message_entry(*model.entries.back());
        const hub::HubItem* item = last.payload_as<hub::HubItem>();
        // The text is cut to its first 80 bytes and written in the debug format, which quotes it
        // and escapes line breaks, so the whole report stays on one log line.
        line += fmt::format(", last by {}{}: {:?}", item ? item->name : std::string("?"),
                            item && item->has_photo ? " (photo)" : "", last.text.substr(0, 80));
    }
    line += "; members";
    for (std::size_t index = 0; index < model.members.size(); ++index)
        line += fmt::format("{}{}{}", index == 0 ? " " : ", ", model.members[index].name,
                            model.members[index].photo ? " (photo)" : "");
    return line;
}

// An entry knows its channel only by number, so the caller supplies the label. run_offline passes
// the channel's name, or "#" and the number when no such channel is left, for example "#202".
InspectorTarget target_of(const hub::TranscriptEntry& entry, std::string channel_label) {
    return InspectorTarget{hub::InspectTarget{entry.reply_to, entry.kind, std::move(channel_label), entry.id, entry.time},
                           entry.text};
}

// Every hosting opens on the same view: a narrow rail and the member panel closed, and offline
// the seed's direct conversation selected. A live server numbers its own channels, so there the
// rail's first channel is chosen instead. The host's own choices (pin, parts left out, compact)
// stay.
hub_pane::HubPaneConfig with_opening_view(hub_pane::HubPaneConfig config, bool live) {
    // These fields replace whatever the host's config held. The empty live selection is what later
    // makes rebuild_live pick the first row, and it does so only for a pane pinned as a rail.
    config.view.selected = live ? std::nullopt : std::optional<std::uint64_t>(202);
    config.view.composer_height.reset();
    config.view.rail_fraction = 0.2f;
    config.view.side_fraction = 0.22f;
    config.view.side_open = false;
    config.view.rail_open = true;
    return config;
}

}  // namespace

// Keeps an absent value and an empty one apart in the log: the first prints as None, the second as
// Some("").
std::string describe_optional(const std::optional<std::string>& text) {
    return text ? fmt::format("Some({:?})", *text) : std::string("None");
}

// Weighs the background's channels by perceived brightness, after leaving linear light, and calls
// the look dark below one half. The weights add up to 1, so a grey of 100 gives 100/255 = 0.39 and
// is dark, while a grey of 128 gives 0.502 and is light.
bool look_is_dark(const ui_paint::Theme& theme) {
    const ui_paint::Rgba bg = ui_paint::from_linear(theme.background);
    return (0.299 * bg.r + 0.587 * bg.g + 0.114 * bg.b) / 255.0 < 0.5;
}

// Outside a tab the pane sits on the plain background. In a tab it takes the surface colour only
// when that is strictly brighter than the background; at equal or lower luminance it takes the
// panel colour.
ui_paint::Linear pane_base_colour(const ui_paint::Theme& theme, bool tab) {
    if (!tab) return theme.background;
    return ui_paint::luminance(theme.surface) > ui_paint::luminance(theme.background) ? theme.surface : theme.panel;
}

// pane_ asks slot_ for the shell while it is being initialised, and members are initialised in the
// order the class declares them, so slot_ must stay declared before pane_. The body also goes
// through slot_, because the parameter has been moved from.
HubCore::HubCore(HubSlot slot, CoreOptions options)
    : slot_(std::move(slot)), pane_(with_opening_view(options.pane, slot_.shell().live)), tab_(options.tab) {
    HubShell& shell = slot_.shell();
    // Renderers and entry kinds are chosen together, once, while rebuild reads shell.live on every
    // run. The two agree only as long as the shell keeps its mode for the life of this hosting.
    if (shell.live) {
        hub_pane::register_live_bodies(pane_.renderers(), options.chat_style, pane_.inks());
        kinds_ = shell.fed->session.kinds();
    } else {
        hub_pane::register_offline_bodies(pane_.renderers(), options.chat_style, pane_.inks());
        kinds_ = shell.mock->item_kinds;
    }
    // The seeded data is loaded in both modes. Offline models are built from it; the live arm uses
    // only local_user_ and state_ for its model, and only while there is no session.
    members_ = hub::seed::members();
    local_user_ = offline_me();
    transcript_ = hub::seed::transcript(offline_directory());
    channels_ = hub::seed::channels();
    state_ = hub::seed::state();
    pane_.set_metrics(hub::HubMetrics::preset(static_cast<hub::HubTextSize>(text_size_.index)));
    // Noting the generation together with the metrics just set keeps apply_look from sending them
    // again unless the size or font differs.
    seen_text_size_generation_ = text_size_.generation;
    apply_look(ui_paint::Theme::light());
    // A new hosting shows only what happens after it exists.
    seen_revision_ = shell.revision;
    // With no note yet, 0 stands for "none seen", and refresh shows the first note that carries
    // another number.
    seen_note_ = shell.latest_note ? shell.latest_note_number : 0;
    shell_directory_seen_ = shell.directory_generation;
    set_directory(shell.directory ? &*shell.directory : nullptr, shell.directory_generation);
    // Forced, because the revision just stored may equal the initial seen value and the sync would
    // then be skipped. It comes before rebuild so that the first model already has the right photo
    // flags.
    sync_directory(true);
    rebuild();
}

// Sends the theme and the markdown style on every call, but the metrics only when the text size
// generation has moved. dark_ must be worked out first, since both the markdown style and the pane
// receive it.
void HubCore::apply_look(const ui_paint::Theme& theme, std::uint8_t text_size, std::uint8_t font) {
    VELMAR_ASSERT(text_size <= 2, "the text size index is 0, 1 or 2");
    VELMAR_ASSERT(font <= 2, "the font choice is 0, 1 or 2");
    dark_ = look_is_dark(theme);
    // Size and font share one generation. Going from size 1 to 2 with the same font takes
    // generation 5 to 6; applying the same pair again leaves it at 6, so the metrics are not sent
    // again.
    if (text_size != text_size_.index || font != text_size_.family) {
        text_size_.index = text_size;
        text_size_.family = font;
        ++text_size_.generation;
    }
    if (text_size_.generation != seen_text_size_generation_) {
        seen_text_size_generation_ = text_size_.generation;
        pane_.set_metrics(hub::HubMetrics::preset(static_cast<hub::HubTextSize>(text_size_.index)));
    }
    const markdown::TextSettings settings{.size_index = text_size_.index,
                                          .font = static_cast<platform::FontChoice>(text_size_.family),
                                          .generation = text_size_.generation};
    pane_.set_theme(theme, std::make_shared<const markdown::MarkdownStyle>(markdown::look_markdown_style(theme, dark_, settings)),
                    dark_, pane_base_colour(theme, tab_));
    dirty_ = true;
}

void HubCore::invalidate_layout(ui_paint::FontSystem& fonts) {
    pane_.invalidate_layout(fonts);
    dirty_ = true;
}

// Replaces the shared directory and raises its generation. The generation is what hostings compare
// in refresh, so a directory changed without raising it would leave their photo flags as they
// were.
void HubCore::publish_directory(HubShell& shell, const principals::Directory& directory) {
    shell.directory = directory;
    ++shell.directory_generation;
}

// Keeps the pointer, not a copy. The constructor and refresh pass the address of the directory
// held in the shell, so that one must stay in place while this hosting uses it. Photo flags follow
// only at the next sync_directory.
void HubCore::set_directory(const principals::Directory* directory, std::uint64_t revision) {
    directory_ = directory;
    directory_revision_ = revision;
}

// Brings the photo flags of members and messages in line with the directory. It returns true
// whenever it ran, even if no flag differed, and refresh then rebuilds.
bool HubCore::sync_directory(bool force) {
    if (!force && directory_revision_ == seen_directory_revision_) return false;
    seen_directory_revision_ = directory_revision_;
    for (hub::HubMember& member : members_) member.has_photo = photo_ready(directory_, member.key);
    // New items are collected first and put in place after the loop, so the transcript is not
    // altered while it is being walked.
    std::vector<std::pair<std::uint64_t, hub::HubItem>> reissued;
    for (const auto& [id, entry] : transcript_) {
        const hub::HubItem* item = entry.payload_as<hub::HubItem>();
        // Only messages written by a user can gain or lose a photo here; entries with another
        // payload, without an author or from another kind of principal are left alone.
        if (item == nullptr || !item->author || item->author->kind != principals::PrincipalKind::kUser) continue;
        const bool ready = photo_ready(directory_, *item->author);
        if (ready == item->has_photo) continue;
        // Payloads are shared and constant, so a changed flag means a copied item and a replaced
        // payload, never an edit in place.
        hub::HubItem fresh = *item;
        fresh.has_photo = ready;
        reissued.emplace_back(id, std::move(fresh));
    }
    for (auto& [id, item] : reissued) transcript_.replace_payload(id, std::make_shared<const hub::HubItem>(std::move(item)));
    return true;
}

// Pulls in what changed in the shell since the last call. The result is dirty_ itself, so it is
// also true for a change marked earlier by a key, a tick or a new look.
bool HubCore::refresh() {
    HubShell& shell = slot_.shell();
    if (shell.directory_generation != shell_directory_seen_) {
        shell_directory_seen_ = shell.directory_generation;
        set_directory(shell.directory ? &*shell.directory : nullptr, shell.directory_generation);
    }
    // sync_directory must stand first. With the two tests swapped, a moved revision would skip the
    // sync, and this rebuild would show old photo flags.
    if (sync_directory(false) || shell.revision != seen_revision_) rebuild();
    if (shell.latest_note && shell.latest_note_number != seen_note_) {
        seen_note_ = shell.latest_note_number;
        pane_.set_notice(*shell.latest_note);
        dirty_ = true;
    }
    return dirty_;
}

// Builds the model for the pane's wanted selection, then applies the read marks which that update
// produced and builds once more. The second build calls the arm directly, not rebuild, so marks
// cannot start an endless round.
void HubCore::rebuild() {
    HubShell& shell = slot_.shell();
    seen_revision_ = shell.revision;
    const std::optional<std::uint64_t> selection = pane_.wanted_selection();
    if (shell.live) rebuild_live(selection);
    else rebuild_mock(selection);
    dirty_ = true;
    // The update marks the shown channel read up to its newest entry (an echo of the user's own
    // message among them): applied now, or the rail would count it unread until the person's next
    // action. The pane's other outputs stay for their hosts.
    if (acting_) return;
    std::vector<HubAction> marks = pane_.take_read_marks();
    if (marks.empty()) return;
    const bool moved = shell.live ? shell.fed->session.apply_pane_outputs(std::move(marks),
                                                                          static_cast<std::int64_t>(now_epoch_millis()))
                                  : run_offline(std::move(marks));
    if (!moved) return;
    // Live read marks belong to the shared session, so the revision goes up, say from 7 to 8, and
    // the line below records 8 as seen to spare this hosting another rebuild. Offline marks go
    // into this hosting's own state_ and concern nobody else.
    if (shell.live) ++shell.revision;  // the other hostings show the same read state
    seen_revision_ = shell.revision;
    if (shell.live) rebuild_live(selection);
    else rebuild_mock(selection);
    pane_.take_read_marks();  // the same marks again: the marker has just moved there
}

void HubCore::rebuild_mock(std::optional<std::uint64_t> selection) {
    const MockCore& core = *slot_.shell().mock;
    // The counterpart's channel gets a model of its own, with one channel and the counterpart's
    // members, transcript and activity. Without a counterpart the same channel number is looked up
    // in the seeded data like any other.
    if (selection == kCounterpartChannel && core.counterpart) {
        const hub::Counterpart& counterpart = *core.counterpart;
        const std::vector<hub::HubChannelEntry> channels = {counterpart.channel_record()};
        const std::vector<hub::HubMember> members = counterpart.members();
        const std::vector<hub::ChannelActivity> activity = {counterpart.activity()};
        pane_.update(hub::HubModel::build(
            {counterpart.transcript(), channels, members, local_user_, state_, selection, kinds_, activity}));
        return;
    }
    static const std::vector<hub::ChannelActivity> kNoActivity;
    const auto build = [&](std::optional<std::uint64_t> shown) {
        return hub::HubModel::build({transcript_, channels_, members_, local_user_, state_, shown, kinds_, kNoActivity});
    };
    hub::HubModel model = build(selection);
    // A rail with nothing chosen opens on its first channel, as on the live arm.
    if (!selection && pane_.pin_kind() == hub_pane::PinKind::kRail && !model.rows.empty()) {
        selection = model.rows.front().id;
        pane_.set_selected(selection);
        // The first row may be the counterpart's channel, which needs the other model. The call
        // goes one level deep only, since with this selection and a counterpart present the first
        // branch returns.
        if (selection == kCounterpartChannel && core.counterpart) {
            rebuild_mock(selection);
            return;
        }
        model = build(selection);
    }
    pane_.update(model);
}

void HubCore::rebuild_live(std::optional<std::uint64_t> selection) {
    FedShell& fed = *slot_.shell().fed;
    const hub::HubSession* session = fed.session.session();
    // No session at all empties the pane, whereas a session that is not signed in leaves the
    // pane's content standing.
    if (session == nullptr) {
        static const hub::Transcript kNoTranscript;
        static const std::vector<hub::HubChannelEntry> kNoChannels;
        static const std::vector<hub::HubMember> kNoMembers;
        static const std::vector<hub::ChannelActivity> kNoActivity;
        pane_.update(hub::HubModel::build(
            {kNoTranscript, kNoChannels, kNoMembers, local_user_, state_, selection, kinds_, kNoActivity}));
        return;
    }
    // Between sign-ins the pane keeps what it shows: the session may be half replaced.
    if (!std::holds_alternative<velmar_hub::ConnectionState::SignedIn>(fed.session.connection().value)) return;
    // The user's sections, read marks and drafts are the live client's, shared by every hosting.
    const auto build = [&](std::optional<std::uint64_t> shown) {
        return session->build_model(fed.session.state(), shown, kinds_);
    };
    hub::HubModel model = build(selection);
    // A rail with nothing chosen opens on its first channel.
    if (!selection && pane_.pin_kind() == hub_pane::PinKind::kRail && !model.rows.empty()) {
        selection = model.rows.front().id;
        // The pane is told of the choice before the model is built again, so its selection and the
        // new model name the same channel.
        pane_.set_selected(selection);
        model = build(selection);
    }
    pane_.update(model);
    if (pane_.pin_kind() == hub_pane::PinKind::kRail && log::enabled(log::Level::kDebug, kLogTarget)) {
        // Logged only when it differs from the last line, so repeated rebuilds with the same
        // content leave one entry.
        if (std::string line = shown_line(model); line != shown_line_) {
            log::debug(kLogTarget, "{}", line);
            shown_line_ = std::move(line);
        }
    }
    // A channel's menu offers "Show changes" for each feed the live index knows on it.
    for (const hub::HubChannelEntry& channel : session->channels()) {
        const std::optional<std::string_view> key = session->channel_name(channel.id);
        if (!key) continue;
        FeedMenuInputs inputs;
        inputs.channel = channel.name;
        inputs.indexed = hub::FeedIndex::topics(*session, *key);
        if (!inputs.indexed.empty()) pane_.set_menu_extras(channel.id, feed_menu_entries(inputs));
    }
    // Follow the selection: one history page per channel and session.
    if (!fed.session.machine().ready()) return;
    // The followed channel is kept in the shared FedShell, so two hostings showing the same
    // channel ask for its history once. Clearing it when nothing is selected lets that channel be
    // asked for again later.
    if (!selection) {
        fed.followed.reset();
        return;
    }
    if (fed.followed == selection || *selection == 0) return;
    const std::optional<std::string_view> key = session->channel_name(*selection);
    if (!key) return;
    // Recorded only after the channel's name was found; a channel still without one is tried again
    // at the next rebuild.
    fed.followed = selection;
    slot_.request_channel_history(std::string(*key));
}

// Runs the actions only if this tick added outputs. With 2 waiting before and 3 after, run_actions
// drains all three; with 2 before and after, they stay queued. The result tells only whether
// something is still moving, while changes are reported through dirty_.
bool HubCore::tick(float dt) {
    const std::size_t waiting = pane_.pending_outputs();
    const bool moving = pane_.tick(dt);
    if (pane_.pending_outputs() > waiting) {
        run_actions();
        dirty_ = true;
    }
    // What the rail hosting's transcript shows, for the runs that read the debug log.
    const hub_pane::TranscriptView* view = pane_.transcript();
    if (view != nullptr && pane_.pin_kind() == hub_pane::PinKind::kRail && log::enabled(log::Level::kDebug, kLogTarget)) {
        std::string line = fmt::format("[hub] transcript: {} items, {}", view->items().size(),
                                       view->follows_tail() ? "following the end" : "scrolled up");
        if (line != transcript_line_) {
            log::debug(kLogTarget, "{}", line);
            transcript_line_ = std::move(line);
        }
    }
    return moving;
}

bool HubCore::on_key(const HubKey& key, const std::function<void(const std::string&)>& write_clipboard) {
    using Kind = HubKey::Kind;
    bool consumed = true;
    switch (key.kind) {
        case Kind::kText: pane_.insert_text(key.text); break;
        case Kind::kEnter: pane_.key_enter(key.shift); break;
        case Kind::kEnterPlain: pane_.key_enter(false); break;
        case Kind::kEscape:
            // Asked before key_escape, which may end the very state being asked about. An Escape
            // on an idle pane is the one key reported as not consumed, which leaves it to the
            // host.
            consumed = pane_.is_busy();
            (void)pane_.key_escape();
            break;
        case Kind::kBackspace: pane_.backspace(); break;
        case Kind::kDelete: pane_.delete_forward(); break;
        case Kind::kMotion: pane_.move_cursor(key.motion, key.shift); break;
        case Kind::kSelectAll: pane_.select_all(); break;
        case Kind::kCopy:
        case Kind::kCut: {
            const std::optional<std::string> text = key.kind == Kind::kCopy ? pane_.copy() : pane_.cut();
            // Nothing selected, or an empty text, leaves the clipboard as it is. The callback is
            // tested too, because calling an empty std::function throws.
            if (text && !text->empty() && write_clipboard) write_clipboard(*text);
            break;
        }
    }
    run_actions();
    dirty_ = true;
    return consumed;
}

// Applies the given actions and the pane's outputs, in passes, since a rebuild can make the pane
// produce more. acting_ stays set throughout, which tells rebuild to leave its read marks queued.
void HubCore::run_actions(std::vector<HubAction> queued) {
    // A rebuild inside a pass leaves its read marks to the next pass.
    const bool outer = !acting_;
    acting_ = true;
    // Clears the flag on every way out, exceptions included, but only for the outermost call; a
    // nested call must not clear it while the outer one is still working.
    struct Done {
        bool& flag;
        bool outer;
        ~Done() {
            if (outer) flag = false;
        }
    } done{acting_, outer};
    // The queued actions are used up in the first pass; later ones see only what the rebuilds
    // added. Six passes bound the work if each rebuild keeps producing outputs, and what is left
    // then waits in the pane for the next call.
    for (int pass = 0; pass < 6; ++pass) {
        std::vector<HubAction> actions = std::exchange(queued, {});
        for (HubAction& output : pane_.take_outputs()) actions.push_back(std::move(output));
        if (actions.empty()) return;
        const auto now = static_cast<std::int64_t>(now_epoch_millis());
        HubShell& shell = slot_.shell();
        bool changed = false;
        std::vector<HubAction> kept;
        for (HubAction& action : actions) {
            // Menu rows are handed to the shell for the host to act on and cause no rebuild by
            // themselves.
            if (auto* row = std::get_if<HubAction::MenuCommand>(&action.value)) shell.row_picks.push_back(std::move(row->id));
            else if (std::holds_alternative<HubAction::Selected>(action.value)) changed = true;  // the model follows it
            else kept.push_back(std::move(action));
        }
        if (shell.live) {
            FedShell& fed = *shell.fed;
            bool live_changed = fed.session.apply_pane_outputs(std::move(kept), now);
            // The session is pumped after the outputs were applied, and |= does not short-circuit,
            // so the pump runs even when the outputs already changed something.
            live_changed |= fed.session.pump();
            if (auto inspection = fed.session.take_inspection())
                shell.set_inspector_target({std::move(inspection->first), std::move(inspection->second)});
            if (auto access = fed.session.take_access_request())
                shell.access_target = std::pair{std::move(access->channel), std::move(access->name)};
            if (live_changed) ++shell.revision;
            shell.post_notes(fed.session.take_notices());
            // A moved-from vector may hold anything valid, so it is emptied explicitly;
            // run_offline below runs in both modes and must receive nothing in the live one.
            kept.clear();
            changed |= live_changed;
        } else {
            std::vector<HubAction> rest;
            MockCore& core = *shell.mock;
            bool shell_changed = false;
            for (HubAction& action : kept) {
                // Offline a channel's share key is its name, as "who has access" names it below:
                // the audience picked for the new channel is granted on that key.
                if (const auto* create = std::get_if<HubAction::CreateChannel>(&action.value)) {
                    // The action is not used up here: it goes on to run_offline, which creates the
                    // channel itself.
                    std::string name(unicode::trim(create->name));
                    shell.outcomes.push_back(HubOutcome{name, name});
                }
                if (auto* access = std::get_if<HubAction::ShowAccess>(&action.value)) {
                    shell.access_target = std::pair{access->name, access->name};
                    continue;
                }
                if (!core.counterpart) {
                    rest.push_back(std::move(action));
                    continue;
                }
                hub::Counterpart& counterpart = *core.counterpart;
                if (const auto* send = std::get_if<HubAction::Send>(&action.value);
                    send != nullptr && send->channel == kCounterpartChannel) {
                    // Only a message to the counterpart's channel ends here. A message to another
                    // channel falls through to run_offline and joins the local transcript.
                    counterpart.send(send->text, now);
                    shell_changed = true;
                } else if (const auto* inspect = std::get_if<HubAction::Inspect>(&action.value);
                           inspect != nullptr && counterpart.transcript().get(inspect->entry) != nullptr) {
                    shell.set_inspector_target(
                        target_of(*counterpart.transcript().get(inspect->entry), counterpart.channel_record().name));
                } else if (const auto* answer = std::get_if<HubAction::Answer>(&action.value)) {
                    // With a counterpart present, an answer stops here whether or not it is
                    // accepted, so run_offline sees answers only when there is no counterpart.
                    if (counterpart.answer(answer->question, answer->choice, answer->text, now))
                        shell_changed = true;
                    else
                        say("[hub] answer {} names no standing question of the mock counterpart -- dropped",
                            answer->question);
                } else {
                    rest.push_back(std::move(action));
                }
            }
            // The counterpart belongs to the shell, so the other hostings need the new revision to
            // show its reply. Changes made by run_offline stay in this hosting and do not raise
            // it.
            if (shell_changed) ++shell.revision;
            changed |= shell_changed;
            kept = std::move(rest);
        }
        changed |= run_offline(std::move(kept));
        if (changed) rebuild();
    }
}

// Applies actions to this hosting's own transcript, channels and state, and returns whether the
// model must be built again. Each action is handled alone: a return inside the visitor drops that
// action and the loop goes on.
bool HubCore::run_offline(std::vector<HubAction> actions) {
    bool changed = false;
    for (HubAction& action : actions) {
        std::visit(
            [&](auto& a) {
                using A = std::decay_t<decltype(a)>;
                if constexpr (std::is_same_v<A, HubAction::Send>) {
                    hub::HubItem item;
                    item.author = local_user_.key;
                    item.name = local_user_.name;
                    item.has_photo = photo_ready(directory_, local_user_.key);
                    // One above every entry the transcript holds, fixtures included.
                    const std::uint64_t id = hub::largest_id({}, transcript_, kFirstMessageId - 1) + 1;
                    transcript_.upsert(hub::TranscriptEntry::make(id, a.channel, mock_clock_,
                                                                  hub::offline_kind::kMessage, std::move(a.text))
                                           .with_payload(std::make_shared<const hub::HubItem>(std::move(item))));
                    // Sent messages are stamped from a mock clock that moves one fixed step per
                    // message, so their times depend on how many were sent and not on the real
                    // time.
                    mock_clock_ += kMockClockStep;
                    changed = true;
                } else if constexpr (std::is_same_v<A, HubAction::Inspect>) {
                    const hub::TranscriptEntry* entry = transcript_.get(a.entry);
                    if (entry == nullptr) {
                        say("[hub] inspect asked for unknown fixture event #{}; dropped", a.entry);
                        return;
                    }
                    const auto channel = std::find_if(channels_.begin(), channels_.end(),
                                                      [&](const hub::HubChannelEntry& c) { return c.id == entry->channel; });
                    slot_.shell().set_inspector_target(target_of(
                        *entry, channel != channels_.end() ? channel->name : fmt::format("#{}", entry->channel)));
                } else if constexpr (std::is_same_v<A, HubAction::Change>) {
                    // Counts as a change only when the state says so, and |= keeps an earlier
                    // true.
                    changed |= state_.apply_change(std::move(a.change));
                } else if constexpr (std::is_same_v<A, HubAction::ViewStateChanged>) {
                    // Nothing is stored for this one; it only asks for a model that follows the
                    // pane's new view.
                    changed = true;
                } else if constexpr (std::is_same_v<A, HubAction::Answer>) {
                    say("[hub] answer {}: {} {} -- no counterpart behind this corpus", a.question,
                        describe_optional(a.choice), describe_optional(a.text));
                } else if constexpr (std::is_same_v<A, HubAction::CreateChannel>) {
                    const std::uint64_t id = hub::create_channel(
                        channels_, transcript_, state_, local_user_.key, a.name,
                        a.section ? std::optional<std::string_view>(*a.section) : std::nullopt);
                    say("[hub] mock: created channel '{}' as #{}{}", a.name, id,
                        a.section ? fmt::format(" in '{}'", *a.section) : std::string());
                    changed = true;
                } else if constexpr (std::is_same_v<A, HubAction::DeleteChannel>) {
                    if (hub::delete_channel(channels_, a.channel)) {
                        say("[hub] mock: deleted channel #{}", a.channel);
                        changed = true;
                    } else {
                        say("[hub] mock: delete asked for unknown channel #{}; dropped", a.channel);
                    }
                } else if constexpr (std::is_same_v<A, HubAction::ShowAccess>) {
                    // run_actions takes access requests and menu rows out before it calls this
                    // method, so these two branches only report an action that came another way.
                    say("[hub] mock: who-has-access on #{} reached the core -- the feed's lane should have taken it "
                        "(dropped)",
                        a.channel);
                } else if constexpr (std::is_same_v<A, HubAction::MenuCommand>) {
                    say("[hub] mock: host row {} on #{} reached the core -- the feed's lane should have taken it "
                        "(dropped)",
                        a.id, a.channel);
                }
                // Selections, member picks and view-state notices are the host's own.
            },
            action.value);
    }
    return changed;
}

}  // namespace velmar::hub_slot
