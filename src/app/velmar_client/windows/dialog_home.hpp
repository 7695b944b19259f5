#pragma once
// Which window a persistence question stands in: the one the person last pressed or typed in
// when the question came up, so a question the browser's own window asked (Rename, Describe,
// Delete) opens over that window and not under it in the main one. Frame thread only.
//
//   home.saw_input(window);                                  // every press, release and key
//   const WindowId over = home.follow(open, main, browser);  // once a pump
#include <cstdint>
#include <optional>

namespace velmar::velmar_client {

class App;
class PersistDrive;
class RootBrowser;

class DialogHome {
public:
    void saw_input(std::uint64_t window) { last_input_ = window; }
    // The question's state now (`open`), the main window's id and the browser's own window when
    // it shows; the window the question stands in. It stays there until it closes, unless that
    // window goes away first.
    std::uint64_t follow(bool open, std::uint64_t main, std::optional<std::uint64_t> browser) {
        if (open && !open_) home_ = browser && last_input_ == *browser ? *browser : main;
        if (home_ != main && (!browser || home_ != *browser)) home_ = main;
        open_ = open;
        return home_;
    }
    std::uint64_t window() const { return home_; }

private:
    std::uint64_t last_input_ = 0, home_ = 0;
    bool open_ = false;
};

// The browser's own window while it shows and holds the open browser, else none.
std::optional<std::uint64_t> browser_window(const App& app, const RootBrowser* browser);
// The window the persistence question stands in, followed once more (`home.follow`).
std::uint64_t dialog_window(const App& app, DialogHome& home, PersistDrive* drive, const RootBrowser* browser);

}  // namespace velmar::velmar_client
