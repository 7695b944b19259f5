#include <gtest/gtest.h>

#include <filesystem>

#include "dataview/dataview_pane/host/capture_guard.hpp"
#include "tests/support/fixtures.hpp"
#include "tests/support/log_capture.hpp"

namespace velmar::dataview_pane {
namespace {

namespace fs = std::filesystem;

// A repository "repo" (marked by ".git") and a source workspace "ws" without a mark, side by side.
class CaptureGuard : public testing::Test {
protected:
    CaptureGuard() {
        fs::create_directories(repo() / ".git");
        fs::create_directories(repo() / "fixtures-local");
        fs::create_directories(repo() / "data");
        fs::create_directories(workspace());
        fs::create_directories(outside());
    }
    fs::path root() const { return fs::canonical(dir_.path()); }
    fs::path repo() const { return root() / "repo"; }
    fs::path workspace() const { return root() / "ws"; }
    fs::path outside() const { return root() / "elsewhere"; }

private:
    test_support::TempDir dir_;
};

TEST_F(CaptureGuard, OnlyTheFirstNameBelowARootCounts) {
    struct Case {
        fs::path folder;  // relative to the temporary root
        std::optional<fs::path> refused_by;
    };
    const Case cases[] = {
        {"repo/fixtures-local", std::nullopt},
        {"repo/fixtures-local/run1", std::nullopt},        // not created yet: judged where it will be
        {"repo/.capture-staging/today", std::nullopt},
        {"repo/data/fixtures-local", fs::path("repo")},     // only the first name below the root counts
        {"repo/data", fs::path("repo")},
        {"repo", fs::path("repo")},                         // the root itself has no first name
        {"repo/new/deeper", fs::path("repo")},
        {"repo/fixtures-local/../data", fs::path("repo")},  // resolved before it is judged
        {"elsewhere/missing/../../repo/data", fs::path("repo")},  // a ".." past a missing name
        {"ws/captures", fs::path("ws")},                    // the source workspace needs no ".git"
        {"ws/fixtures-local", std::nullopt},
        {"elsewhere/captures", std::nullopt},
        {"repo/fixtures-local2", fs::path("repo")},
        {"repo/\xff\xfe", fs::path("repo")},  // a first name that is not text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.string());
        const auto objection = capture_path_guard(root() / c.folder, workspace());
        if (!c.refused_by) {
            EXPECT_FALSE(objection) << *objection;
            continue;
        }
        ASSERT_TRUE(objection);
        const fs::path resolved = fs::weakly_canonical(root() / c.folder);
        EXPECT_EQ(*objection, resolved.string() + " is inside the repository (" + (root() / *c.refused_by).string() +
                                  ") -- a capture is production data; use fixtures-local/ or .capture-staging/ or "
                                  "a directory outside the tree");
    }
}

TEST_F(CaptureGuard, ANestedRepositoryIsJudgedToo) {
    fs::create_directories(repo() / "fixtures-local" / "sub" / ".git");
    // Allowed below the outer repository, yet inside the inner one.
    const auto objection = capture_path_guard(repo() / "fixtures-local" / "sub" / "run", workspace());
    ASSERT_TRUE(objection);
    EXPECT_NE(objection->find("inside the repository (" + (repo() / "fixtures-local" / "sub").string() + ")"),
              std::string::npos);
    EXPECT_FALSE(capture_path_guard(repo() / "fixtures-local" / "sub" / "fixtures-local", workspace()));
}

TEST_F(CaptureGuard, ARelativeFolderIsJudgedFromTheWorkingFolder) {
    const fs::path before = fs::current_path();
    fs::current_path(repo());
    const auto inside = capture_path_guard("data/run", workspace());
    const auto allowed = capture_path_guard("fixtures-local/run", workspace());
    fs::current_path(before);
    EXPECT_TRUE(inside);
    EXPECT_FALSE(allowed);
}

}  // namespace
}  // namespace velmar::dataview_pane
