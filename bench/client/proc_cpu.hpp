#pragma once
// CPU time a client used, read from /proc: the whole process's, or one of its threads' by name.
#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>

namespace velmar::bench {

// CPU seconds (user and system) that a /proc stat file gives, for a process or one of its
// threads; -1 when it cannot be read. Fields 3.. follow the name; utime and stime are 14 and 15.
// The name is handed back through `name` when asked for.
inline double stat_cpu_seconds(const std::string& path, std::string* name = nullptr) {
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto open = text.find('('), close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos) return -1;
    if (name) *name = text.substr(open + 1, close - open - 1);
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double user = 0, system = 0;
    for (int number = 3; number <= 15 && fields >> field; ++number) {
        if (number == 14) user = std::stod(field);
        if (number == 15) system = std::stod(field);
    }
    return (user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// CPU seconds of the thread of `pid` named `name`, or of its frame thread (the process's first)
// without one; -1 when there is none.
inline double thread_cpu_seconds(int pid, std::string_view name = {}) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = ::opendir(tasks.c_str());
    if (!dir) return -1;
    double seconds = -1;
    while (dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        if (name.empty() && std::to_string(pid) != entry->d_name) continue;
        std::string task;
        const double used = stat_cpu_seconds(tasks + "/" + entry->d_name + "/stat", &task);
        if (used < 0 || (!name.empty() && task != name)) continue;
        seconds = used;
    }
    ::closedir(dir);
    return seconds;
}

// A memory line of /proc/<pid>/status ("VmRSS", "VmHWM") in mebibytes; -1 when it cannot be read.
inline double status_mebibytes(int pid, std::string_view key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (!line.starts_with(key) || line.size() <= key.size() || line[key.size()] != ':') continue;
        return std::stod(line.substr(key.size() + 1)) / 1024.0;  // the kernel gives kB
    }
    return -1;
}

}  // namespace velmar::bench
