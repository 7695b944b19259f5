#pragma once
// A person in front of the real client on an X server of the test's own: Xvfb on the first free
// display, pointer and keys sent through XTEST to the client's window, and the rail entries'
// places read from the client's "[ui] rail" debug line.
//
//   VirtualDisplay x_server("1280x720x24");
//   Person person(x_server.name());
//   if (!person.ready()) GTEST_SKIP();
//   person.find_window(title);  person.click(x, y);  person.key(XK_Return);
#include <unistd.h>

#include <X11/keysym.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <cstdint>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/virtual_display.hpp"

namespace velmar::e2e {

using test_support::VirtualDisplay;

// The X side: the client's window found by its title; pointer and keys sent through XTEST.
class Person {
public:
    explicit Person(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
        // A window can go between the tree's listing and the read of its name (the client opens
        // and closes windows while it starts): that request then fails on its own, and Xlib's
        // default handler would end the test process for it.
        XSetErrorHandler([](Display*, XErrorEvent* error) {
            return error->error_code == BadWindow || error->error_code == BadDrawable ? 0 : report_x_error(error);
        });
    }
    ~Person() {
        if (display_) XCloseDisplay(display_);
    }
    bool ready() const {
        int event = 0, error = 0, major = 0, minor = 0;
        return display_ && XTestQueryExtension(display_, &event, &error, &major, &minor);
    }
    // The window's origin on the screen, once it is mapped; with `prefix` its title only starts
    // with `title` (the live client names the signed-in user in it).
    bool find_window(const std::string& title, bool prefix = false) {
        const Atom name_atom = XInternAtom(display_, "_NET_WM_NAME", False);
        const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) return false;
        bool found = false;
        names_.clear();
        for (unsigned index = 0; index < count && !found; ++index) {
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(display_, children[index], name_atom, 0, 1024, False, utf8, &type, &format, &items,
                                   &after, &data) != Success || !data)
                continue;
            const std::string name(reinterpret_cast<const char*>(data), items);
            XFree(data);
            names_.push_back(name);
            XWindowAttributes attributes{};
            if ((prefix ? !name.starts_with(title) : name != title) || !XGetWindowAttributes(display_, children[index], &attributes) ||
                attributes.map_state != IsViewable)
                continue;
            ::Window child = 0;
            XTranslateCoordinates(display_, children[index], root, 0, 0, &origin_x_, &origin_y_, &child);
            window_ = children[index];
            found = true;
        }
        XFree(children);
        return found;
    }
    // The window found last stands above every other viewable top-level window (a click on its
    // area reaches it, not a window over it).
    bool on_top() {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!window_ || !XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) return false;
        ::Window top = 0;
        for (unsigned index = count; index > 0 && !top; --index) {  // the tree lists the stack bottom first
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(display_, children[index - 1], &attributes) && attributes.map_state == IsViewable)
                top = children[index - 1];
        }
        XFree(children);
        return top == window_;
    }
    // The titles of the top-level windows the last search saw, for a test's failure message.
    const std::vector<std::string>& window_names() const { return names_; }
    // Lower-case letters, digits and spaces, one key each.
    void type(const std::string& text) {
        for (char letter : text) key(letter == ' ' ? XK_space : XStringToKeysym(std::string(1, letter).c_str()));
    }
    // Gives the keyboard to the window found last without a press, as a window manager would.
    void focus() {
        if (window_) XSetInputFocus(display_, window_, RevertToPointerRoot, CurrentTime);
        settle();
    }
    // A point of the window, in its logical pixels (the test's X server has scale 1).
    void move(int x, int y) {
        XTestFakeMotionEvent(display_, -1, origin_x_ + x, origin_y_ + y, 0);
        settle();
    }
    // The test's X server runs no window manager: the click gives the window the keyboard focus
    // as one would.
    void click(int x, int y, unsigned button = 1) {
        move(x, y);
        if (window_) XSetInputFocus(display_, window_, RevertToPointerRoot, CurrentTime);
        XTestFakeButtonEvent(display_, button, True, 0);
        settle();
        XTestFakeButtonEvent(display_, button, False, 0);
        settle();
    }
    // A click with modifiers held down (Control, Shift), released after the button.
    void click_holding(std::vector<KeySym> held, int x, int y) {
        move(x, y);
        if (window_) XSetInputFocus(display_, window_, RevertToPointerRoot, CurrentTime);
        for (KeySym modifier : held) XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, modifier), True, 0);
        settle();
        XTestFakeButtonEvent(display_, 1, True, 0);
        settle();
        XTestFakeButtonEvent(display_, 1, False, 0);
        settle();
        for (auto modifier = held.rbegin(); modifier != held.rend(); ++modifier)
            XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, *modifier), False, 0);
        settle();
    }
    // A press at one point, the pointer moved to another in a few steps, and the release there.
    void drag(int from_x, int from_y, int to_x, int to_y) {
        move(from_x, from_y);
        if (window_) XSetInputFocus(display_, window_, RevertToPointerRoot, CurrentTime);
        XTestFakeButtonEvent(display_, 1, True, 0);
        settle();
        constexpr int kSteps = 4;
        for (int step = 1; step <= kSteps; ++step)
            move(from_x + (to_x - from_x) * step / kSteps, from_y + (to_y - from_y) * step / kSteps);
        XTestFakeButtonEvent(display_, 1, False, 0);
        settle();
    }
    // One notch of the wheel at a point (down the text, or up it), with modifiers held (Shift).
    void wheel(int x, int y, bool down, std::vector<KeySym> held = {}) {
        move(x, y);
        if (window_) XSetInputFocus(display_, window_, RevertToPointerRoot, CurrentTime);
        for (KeySym modifier : held) XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, modifier), True, 0);
        settle();
        const unsigned button = down ? 5 : 4;
        XTestFakeButtonEvent(display_, button, True, 0);
        XTestFakeButtonEvent(display_, button, False, 0);
        settle();
        for (auto modifier = held.rbegin(); modifier != held.rend(); ++modifier)
            XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, *modifier), False, 0);
        settle();
    }
    // One sideways notch of a tilting wheel or a touchpad at a point (X's buttons 6 and 7).
    void tilt(int x, int y, bool right) {
        move(x, y);
        if (window_) XSetInputFocus(display_, window_, RevertToPointerRoot, CurrentTime);
        const unsigned button = right ? 7 : 6;
        XTestFakeButtonEvent(display_, button, True, 0);
        XTestFakeButtonEvent(display_, button, False, 0);
        settle();
    }
    // The test's X server runs no window manager, so a window's own title bar or edge asking
    // for a move or resize (_NET_WM_MOVERESIZE, sent to the root window) reaches no one; once
    // watching, the person reads those asks instead: the direction of each, in order (8 a move,
    // 0 to 7 the corners and edges clockwise from the top left).
    void watch_window_asks() {
        XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
        XSync(display_, False);
    }
    std::vector<long> take_window_asks() {
        const Atom moveresize = XInternAtom(display_, "_NET_WM_MOVERESIZE", False);
        std::vector<long> asks;
        XSync(display_, False);
        while (XPending(display_) > 0) {
            XEvent event{};
            XNextEvent(display_, &event);
            if (event.type == ClientMessage && event.xclient.message_type == moveresize)
                asks.push_back(event.xclient.data.l[2]);
        }
        return asks;
    }
    // The window found last, as a window manager would place or size it; and its size now.
    void move_window(int x, int y) {
        if (!window_) return;
        XMoveWindow(display_, window_, x, y);
        settle();
        ::Window child = 0;
        XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), 0, 0, &origin_x_, &origin_y_, &child);
    }
    void resize_window(int width, int height) {
        if (!window_) return;
        XResizeWindow(display_, window_, static_cast<unsigned>(width), static_cast<unsigned>(height));
        settle();
    }
    std::pair<int, int> window_size() {
        XWindowAttributes attributes{};
        if (!window_ || !XGetWindowAttributes(display_, window_, &attributes)) return {0, 0};
        return {attributes.width, attributes.height};
    }
    // What the window found last shows in a box of its logical pixels, as packed 0xRRGGBB
    // values row by row; empty when the box cannot be read.
    std::vector<std::uint32_t> grab(int x, int y, int width, int height) {
        std::vector<std::uint32_t> pixels;
        if (!window_) return pixels;
        XSync(display_, False);
        XImage* image = XGetImage(display_, window_, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                  AllPlanes, ZPixmap);
        if (!image) return pixels;
        pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, column, row)) & 0xFFFFFFu);
        XDestroyImage(image);
        return pixels;
    }
    // Waits until a box of the window shows other pixels than `before` and then the same pixels
    // on two reads in a row (what opened there has finished fading in); false at the deadline.
    bool wait_box_changes(int x, int y, int width, int height, const std::vector<std::uint32_t>& before,
                          std::chrono::milliseconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        std::vector<std::uint32_t> last;
        while (std::chrono::steady_clock::now() < until) {
            std::vector<std::uint32_t> now = grab(x, y, width, height);
            if (!now.empty() && now != before && now == last) return true;
            last = std::move(now);
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
        return false;
    }
    // The pause after each event; a soak that types hundreds of keys shortens it.
    void set_pace(std::chrono::milliseconds pace) { pace_ = pace; }
    void key(KeySym symbol) { chord({}, symbol); }
    // A key with modifiers held down (Control, Shift), released in the reverse order.
    void chord(std::vector<KeySym> held, KeySym symbol) {
        for (KeySym modifier : held) XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, modifier), True, 0);
        const KeyCode code = XKeysymToKeycode(display_, symbol);
        XTestFakeKeyEvent(display_, code, True, 0);
        settle();
        XTestFakeKeyEvent(display_, code, False, 0);
        for (auto modifier = held.rbegin(); modifier != held.rend(); ++modifier)
            XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, *modifier), False, 0);
        settle();
    }

private:
    static int report_x_error(XErrorEvent* error) {
        std::fprintf(stderr, "X error %d (request %d) on resource 0x%lx\n", error->error_code, error->request_code,
                     error->resourceid);
        return 0;
    }

    void settle() {
        XSync(display_, False);
        std::this_thread::sleep_for(pace_);
    }
    Display* display_ = nullptr;
    ::Window window_ = 0;
    std::vector<std::string> names_;
    int origin_x_ = 0, origin_y_ = 0;
    std::chrono::milliseconds pace_{60};
};

// Where the rail draws each entry, from the last "[ui] rail" line of the log.
inline std::map<std::string, std::pair<int, int>> rail_places(const std::string& err) {
    std::map<std::string, std::pair<int, int>> places;
    const std::size_t at = err.rfind("[ui] rail ");
    if (at == std::string::npos) return places;
    const std::string line = err.substr(at, err.find('\n', at) - at);
    static const std::regex entry(R"( (\w+)@(\d+),(\d+))");
    for (auto it = std::sregex_iterator(line.begin(), line.end(), entry); it != std::sregex_iterator(); ++it)
        places[(*it)[1]] = {std::stoi((*it)[2]), std::stoi((*it)[3])};
    return places;
}

}  // namespace velmar::e2e
