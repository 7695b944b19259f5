/*
 * Fills the dashboard browser and the prompt with fixed sample data and keeps their actions from
 * having any effect. Toggle switches this state on and off for window 0, and pump, called while it
 * is on, consumes the prompt's answer and the browser's commands. The rows and versions are built
 * from constants, so they are the same on each run. Both methods share the on_ flag, which pump
 * also clears once the browser is no longer open.
 */
#include "app/velmar_client/windows/gallery.hpp"

#include <chrono>
#include <string>

#include <fmt/core.h>

#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/app/root_driver.hpp"
#include "app/velmar_client/dvtab/pane_kinds.hpp"
#include "app/velmar_client/viewer/root_viewer.hpp"
#include "app/velmar_client/viewer/root_stage.hpp"
#include "app/velmar_client/app/satellites.hpp"
#include "access/principals/principal.hpp"
#include "dashboard/dashboard_browser/browser.hpp"
#include "ui/tabpane/pane/tab_pane.hpp"

namespace velmar::velmar_client {

namespace {

using dashboard_browser::BrowserRow;
using dashboard_browser::PreviewNode;

// The two sample authors' fixed user keys; they only feed the avatar hashes.
constexpr std::string_view kTamsorin = "gallery-tamsorin", kIlvarde = "gallery-ilvarde", kPrennock = "gallery-prennock";
constexpr std::uint64_t kDayMs = 86'400'000;
// Used both for the length of the sample history and for the first row's latest version, so the
// two agree. It has to stay at 9 or below, because the sample times write the hour as a zero and
// one digit.
constexpr std::uint32_t kSampleVersions = 9;

// An owner other than the first two gets the third key, so a new sample name would share that
// avatar until it has a key here.
std::string_view owner_key(std::string_view owner) {
    if (owner == "Tamsorin") return kTamsorin;
    if (owner == "Ilvarde") return kIlvarde;
    return kPrennock;
}

// A split of the sample layouts, `axis` as a dock layout names it (0 side by side, 1 stacked),
// turned into the preview's own axis; each child moves into its own allocation.
PreviewNode split_node(int axis, float fraction, PreviewNode first, PreviewNode second) {
    return {static_cast<std::uint8_t>(axis == 0 ? 1 : 0), fraction, std::move(first), std::move(second)};
}
PreviewNode leaf(std::uint32_t tabs) { return PreviewNode{PreviewNode::Leaf{tabs}}; }

// Milliseconds since the Unix epoch, with no time zone applied: day 1 at 12:00 gives
// 1785585600000.
std::uint64_t august_2026_ms(unsigned day, unsigned hour, unsigned minute) {
    using namespace std::chrono;
    const sys_days date = year{2026} / August / day;
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(date.time_since_epoch() + hours{hour} + minutes{minute}).count());
}

dashboard_browser::PreviewShape shape(PreviewNode root) { return {std::move(root)}; }

// Every data-view tab of the main window's dashboards gives up the worker pool and builds inline
// from now on; turning the gallery off does not give it back.
void detach_panel_pools(App& app) {
    // Anything but a RootViewer in the first window, or no window at all, leaves the pools as they
    // are.
    auto* viewer = windows_of(app).empty() ? nullptr : dynamic_cast<RootViewer*>(windows_of(app).front().viewer.get());
    if (!viewer) return;
    for (dashboard_view::Panel& panel : viewer->stage().panels()) {
        if (!panel.surface) continue;
        bool had_pool = false;
        for (const docking::PanelId pane_id : panel.surface->pane_ids()) {
            auto* pane = dynamic_cast<tabpane::TabPane*>(panel.surface->content_of(pane_id));
            if (!pane) continue;
            // The tabs are asked before the switch below, while they can still tell whether they
            // were on a pool. One such tab is enough to set the flag for its whole panel.
            pane->visit_components([&had_pool](std::string_view, tabpane::Component& component) {
                if (const DvTab* tab = as_dv_tab(component)) had_pool = had_pool || tab->on_pool();
            });
            pane->visit_components(pool_switch_visitor(false, nullptr));
        }
        // Only a panel that lost a pool is marked dirty; the others have nothing to build
        // differently.
        if (had_pool) panel.dirty = true;
    }
}

}  // namespace

// A version derived from its number alone: 3 gives Tamsorin at 2026-08-03 03:15, 4 gives Ilvarde
// at 2026-08-04 04:15.
Gallery::VersionRow gallery_sample_row(std::uint32_t n) {
    const bool even = n % 2 == 0;
    Gallery::VersionRow row;
    row.author = even ? "Ilvarde" : "Tamsorin";
    row.avatar = principals::AvatarKey::hash(principals::PrincipalKind::kUser, owner_key(row.author));
    row.saved_at = fmt::format("2026-08-{:02} 0{}:15", n, n);
    row.number = n;
    row.even = even;
    return row;
}

SampleRow gallery_sample_row(std::string_view id, std::string title, std::string owner, std::string note,
                             std::uint32_t day, std::uint8_t mine, bool shared, dashboard_browser::PreviewState sample) {
    SampleRow row;
    // The avatar is taken first, because the owner string is moved into the row further down.
    row.avatar = principals::AvatarKey::hash(principals::PrincipalKind::kUser, owner_key(owner));
    // Only three characters are kept, so ids have to differ within them: g-10 would become g-1 and
    // clash with the first sample.
    row.id = std::string(id.substr(0, 3));
    row.title = std::move(title);
    row.owner = std::move(owner);
    row.note = std::move(note);
    row.modified_text = fmt::format("2026-08-{:02} 12:00", day);
    row.sample = std::move(sample);
    // The product is computed in 32 bits, which holds up to day 49; the samples use days 1 to 9.
    // Day 9 gives 777600000.
    row.modified_offset = static_cast<std::uint32_t>(day * 86'400'000u);
    row.day = day;
    row.mine = mine;
    row.shared = shared ? 1 : 0;
    row.every_third_day = day % 3 == 0;
    return row;
}

// Turns a sample into the row the browser shows. The latest version is 1 here, and the caller
// raises it where a longer history exists.
BrowserRow browser_row_of(const SampleRow& sample) {
    BrowserRow row;
    row.owner_avatar = sample.avatar;
    row.id = sample.id;
    row.name = sample.title;
    row.owner = sample.owner;
    row.detail = sample.note;
    // Noon of the sample's day: the offset counts whole days from the last day of July.
    row.modified_ms = august_2026_ms(1, 12, 0) - kDayMs + sample.modified_offset;
    row.modified_text = sample.modified_text;
    row.preview = sample.sample;
    row.latest_version = 1;
    row.shared = sample.shared != 0;
    row.mine = sample.mine != 0;
    return row;
}

// The samples cover the different states of a row: nested previews, an empty note, a long name,
// own and foreign dashboards, and a preview that is loading or unavailable. The ids g-1 and g-6
// are also used by toggle, which selects them by name.
std::vector<BrowserRow> gallery_sample_rows() {
    const SampleRow samples[] = {
        gallery_sample_row("g-1", "Risk Overview", "Tamsorin", "house risk, shared", 9, 1, true,
                           shape(split_node(1, 0.62f, split_node(0, 0.4f, leaf(2), leaf(1)), leaf(3)))),
        gallery_sample_row("g-2", "FX Desk Scratchpad", "Tamsorin", "", 2, 1, false, shape(leaf(1))),
        gallery_sample_row("g-3", "A Deliberately Long Dashboard Name That Tests Elision", "Tamsorin", "column stress", 5,
                           1, false, shape(split_node(0, 0.5f, leaf(4), split_node(1, 0.3f, leaf(1), leaf(2))))),
        gallery_sample_row("g-4", "PM Overview", "Ilvarde", "desk P&L", 3, 0, true,
                           shape(split_node(1, 0.38f, leaf(2), leaf(2)))),
        gallery_sample_row("g-5", "Flow Monitor", "Prennock", "cross-desk flows", 6, 0, true,
                           shape(split_node(1, 0.5f, leaf(2), split_node(0, 0.62f, leaf(1), leaf(1))))),
        gallery_sample_row("g-6", "Still Loading Its Preview", "Ilvarde", "the panel's waiting state", 1, 0, true,
                           dashboard_browser::Loading{}),
        gallery_sample_row("g-7", "Preview Never Arrived", "Prennock", "the panel's failed state", 4, 0, true,
                           dashboard_browser::Unavailable{}),
    };
    std::vector<BrowserRow> rows;
    for (const SampleRow& sample : samples) rows.push_back(browser_row_of(sample));
    // Relies on g-1 being the first sample, since toggle delivers the history of nine versions to
    // that id.
    rows.front().latest_version = kSampleVersions;  // the sample history below
    return rows;
}

// Built in ascending order, from 1 to the latest version announced in the first row.
std::vector<dashboard_view::VersionRow> gallery_sample_versions() {
    std::vector<dashboard_view::VersionRow> versions;
    for (std::uint32_t n = 1; n <= kSampleVersions; ++n) {
        Gallery::VersionRow row = gallery_sample_row(n);
        versions.push_back({.number = row.number,
                            .author = std::move(row.author),
                            .saved_at = std::move(row.saved_at),
                            .avatar = row.avatar});
    }
    return versions;
}

ui_frames::PromptSpec gallery_prompt_spec() {
    ui_frames::PromptSpec spec;
    spec.title = "Gallery \u2014 the prompt dialog";
    spec.message = "Every button kind, the field, the scrim.\n[T] recolours all of it; Esc unwinds a layer.";
    spec.input = "Sample name";
    spec.buttons = {ui_frames::DialogButton::primary("Save"), ui_frames::DialogButton::plain("Save As\u2026"),
                    ui_frames::DialogButton::danger("Discard"), ui_frames::DialogButton::plain("Cancel")};
    // Both indexes count into the button list above: 0 is Save and 3 is Cancel. Reordering the
    // buttons means changing them too.
    spec.default_index = 0;
    spec.cancel_index = 3;
    return spec;
}

// Switches the gallery for the main window; a call for another window, without a root driver or
// without windows changes nothing. The browser may be null, and then only the prompt is handled.
void Gallery::toggle(App& app, std::size_t window, dashboard_browser::Browser* browser, RootPrompt& prompt) {
    if (window != 0 || !root_driver_of(app) || windows_of(app).empty()) return;
    if (on_) {
        // Turning off closes the sample drawer and the dialog together, whichever of them is still
        // open.
        on_ = false;
        if (browser) browser->set_open(false);
        prompt.dismiss();
        if (PersistHostPort* persist = persist_host_of(app).get()) {
            // The drawer the host knew is gone with the samples: it holds no preview for it.
            persist->set_browser_open(false);
            // The pick is dropped on the way in as well as on the way out, so a choice made on one
            // side does not carry over to the other.
            persist->forget_browser_pick();
        }
        windows_of(app).front().redraw.emplace_back("input");
        return;
    }
    on_ = true;
    // The pools are given up only when a persistence host exists, and before the samples are
    // shown.
    if (persist_host_of(app)) {
        persist_host_of(app)->forget_browser_pick();
        detach_panel_pools(app);
    }
    if (browser) {
        // The persistence host is not told: no listing is fetched for the sample drawer.
        browser->set_open(true);
        browser->set_rows(gallery_sample_rows());
        // The order matters: a row is selected before its versions are delivered. g-6 gets an
        // empty history in between, and selecting g-1 again leaves the drawer on the row with nine
        // versions.
        browser->select_id("g-1");
        browser->set_versions_open(true);
        browser->deliver_versions("g-1", gallery_sample_versions());
        browser->select_id("g-6");
        browser->deliver_versions("g-6", std::vector<dashboard_view::VersionRow>{});
        browser->select_id("g-1");
        browser->deliver_versions("g-1", gallery_sample_versions());
    }
    prompt.open_dialog(gallery_prompt_spec());
    say_line(app, "[gallery] ON: sample dialog over the sample drawer -- [T] cycles themes; actions are inert; [Y]/Esc exits");
    windows_of(app).front().redraw.emplace_back("input");
}

// Returns true when an answer or a command was consumed in this call. While the gallery is off
// nothing is taken, so answers and commands stay for their usual reader.
bool Gallery::pump(App& app, dashboard_browser::Browser* browser, RootPrompt& prompt) {
    if (!on_) return false;
    // No purpose waits for the sample dialog: its answer only closes it. It is not handed to the
    // persistence host, which cannot tell it from the answer to a question of its own still
    // pending behind the sample (a "Discard" would then discard).
    bool took = prompt.take_outcome().has_value();
    if (browser) {
        // Drains the queue completely, so no command given to a sample row is left over for after
        // the gallery. Each one is answered with a line.
        while (browser->take_command()) {
            say_line(app, "[gallery] actions are inert here -- [Y] to leave the gallery");
            took = true;
        }
    }
    // Closing the drawer by itself also ends the gallery. This comes after the draining, so
    // commands given just before the close are still consumed here.
    if (!browser || !browser->is_open()) on_ = false;
    // One redraw covers however many commands were taken.
    if (took && !windows_of(app).empty()) windows_of(app).front().redraw.emplace_back("input");
    return took;
}

}  // namespace velmar::velmar_client
