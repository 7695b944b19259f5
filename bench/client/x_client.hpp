#pragma once
// The real client on its mock arm on an X display of the bench's own, its standard output and
// error on a pipe; SIGTERM ends it with the object. VELMAR_BENCH_CLIENT names another build of
// the client, to time two builds in one run. Beside it, a connection of the bench's own to the X
// server reads the window's presented pixels back and moves the pointer without a person's pauses.
//
//   XClient client(x_server.name(), home, {"DASH_PERF=1"});
//   client.read_until("[app] first frame presented", Clock::now() + 90s);
//   XProbe probe(x_server.name());  probe.find(title);  probe.pixels(box);
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bench/client/proc_cpu.hpp"

extern char** environ;

namespace velmar::bench {

class XClient {
public:
    using Clock = std::chrono::steady_clock;

    // `settings` ("NAME=value") come on top of the X display, the mock arm and the bench's home;
    // inherited values of those names, and of the switches that change what the client draws,
    // are dropped.
    XClient(const std::string& display, const std::filesystem::path& home, const std::vector<std::string>& settings) {
        std::vector<std::string> entries;
        for (char** entry = environ; *entry; ++entry) {
            const std::string text = *entry;
            constexpr std::string_view kOwn[] = {"SDL_VIDEODRIVER=", "VELMAR_LIVE=", "XDG_DATA_HOME=", "DISPLAY=",
                                                 "DASH_RENDER_INLINE=", "DASH_PACING_TRACE", "DASH_GOLDEN", "DASH_WINDOW=", "SPDLOG_LEVEL="};
            // "NAME=value" and "NAME=" name one variable; a name without "=" every variable it begins.
            const auto named = [&](std::string_view setting) {
                const auto equals = setting.find('=');
                return text.starts_with(equals == std::string_view::npos ? setting : setting.substr(0, equals + 1));
            };
            if (std::none_of(std::begin(kOwn), std::end(kOwn), named) && std::none_of(settings.begin(), settings.end(), named))
                entries.push_back(text);
        }
        entries.push_back("SDL_VIDEODRIVER=x11");
        entries.push_back("DISPLAY=" + display);
        entries.push_back("VELMAR_LIVE=0");
        entries.push_back("XDG_DATA_HOME=" + home.string());
        entries.insert(entries.end(), settings.begin(), settings.end());
        std::vector<char*> envp;
        for (std::string& entry : entries) envp.push_back(entry.data());
        envp.push_back(nullptr);
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        const char* other = std::getenv("VELMAR_BENCH_CLIENT");
        std::string program = other != nullptr && *other != '\0' ? other : VELMAR_CLIENT_BINARY;
        char* argv[] = {program.data(), nullptr};
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        reader_ = fds[0];
    }
    ~XClient() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            read_until("", Clock::now() + std::chrono::seconds(20));
            ::waitpid(pid_, nullptr, 0);
        }
        if (reader_ >= 0) ::close(reader_);
    }
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    bool started() const { return pid_ > 0; }
    // Reads the output until `line` appears (true) or `until` passes; an empty line reads until then.
    bool read_until(std::string_view line, Clock::time_point until) {
        char buffer[4096];
        while (Clock::now() < until && reader_ >= 0) {
            if (!line.empty() && err_.find(line) != std::string::npos) return true;
            pollfd entry{reader_, POLLIN, 0};
            if (::poll(&entry, 1, 100) <= 0) continue;
            const auto got = ::read(reader_, buffer, sizeof buffer);
            if (got <= 0) {
                ::close(reader_);
                reader_ = -1;
                break;
            }
            err_.append(buffer, static_cast<std::size_t>(got));
        }
        return !line.empty() && err_.find(line) != std::string::npos;
    }
    // What the client wrote so far.
    const std::string& err() const { return err_; }
    // CPU seconds of the whole process: every thread, the renderer's raster threads too.
    double process_cpu() const { return stat_cpu_seconds("/proc/" + std::to_string(pid_) + "/stat"); }
    // CPU seconds of the thread named `name`, or of the frame thread (the process's first) without one.
    double thread_cpu(std::string_view name = {}) const { return thread_cpu_seconds(pid_, name); }

private:
    pid_t pid_ = 0;
    int reader_ = -1;
    std::string err_;
};

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
};

// The X side of the measurement on a connection of its own: the client's window, its pixels read
// back and pointer motions sent without the pauses a person makes.
class XProbe {
public:
    // A request the server refuses (a box that leaves a window the client resized or closed)
    // fails alone: Xlib's own handler would end the bench and leave the client running.
    explicit XProbe(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    ~XProbe() {
        if (display_) XCloseDisplay(display_);
    }
    XProbe(const XProbe&) = delete;
    XProbe& operator=(const XProbe&) = delete;

    // The viewable top-level window whose title starts with `title`, and its origin.
    bool find(const std::string& title) {
        const Atom name_atom = XInternAtom(display_, "_NET_WM_NAME", False), utf8 = XInternAtom(display_, "UTF8_STRING", False);
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) return false;
        for (unsigned index = 0; index < count && !window_; ++index) {
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(display_, children[index], name_atom, 0, 1024, False, utf8, &type, &format, &items, &after,
                                   &data) != Success || !data)
                continue;
            const bool named = std::string(reinterpret_cast<const char*>(data), items).starts_with(title);
            XFree(data);
            XWindowAttributes attributes{};
            if (!named || !XGetWindowAttributes(display_, children[index], &attributes) || attributes.map_state != IsViewable) continue;
            ::Window child = 0;
            XTranslateCoordinates(display_, children[index], root, 0, 0, &origin_x_, &origin_y_, &child);
            window_ = children[index];
        }
        XFree(children);
        return window_ != 0;
    }
    // The box's pixels as the X server holds them (the last picture the client presented), empty
    // when the server refused them (the box leaves the window).
    std::vector<char> pixels(const Box& box) {
        std::vector<char> out;
        XImage* image = XGetImage(display_, window_, box.x, box.y, static_cast<unsigned>(box.width),
                                  static_cast<unsigned>(box.height), AllPlanes, ZPixmap);
        if (!image) return out;
        const std::size_t row = static_cast<std::size_t>(box.width) * static_cast<std::size_t>(image->bits_per_pixel / 8);
        out.resize(row * static_cast<std::size_t>(box.height));
        for (int y = 0; y < box.height; ++y)
            std::copy_n(image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line, row, out.data() + row * y);
        XDestroyImage(image);
        return out;
    }
    // The pointer to a point of the window (logical pixels: the X server has scale 1), at once.
    void move(int x, int y) {
        XTestFakeMotionEvent(display_, -1, origin_x_ + x, origin_y_ + y, 0);
        XFlush(display_);
    }

private:
    Display* display_ = nullptr;
    ::Window window_ = 0;
    int origin_x_ = 0, origin_y_ = 0;
};

}  // namespace velmar::bench
