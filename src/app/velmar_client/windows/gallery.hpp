#pragma once
// The widget gallery: Y in the main window opens the dashboard browser over the stage with seven
// sample dashboards and nine sample versions, and the prompt over it with a field and one button
// of every kind. Nothing in it acts: the pump drops what the drawer asks for, the dialog's answer
// reaches no action, and closing the drawer ends it. Frame thread only.
//
//   gallery.toggle(app, window, &browser, prompt);  // on, or off again
//   gallery.pump(app, &browser, prompt);            // each pump while it is on
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dashboard/dashboard_browser/browser_row.hpp"
#include "dashboard/dashboard_persist/store_reply.hpp"
#include "dashboard/dashboard_view/browser/versions.hpp"
#include "ui/ui_frames/prompt.hpp"

namespace velmar::dashboard_browser {
class Browser;
}

namespace velmar::velmar_client {

class App;
class RootPrompt;

class Gallery {
public:
    // One sample version for the drawer's versions list: version `number` by its author, saved on
    // day `number` of August 2026 at `number`:15. The drawer's own row takes the author, the time,
    // the number and the avatar; its version table shades alternate rows itself.
    struct VersionRow {
        std::uint8_t tag = 1;
        std::uint64_t avatar = 0;  // the author's avatar hash as a user key
        std::string author;
        std::string saved_at;  // "2026-08-0N 0N:15"
        std::uint32_t number = 0;
        bool even = false;
    };

    bool on() const noexcept { return on_; }
    // Only the main window's Y acts, and only once the App is initialised. `browser` is the main
    // window's drawer, absent when the arm lists none.
    void toggle(App& app, std::size_t window, dashboard_browser::Browser* browser, RootPrompt& prompt);
    // The pump's step while it is on: a dialog answer is taken (closing the dialog) and every
    // request of the drawer is dropped with its line; once the drawer is closed it ends. True
    // when it took anything.
    bool pump(App& app, dashboard_browser::Browser* browser, RootPrompt& prompt);

private:
    bool on_ = false;
};

// One sample dashboard of the gallery: its texts, noon of a day of August 2026, the owner's avatar,
// and the drawer's preview sketch as the sample value.
struct SampleRow {
    std::uint8_t tag = 1;
    std::uint64_t avatar = 0;  // the owner's avatar hash as a user key
    std::string id;
    std::string title;
    std::string owner;
    std::string note;
    std::string modified_text;  // "2026-08-DD 12:00"
    dashboard_browser::PreviewState sample;
    std::uint64_t modified_offset = 0;  // the day in milliseconds, counted in 32 bits
    std::uint32_t day = 0;
    std::uint8_t mine = 0;          // the caller's byte: the row is the user's ("Yours")
    std::uint8_t shared = 0;        // the caller's flag: shared with the organisation
    bool every_third_day = false;   // the day is divisible by 3
    bool seen = false;
};

// Version n of the sample history: odd ones by "Tamsorin", even ones by "Ilvarde", each author
// with one fixed user key.
Gallery::VersionRow gallery_sample_row(std::uint32_t n);
SampleRow gallery_sample_row(std::string_view id, std::string title, std::string owner, std::string note,
                             std::uint32_t day, std::uint8_t mine, bool shared, dashboard_browser::PreviewState sample);
// The drawer's row for a sample.
dashboard_browser::BrowserRow browser_row_of(const SampleRow& sample);

// The sample content, in the order the drawer is handed it; the versions are 1 to 9, oldest first.
std::vector<dashboard_browser::BrowserRow> gallery_sample_rows();
std::vector<dashboard_view::VersionRow> gallery_sample_versions();
ui_frames::PromptSpec gallery_prompt_spec();

}  // namespace velmar::velmar_client
