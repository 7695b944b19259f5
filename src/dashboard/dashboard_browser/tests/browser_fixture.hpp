/*
 * Drives an opened browser with synthetic pointer events. The OpenBrowser constructor loads the
 * rows and finishes the opening; a test then takes rectangles from placed(), clicks into them and
 * reads the outcome through ids() or drain(). Rectangles go stale once a pane opens or the divider
 * moves, so placed() is called again after that.
 */
#pragma once
// A browser over a small listing for the browser's tests: three own dashboards and two shared
// ones, on a host the size of a main window.
#include <ostream>
#include <string>
#include <vector>

#include "dashboard/dashboard_browser/browser.hpp"
#include "paint/ui_icons/icon_set.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::dashboard_browser {

// GoogleTest finds this by argument-dependent lookup, so it must stay in BrowserCommand's
// namespace.
inline void PrintTo(const BrowserCommand& command, std::ostream* out) {
    *out << "{" << static_cast<int>(command.kind) << ", " << command.id << ", " << command.version << "}";
}

}  // namespace velmar::dashboard_browser

namespace velmar::dashboard_browser::testing_browser {

using ui_paint::testing_fonts::fonts;

inline const ui_icons::IconSet& icons() {
    static const ui_icons::IconSet set = ui_icons::IconSet::build();
    return set;
}

inline constexpr Rect kHost{0.0f, 0.0f, 1280.0f, 720.0f};

inline BrowserRow row(std::string id, std::string name, bool mine, std::uint64_t modified = 0, std::string owner = "Ada Byron",
                      bool shared = false, std::string detail = {}) {
    BrowserRow out;
    out.id = std::move(id);
    out.name = std::move(name);
    out.owner = std::move(owner);
    out.mine = mine;
    out.modified_ms = modified;
    out.modified_text = utc_minute_text(modified);
    out.shared = shared;
    out.detail = std::move(detail);
    out.latest_version = 3;
    // Reads out.owner because the parameter has been moved from; equal owner names give equal
    // avatars.
    out.owner_avatar = std::hash<std::string>{}(out.owner);
    return out;
}

// Not in display order: sorted by name, the own rows run book, credit, rates, while a byte-wise
// compare would put lowercase "credit watch" last. Fx and alpha tie on modified time.
inline std::vector<BrowserRow> listing() {
    return {
        row("d-rates", "Rates desk", true, 1'781'000'300'000, "Me", false, "Curves and spreads"),
        row("d-fx", "FX overview", false, 1'781'000'200'000, "Grace Hopper", true),
        row("d-credit", "credit watch", true, 1'781'000'100'000, "Me", true, "Watch list for the morning"),
        row("d-alpha", "Alpha signals", false, 1'781'000'200'000, "Alan Turing", false, "momentum screens"),
        row("d-book", "Book P&L", true, 1'781'000'500'000, "Me"),
    };
}

struct OpenBrowser {
    OpenBrowser() : browser(BrowserStyle{}, fonts()) {
        browser.set_rows(listing());
        browser.set_open(true);
        // One second outlasts the 0.15 s opening, so tests start with the sheet fully open.
        browser.tick(1.0f);
    }
    std::vector<std::string> ids() const {
        std::vector<std::string> out;
        for (const auto& [mine, id] : browser.listed_rows()) out.push_back(id);
        return out;
    }
    // The layout as the last event left it (texts measured, panes placed).
    BrowserLayout placed() {
        // The point lies outside kHost, so no row stays hovered.
        browser.pointer_move(kHost, -100.0f, -100.0f);
        return browser.layout(kHost);
    }
    void click(float x, float y) {
        browser.press(kHost, x, y);
        browser.release(kHost, x, y);
    }
    void click_centre(const Rect& rect) { click(rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f); }
    std::vector<BrowserCommand> drain() {
        // Taking commands removes them, so a second call returns only those queued since.
        std::vector<BrowserCommand> out;
        while (auto command = browser.take_command()) out.push_back(std::move(*command));
        return out;
    }
    Browser browser;
};

}  // namespace velmar::dashboard_browser::testing_browser
