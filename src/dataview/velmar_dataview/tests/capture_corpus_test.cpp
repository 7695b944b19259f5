/*
 * Checks the writer of a captured corpus from the outside: samples go in through CaptureCorpus,
 * and the tests look at the files on disk, the sample numbers and the lines on stderr. Captures
 * are queued and written later, so a sample's files are read only after the corpus was closed or
 * destroyed. Stderr is captured from before the calls whose lines are compared, and each test
 * works in a temporary folder of its own.
 */
#include "dataview/velmar_dataview/replay/capture_corpus.hpp"

#include <chrono>
#include <fstream>
#include <sstream>

#include "base/files.hpp"

#include <gtest/gtest.h>

#include "tests/support/fixtures.hpp"

namespace velmar::velmar_dataview {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as empty text.
std::string corpus_file_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(CaptureCorpus, WritesEachSampleAsThreeFilesUnderItsKeyHash) {
    test_support::TempDir dir;
    const fs::path root = dir.path() / "corpus";
    testing::internal::CaptureStderr();
    {
        auto corpus = CaptureCorpus::open(root);
        ASSERT_TRUE(corpus) << corpus.error().message();
        // Numbers run across both families: 1, 2, 3 here, so the last capture below gets 4.
        EXPECT_EQ((*corpus)->capture_data("", "{}").sample, 1u);
        EXPECT_EQ((*corpus)->capture_discovery("types", "types", "[1]").sample, 2u);
        EXPECT_TRUE((*corpus)->capture_discovery("defaults", joined_key("T", "PM"), "[]").queued);
        (*corpus)->capture_data("", R"({"rows":[]})");  // the same key again: the later sample wins
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("[capture] recording to " + root.string()), std::string::npos);

    EXPECT_EQ(corpus_file_text(root / ".gitignore").size(), 71u);
    EXPECT_EQ(fs::status(root).permissions() & fs::perms::all, fs::perms::owner_all);
    const fs::path data = root / "data";
    EXPECT_EQ(corpus_file_text(data / "cbf29ce484222325.json"), R"({"rows":[]})");
    EXPECT_EQ(corpus_file_text(data / "cbf29ce484222325.spec.json"), "");
    // The record is that of the later capture: sample 4, with the 11 bytes of {"rows":[]}.
    EXPECT_EQ(corpus_file_text(data / "cbf29ce484222325.capture.json"),
              R"({"sample_id":4,"document_utf8_bytes":11,"key_utf8_bytes":0})");
    const std::string types = "types-" + fnv1a_key_hash("types");
    EXPECT_EQ(corpus_file_text(root / "discovery" / (types + ".key.json")), "types");
    // The key's parts are joined by \x1f; the escape ends before P, which is not a hexadecimal
    // digit.
    EXPECT_EQ(corpus_file_text(root / "discovery" / ("defaults-" + fnv1a_key_hash("T\x1fPM") + ".key.json")), "T\x1fPM");
    for (const auto& entry : fs::recursive_directory_iterator(root))
        EXPECT_FALSE(is_replace_temporary(entry.path().filename().string())) << entry.path();
}

TEST(CaptureCorpus, KeepsAnExistingGitignoreAndRefusesSamplesOnceClosed) {
    test_support::TempDir dir;
    { std::ofstream(dir.path() / ".gitignore") << "mine"; }
    auto corpus = CaptureCorpus::open(dir.path());
    ASSERT_TRUE(corpus);
    EXPECT_EQ(corpus_file_text(dir.path() / ".gitignore"), "mine");
    (*corpus)->close();
    testing::internal::CaptureStderr();
    EXPECT_FALSE((*corpus)->capture_data("k", "d").queued);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[capture] the writer is gone; text sample was not queued\n");
}

// The ignore file is written once, so no later write into the root would sweep what a write of
// it killed in an earlier run left there: opening the corpus sweeps the root itself.
TEST(CaptureCorpus, OpeningSweepsATemporaryAKilledWriteLeftInTheRoot) {
    test_support::TempDir dir;
    { std::ofstream(dir.path() / ".gitignore") << "mine"; }
    const fs::path left = dir.path() / ".gitignore.tmp-Ab3xQz";
    // Makes sure the name is one the sweep looks for, so that a failure below is the sweep's.
    ASSERT_TRUE(is_replace_temporary(left.filename().string()));
    { std::ofstream(left) << "half"; }
    // An hour's age makes it a leftover and not a write still under way.
    fs::last_write_time(left, fs::file_time_type::clock::now() - std::chrono::hours(1));
    testing::internal::CaptureStderr();
    auto corpus = CaptureCorpus::open(dir.path());
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(corpus);
    EXPECT_FALSE(fs::exists(left));
    EXPECT_EQ(corpus_file_text(dir.path() / ".gitignore"), "mine");
}

TEST(CaptureCorpus, PassiveBudgetSkipsWhatWouldNotFit) {
    test_support::TempDir dir;
    auto budget = std::make_shared<CaptureBudget>(kPassiveBudgetBytes);
    auto corpus = CaptureCorpus::open(dir.path(), budget);
    ASSERT_TRUE(corpus);
    // The document alone fills the budget and the key's one byte goes over it: 67108864 + 1 =
    // 67108865, the size in the message.
    const std::string document(kPassiveBudgetBytes, 'x');
    testing::internal::CaptureStderr();
    EXPECT_FALSE((*corpus)->capture_data("k", document).queued);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[capture] skipped text sample " + fnv1a_key_hash("k") +
                  ": bytes=67108865 (capture budget full or sample too large)\n");
    // The refused sample must have reserved nothing, or this one would not fit.
    EXPECT_TRUE((*corpus)->capture_data("k", "small").queued);
    EXPECT_EQ((*corpus)->capture_data("j", "small").sample, 2u) << "a skipped sample takes no number";
    (*corpus)->close();
    // Read after close, when the writer is done with the samples; the budget's counts are read
    // under its lock.
    std::lock_guard hold(budget->lock);
    EXPECT_EQ(budget->waiting_bytes, 0u) << "written samples give their reservation back";
    EXPECT_EQ(budget->waiting_samples, 0u);
}

// A document that cannot be replaced (a folder stands at its path) ends the sample there: its key
// and identity record are not written, and the missing identity marks the sample incomplete.
TEST(CaptureCorpus, AFailedWriteNamesItsFileAndLeavesNoIdentity) {
    const std::string stem = fnv1a_key_hash("k");
    test_support::TempDir dir;
    const fs::path document = dir.path() / "data" / (stem + ".json");
    // A folder with an entry in it cannot be replaced by a file.
    fs::create_directories(document / "in-the-way");
    testing::internal::CaptureStderr();
    {
        auto corpus = CaptureCorpus::open(dir.path());
        ASSERT_TRUE(corpus);
        // Queued says nothing of the write, which fails later in the writer and shows in the log
        // alone.
        EXPECT_TRUE((*corpus)->capture_data("k", "{}").queued);
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("[capture] write failed ("), std::string::npos) << log;
    EXPECT_NE(log.find(") -- " + document.string() + "\n"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(dir.path() / "data" / (stem + ".spec.json")));
    EXPECT_FALSE(fs::exists(dir.path() / "data" / (stem + ".capture.json")));
}

TEST(CaptureCorpus, OpeningAFolderThatCannotBeMadeFails) {
    test_support::TempDir dir;
    { std::ofstream(dir.path() / "file") << "x"; }
    // A regular file stands where a parent folder is needed, which fails for every user, root
    // included.
    auto corpus = CaptureCorpus::open(dir.path() / "file" / "corpus");
    ASSERT_FALSE(corpus);
    EXPECT_NE(corpus.error().message().find("file"), std::string::npos);
}

}  // namespace
}  // namespace velmar::velmar_dataview
