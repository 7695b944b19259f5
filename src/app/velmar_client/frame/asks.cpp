/*
 * Carries out the asks that panes queue for the App, reaching windows, prompts and slots through
 * AskPorts alone. Both drains run their handler over the queue through one helper, and the
 * handler's true or false decides whether an ask is finished or stays. Dropping a schema spans
 * several calls: the second drain opens the confirmation and remembers the schema, and answer_drop
 * settles it once a button is there. That remembered name also holds back further drops until the
 * answer is taken. CSV exports go to a worker pool where there is one.
 */
#include "app/velmar_client/frame/asks.hpp"

#include <cstdio>
#include <utility>

#include <fmt/format.h>

#include "agentdata/agentdata/records.hpp"
#include "agentdata/sql_pane/csv_export.hpp"
#include "base/log_line.hpp"
#include "base/quoted.hpp"
#include "base/utf8.hpp"
#include "shell/ui_shell/worker_pool.hpp"

namespace velmar::velmar_client {

namespace {

// Its size is counted in bytes, not characters, which is what the stripping in shorten_to_width
// needs.
constexpr std::string_view kEllipsis = "…";

// `handle` returns true when it is done with an ask and false to leave it queued. With [A, B, C]
// queued, if B is handled and pushes D, the queue ends as [A, C, D].
template <class Handle>
void walk(AskQueue& asks, Handle&& handle) {
    // Asks pushed by a handler are seen by the next drain, after the ones put back here.
    AskQueue taken = std::exchange(asks, {});
    // The queue was emptied into `taken` first, so a handler that pushes to `asks` does not
    // disturb this loop.
    AskQueue kept;
    for (PaneAsk& ask : taken)
        if (!handle(ask)) kept.push_back(std::move(ask));
    for (PaneAsk& ask : asks) kept.push_back(std::move(ask));
    asks = std::move(kept);
}

std::string quoted_list(const std::vector<std::string>& names) {
    std::string list = "[";
    for (const std::string& name : names) {
        // A length above 1 means something already follows the opening bracket; an empty list
        // comes out as "[]".
        if (list.size() > 1) list += ", ";
        list += velmar::quoted(name);
    }
    return list + "]";
}

// Formats and writes the page through the SQL pane's export writer; the line goes to standard
// error from whichever thread runs it.
void write_csv(const std::filesystem::path& folder, const agentdata::ResultPage& page,
               const std::function<void(std::string_view)>& say) {
    if (auto written = sql_pane::write_csv_export(page, folder); written)
        say(fmt::format("[data] exported {} bytes of CSV to {} (a file ask is the host's -- the temp file until one "
                        "exists)",
                        written->bytes, written->path.string()));
    else
        say(fmt::format("[data] CSV export to {} failed: {}", (folder / sql_pane::kExportFileName).string(),
                        written.error()));
}

}  // namespace

// With one unit per character and a limit of 4, "abcdef" becomes "abcde…", "abcd…" and then
// "abc…", which fits. The result can still be wider than the limit, because shortening stops at
// one character.
std::string shorten_to_width(std::string_view name, float limit, const std::function<float(std::string_view)>& width) {
    std::string text(name);
    while (width(text) > limit) {
        // Earlier marks come off before the next cut, so they never pile up; marks the name itself
        // ended with go too.
        std::string stem = text;
        while (stem.ends_with(kEllipsis)) stem.resize(stem.size() - kEllipsis.size());
        std::size_t characters = 0;
        for (std::size_t at = 0; at < stem.size(); at += utf8::sequence_length(stem, at)) ++characters;
        // "ab" goes no further than "a…", and a single wide character is returned as it came. An
        // empty stem also ends the loop here.
        if (characters <= 1) break;  // the last text measured stays
        // Cuts at the start of the last UTF-8 sequence, so a character of several bytes is removed
        // whole.
        stem.resize(utf8::previous_start(stem, stem.size()));
        text = std::move(stem) + std::string(kEllipsis);
    }
    return text;
}

void AskDrains::first(AskQueue& asks, AskPorts& ports) {
    walk(asks, [&](PaneAsk& ask) {
        if (auto* review = std::get_if<ReviewWithAi>(&ask)) {
            if (!ports.has_agent_creator_window()) {
                ports.say(fmt::format("[agent] Review with AI on {} ({}): this session has no agent creator window "
                                      "(refused at boot)",
                                      velmar::quoted(review->title), review->session_id));
                return true;
            }
            // The ask is used up here without a line, not kept for a later frame.
            if (!ports.has_agent_creator_pane()) return true;
            ports.review_session(review->session_id, review->title);
            ports.say(fmt::format("[agent] Review with AI on {} ({}, the {} agent arm)", velmar::quoted(review->title),
                                  review->session_id, ports.agent_live() ? "live" : "mock"));
            ports.redraw(RedrawTarget::kAssistant, "damage");
            ports.redraw(RedrawTarget::kAgentCreator, "damage");
            ports.redraw(RedrawTarget::kRoot, "sweep");
            return true;
        }
        if (auto* agent = std::get_if<ShareAgent>(&ask)) {
            ports.share(ShareTarget{ShareTarget::Kind::kAgent, agent->id, agent->name});
            return true;
        }
        if (auto* view = std::get_if<ShareView>(&ask)) {
            ports.share(ShareTarget{ShareTarget::Kind::kView, view->key, view->name, view->tag, view->kind_label, view->icon});
            return true;
        }
        // Data asks such as DropSchema or ExportCsv stay queued for the second drain.
        return false;
    });
}

void AskDrains::announce_catalogue(AskPorts& ports) {
    if (!ports.data_live()) return;
    auto schemas = ports.catalogue_schemas();
    // The comparison includes order, so the same names rearranged are announced again. A missing
    // catalogue leaves the last announced list in place, and a first catalogue that is empty is
    // still announced once.
    if (!schemas || announced_schemas_ == schemas) return;
    ports.say(fmt::format("[data] catalogue lists {} schema(s): {} -- the seam subscribes their data/ channels (DM3)",
                          schemas->size(), quoted_list(*schemas)));
    announced_schemas_ = std::move(schemas);
}

void AskDrains::answer_drop(AskPorts& ports) {
    if (!pending_drop_schema_) return;
    const std::string name = velmar::quoted(*pending_drop_schema_);
    // The title ask uses the same root prompt, so taking an outcome now could take the answer to
    // the other question. The pending name stays for a later call.
    if (ports.title_ask_on_root()) {
        ports.say(fmt::format("[data] drop schema {}: the root dialog is a title ask's this frame -- the confirm's "
                              "answer waits",
                              name));
        return;
    }
    const auto button = ports.take_prompt_outcome();
    if (!button) return;
    // Clearing the pending name before acting lets the second drain open the next queued drop,
    // whichever way this one ends.
    const std::string schema = *std::exchange(pending_drop_schema_, std::nullopt);
    // Button 0 is the one that drops; any other index cancels. drop_schema is called in the next
    // condition, so it runs only after a confirmation.
    if (*button != 0) {
        ports.say(fmt::format("[data] drop schema {}: cancelled", name));
    } else if (auto refusal = ports.drop_schema(schema)) {
        ports.say(fmt::format("[data] drop schema {} refused: {} (said on the pane's strip)", name, *refusal));
    } else if (ports.data_live()) {
        ports.say(fmt::format("[data] drop schema {}: submitted (the live arm; the outcome lands on the strip)", name));
    } else {
        ports.say(fmt::format("[data] dropped schema {} (the mock arm)", name));
    }
    ports.redraw(RedrawTarget::kRoot, "damage");
}

void AskDrains::second(AskQueue& asks, AskPorts& ports) {
    walk(asks, [&](PaneAsk& ask) {
        if (auto* share = std::get_if<ShareSchema>(&ask)) {
            ports.say(fmt::format("[data] Share… on schema {} (asset {})", velmar::quoted(share->schema),
                                  velmar::quoted(share->asset_id)));
            ports.share(ShareTarget{ShareTarget::Kind::kSchema, share->asset_id, share->display_name});
            return true;
        }
        if (auto* define = std::get_if<OpenInDefine>(&ask)) {
            ports.say(fmt::format("[data] Open in Define on schema {} (asset {})", velmar::quoted(define->schema),
                                  velmar::quoted(define->asset_id)));
            ports.open_in_define(define->asset_id);
            ports.redraw(RedrawTarget::kRoot, "damage");
            return true;
        }
        // A false from open_drop keeps the ask queued, so it is tried again at the next second
        // drain.
        if (auto* drop = std::get_if<DropSchema>(&ask)) return open_drop(*drop, ports);
        if (auto* csv = std::get_if<ExportCsv>(&ask)) {
            export_csv(*csv, ports);
            return true;
        }
        return false;
    });
}

bool AskDrains::open_drop(const DropSchema& ask, AskPorts& ports) {
    if (!ports.has_root()) {
        ports.say(fmt::format("[data] drop schema {}: no root window yet -- re-queued", velmar::quoted(ask.schema)));
        return false;
    }
    // One question at a time: with drops of a and b queued, a opens the prompt and b stays queued
    // until answer_drop has cleared a.
    if (pending_drop_schema_ || publish_pending_ || ports.title_ask_on_root() || ports.root_prompt_taken())
        return false;
    const std::string shown = shorten_to_width(ask.schema, kPromptMessageWidth,
                                               [&](std::string_view text) { return ports.message_width(text); });
    ports.open_drop_confirm(shown);
    // Keeps the full name, since answer_drop passes it to drop_schema; the shortened one is only
    // for display.
    pending_drop_schema_ = ask.schema;
    ports.redraw(RedrawTarget::kRoot, "damage");
    return true;
}

void AskDrains::export_csv(const ExportCsv& ask, AskPorts& ports) {
    // An ask without a page is dropped without a line.
    if (!ask.page) return;
    std::filesystem::path folder = ports.temp_folder();
    const std::shared_ptr<ui_shell::WorkerPool> pool = ports.worker_pool();
    if (!pool) {
        ports.say("[data] no worker pool: the CSV export formats and writes INLINE (a rig-shaped boot)");
        // Runs before export_csv returns, so the lines can go through ports.
        write_csv(folder, *ask.page, [&](std::string_view line) { ports.say(line); });
        return;
    }
    ui_shell::PoolJob job;
    // Every export writes the same file, so a newer ask replaces one still queued.
    job.lane = "data.export";
    job.label = "csv";
    // The job owns its folder and a shared hold on the page; it touches no App state.
    job.body = [folder = std::move(folder), page = ask.page](const ui_shell::WakeHook&) {
        // The job may run after export_csv has returned, so it logs directly instead of holding on
        // to the borrowed ports.
        write_csv(folder, *page, [](std::string_view line) {
            log::line("velmar_client::data", line);
        });
    };
    pool->submit(std::move(job));
}

}  // namespace velmar::velmar_client
