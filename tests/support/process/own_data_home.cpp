// Each test program takes a data folder of its own under the one ctest names: programs that run
// side by side (ctest -j) never share stores, identity files or logs, and a program starts with an
// empty folder whatever an earlier run left.
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

class OwnDataHome {
public:
    OwnDataHome() {
        const char* base = std::getenv("XDG_DATA_HOME");
        if (base == nullptr || *base == '\0') return;
        std::error_code ignored;
        std::filesystem::create_directories(base, ignored);
        std::string folder = std::string(base) + "/run-XXXXXX";
        if (::mkdtemp(folder.data()) == nullptr) return;
        folder_ = std::move(folder);
        owner_ = ::getpid();
        ::setenv("XDG_DATA_HOME", folder_.c_str(), 1);
    }
    ~OwnDataHome() {
        // A forked child that ends normally must not take its parent's folder with it.
        if (folder_.empty() || ::getpid() != owner_) return;
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    OwnDataHome(const OwnDataHome&) = delete;
    OwnDataHome& operator=(const OwnDataHome&) = delete;

private:
    std::string folder_;
    pid_t owner_ = 0;
};

const OwnDataHome own_data_home;

}  // namespace
