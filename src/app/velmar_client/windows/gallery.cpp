#include "app/velmar_client/windows/gallery.hpp"

#include <chrono>
#include <string>

#include <fmt/core.h>

#include "app/velmar_client/app/app.hpp"
#include "app/velmar_client/windows/root_stage.hpp"
#include "app/velmar_client/windows/satellites.hpp"
#include "access/principals/principal.hpp"
#include "dashboard/dashboard_browser/browser.hpp"

namespace velmar::velmar_client {

namespace {

using dashboard_browser::BrowserRow;
using dashboard_browser::LayoutShape;
using dashboard_persist::SplitAxis;
using Node = LayoutShape::Node;

// The two sample authors' fixed user keys; they only feed the avatar hashes.
constexpr std::string_view kTamsorin = "gallery-tamsorin", kIlvarde = "gallery-ilvarde", kPrennock = "gallery-prennock";

Node split(int axis, float fraction) { return Node{true, axis == 0 ? SplitAxis::kH : SplitAxis::kV, fraction, 0}; }
Node leaf(std::uint32_t tabs) { return Node{false, SplitAxis::kH, 0.5f, tabs}; }

std::uint64_t august_2026_ms(unsigned day, unsigned hour, unsigned minute) {
    using namespace std::chrono;
    const sys_days date = year{2026} / August / day;
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(date.time_since_epoch() + hours{hour} + minutes{minute}).count());
}

BrowserRow sample_row(std::string id, std::string title, std::string_view owner_key, std::string owner, bool mine,
                      bool shared, unsigned day, std::string note, dashboard_browser::PreviewState preview) {
    BrowserRow row;
    row.owner_avatar = principals::AvatarKey::hash(principals::PrincipalKind::kUser, owner_key);
    row.id = std::move(id);
    row.name = std::move(title);
    row.owner_label = std::move(owner);
    row.detail = std::move(note);
    row.modified = august_2026_ms(day, 12, 0);
    row.modified_text = dashboard_browser::utc_minute_text(row.modified);
    row.preview = std::move(preview);
    row.version = 1;
    row.visibility = shared ? dashboard_persist::Visibility::kOrganisation : dashboard_persist::Visibility::kPrivate;
    row.mine = mine;
    return row;
}

dashboard_browser::PreviewShape shape(std::vector<Node> nodes) { return {LayoutShape{std::move(nodes)}}; }

}  // namespace

std::vector<BrowserRow> gallery_sample_rows() {
    std::vector<BrowserRow> rows;
    rows.push_back(sample_row("g-1", "Risk Overview", kTamsorin, "Tamsorin", true, true, 9, "house risk, shared",
                              shape({split(1, 0.62f), split(0, 0.4f), leaf(2), leaf(1), leaf(3)})));
    rows.back().version = 9;  // the sample history below
    rows.push_back(sample_row("g-2", "FX Desk Scratchpad", kTamsorin, "Tamsorin", true, false, 2, "", shape({leaf(1)})));
    rows.push_back(sample_row("g-3", "A Deliberately Long Dashboard Name That Tests Elision", kTamsorin, "Tamsorin", true,
                              false, 5, "column stress", shape({split(0, 0.5f), leaf(4), split(1, 0.3f), leaf(1), leaf(2)})));
    rows.push_back(sample_row("g-4", "PM Overview", kIlvarde, "Ilvarde", false, true, 3, "desk P&L",
                              shape({split(1, 0.38f), leaf(2), leaf(2)})));
    rows.push_back(sample_row("g-5", "Flow Monitor", kPrennock, "Prennock", false, true, 6, "cross-desk flows",
                              shape({split(1, 0.5f), leaf(2), split(0, 0.62f), leaf(1), leaf(1)})));
    rows.push_back(sample_row("g-6", "Still Loading Its Preview", kIlvarde, "Ilvarde", false, true, 1,
                              "the panel's waiting state", dashboard_browser::PreviewNotLoaded{}));
    rows.push_back(sample_row("g-7", "Preview Never Arrived", kPrennock, "Prennock", false, true, 4,
                              "the panel's failed state", dashboard_browser::PreviewFailed{}));
    return rows;
}

std::vector<dashboard_persist::VersionInfo> gallery_sample_versions() {
    std::vector<dashboard_persist::VersionInfo> versions;
    for (std::uint32_t number = 1; number <= 9; ++number)
        versions.push_back({std::string(number % 2 == 0 ? "Ilvarde" : "Tamsorin"), august_2026_ms(number, number, 15), number});
    return versions;
}

ui_frames::PromptSpec gallery_prompt_spec() {
    ui_frames::PromptSpec spec;
    spec.title = "Gallery \u2014 the prompt dialog";
    spec.message = "Every button kind, the field, the scrim.\n[T] recolours all of it; Esc unwinds a layer.";
    spec.input = "Sample name";
    spec.buttons = {ui_frames::DialogButton::primary("Save"), ui_frames::DialogButton::plain("Save As\u2026"),
                    ui_frames::DialogButton::danger("Discard"), ui_frames::DialogButton::plain("Cancel")};
    spec.default_index = 0;
    spec.cancel_index = 3;
    return spec;
}

void Gallery::toggle(App& app, std::size_t window, dashboard_browser::Browser* browser, RootPrompt& prompt) {
    if (window != 0 || !app.root_driver || app.windows.empty()) return;
    if (on_) {
        on_ = false;
        if (browser) browser->set_open(false);
        prompt.dismiss();
        if (app.persist_host) app.persist_host->set_browser_open(false);
        app.windows.front().redraw.emplace_back("input");
        return;
    }
    on_ = true;
    if (browser) {
        // The persistence host is not told: no listing is fetched for the sample drawer.
        browser->set_open(true);
        browser->set_rows(gallery_sample_rows());
        const std::vector<dashboard_persist::VersionInfo> versions = gallery_sample_versions();
        browser->select_id("g-1");
        browser->set_versions_open(true);
        browser->deliver_versions("g-1", versions);
        browser->select_id("g-6");
        browser->deliver_versions("g-6", {});
        browser->select_id("g-1");
        browser->deliver_versions("g-1", versions);
    }
    prompt.open_dialog(gallery_prompt_spec());
    say_line(app, "[gallery] ON: sample dialog over the sample drawer -- [T] cycles themes; actions are inert; [Y]/Esc exits");
    app.windows.front().redraw.emplace_back("input");
}

bool Gallery::pump(App& app, dashboard_browser::Browser* browser, RootPrompt& prompt) {
    if (!on_) return false;
    // No purpose waits for the sample dialog: its answer only closes it.
    bool took = prompt.take_outcome().has_value();
    if (browser) {
        while (browser->take_command()) {
            say_line(app, "[gallery] actions are inert here -- [Y] to leave the gallery");
            took = true;
        }
    }
    if (!browser || !browser->is_open()) on_ = false;
    if (took && !app.windows.empty()) app.windows.front().redraw.emplace_back("input");
    return took;
}

}  // namespace velmar::velmar_client
