// Each test program takes a data folder of its own under the one ctest names: programs that run
// side by side (ctest -j) never share stores, identity files or logs, and a program starts with an
// empty folder whatever an earlier run left. Its temporary files go to a folder of its own in the
// system's temporary folder (TMPDIR for the standard library, TEST_TMPDIR for GoogleTest), outside
// the checkout so that the client's guard of capture folders accepts them, and removed with
// whatever a test forgot there when the program ends.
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
        owner_ = ::getpid();
        take_temporary_folder();
        const char* base = std::getenv("XDG_DATA_HOME");
        if (base == nullptr || *base == '\0') return;
        std::error_code ignored;
        std::filesystem::create_directories(base, ignored);
        std::string folder = std::string(base) + "/run-XXXXXX";
        if (::mkdtemp(folder.data()) == nullptr) return;
        folder_ = std::move(folder);
        ::setenv("XDG_DATA_HOME", folder_.c_str(), 1);
    }
    ~OwnDataHome() {
        // A forked child that ends normally must not take its parent's folder with it.
        if (::getpid() != owner_) return;
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
        if (!temporary_.empty()) std::filesystem::remove_all(temporary_, ignored);
    }
    OwnDataHome(const OwnDataHome&) = delete;
    OwnDataHome& operator=(const OwnDataHome&) = delete;

private:
    void take_temporary_folder() {
        std::error_code failed;
        std::string folder = (std::filesystem::temp_directory_path(failed) / "velmar-run-XXXXXX").string();
        if (failed || ::mkdtemp(folder.data()) == nullptr) return;
        temporary_ = std::move(folder);
        ::setenv("TMPDIR", temporary_.c_str(), 1);
        ::setenv("TEST_TMPDIR", temporary_.c_str(), 1);
    }

    std::string folder_;
    std::string temporary_;
    pid_t owner_ = 0;
};

const OwnDataHome own_data_home;

}  // namespace
