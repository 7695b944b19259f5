// A replay folder as hostile input: FIFOs, devices, links out of the folder and names that are
// not UTF-8 are refused or skipped with their line, never waited on or read without end.
#include "dataview/velmar_dataview/replay/replay_corpus.hpp"

#include <sys/stat.h>

#include <fstream>
#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/fixtures.hpp"

namespace velmar::velmar_dataview {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The text doubles as a key: a loaded corpus files each document under the contents of its spec
// file, which is why the tests look entries up by this string and not by a file name.
constexpr std::string_view kSpec = R"({"name":"v"})";

// The stream is a temporary, so it is flushed and closed when the statement ends and the file is
// complete before a load starts. Binary mode keeps bytes such as 0xff as they are.
void write(const fs::path& file, std::string_view text) { std::ofstream(file, std::ios::binary) << text; }

// What one load gave back: the corpus or its error, and the lines it reported, in the order they
// came.
struct Loaded {
    std::expected<ReplayCorpus, ReplayCorpusError> corpus;
    std::vector<std::string> lines;
};

// The load runs on its own thread: a load that blocks fails the test instead of hanging it.
Loaded load(const fs::path& folder) {
    // The async policy has to be spelled out. A deferred task would make wait_for return
    // "deferred" at once, which is not "ready", and the run would abort without having loaded
    // anything. The folder is captured by value, so the thread holds no reference to the caller's
    // path.
    auto running = std::async(std::launch::async, [folder] {
        // An expected needs some state before the load has run, so it starts as an empty error
        // that the next statement overwrites. The callback fills the lines of the same object,
        // which is returned only once the load is over.
        Loaded loaded{std::unexpected(ReplayCorpusError{}), {}};
        loaded.corpus = load_replay_corpus(folder, [&](std::string_view line) { loaded.lines.emplace_back(line); });
        return loaded;
    });
    if (running.wait_for(30s) != std::future_status::ready) {
        ADD_FAILURE() << "the load blocked";
        // Returning is no way out: the future made by std::async waits for its thread in its
        // destructor, so leaving this function would hang just as the load does.
        std::abort();  // the thread cannot be joined
    }
    return running.get();
}

class ReplayCorpusTest : public testing::Test {
protected:
    // Both files outside the corpus are well formed and make a matching pair. A refusal can then
    // come only from where they lie, not from what they hold.
    void SetUp() override {
        fs::create_directories(data_);
        fs::create_directories(outside_);
        write(outside_ / "secret.json", R"({"rows":[]})");
        write(outside_ / "secret.spec.json", kSpec);
    }
    // Members are initialised in the order they are declared, so the temporary folder must come
    // before the paths built from it. The corpus and the outside folder are siblings in it, so
    // "../elsewhere" seen from the corpus root is the outside folder.
    test_support::TempDir dir_;
    const fs::path root_ = dir_.path() / "corpus";
    const fs::path data_ = root_ / "data";
    const fs::path outside_ = dir_.path() / "elsewhere";
};

// A spec file that cannot be read as a key fails the whole load, whereas a document with the same
// defect is merely skipped, as the next test shows.
TEST_F(ReplayCorpusTest, AKeyFileThatIsNotARegularFileInTheFolderFailsTheLoad) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> plant;
        const char* reason;
    };
    const Case cases[] = {
        {"a FIFO", [](const fs::path& key) { ASSERT_EQ(::mkfifo(key.c_str(), 0600), 0); }, "not a regular file"},
        {"a link to /dev/zero", [](const fs::path& key) { fs::create_symlink("/dev/zero", key); }, "not a regular file"},
        {"a folder", [](const fs::path& key) { fs::create_directory(key); }, "not a regular file"},
        {"a link out of the folder",
         [this](const fs::path& key) { fs::create_symlink(outside_ / "secret.spec.json", key); }, "leads out of its folder"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        const fs::path key = data_ / "k.spec.json";
        // Removing a link removes the link itself, so neither /dev/zero nor the file outside is
        // touched between cases.
        fs::remove_all(key);
        // The document beside the key is valid in each case, which leaves the key as the only
        // reason to fail.
        write(data_ / "k.json", R"({"rows":[]})");
        test.plant(key);
        const Loaded loaded = load(root_);
        ASSERT_FALSE(loaded.corpus.has_value());
        EXPECT_EQ(loaded.corpus.error().text, key.string() + ": " + test.reason);
        fs::remove_all(key);
    }
}

// Six pairs go into the data folder and two come out; the other four and the one discovery
// document give a line each, five in all.
TEST_F(ReplayCorpusTest, ADocumentThatCannotServeIsSkippedWithItsLine) {
    write(data_ / "good.spec.json", kSpec);
    write(data_ / "good.json", R"({"rows":[]})");
    // A link that stays inside the folder serves like the file it names.
    write(data_ / "inner.spec.json", R"({"name":"inner"})");
    // The target is relative to the folder that holds the link, so this is data/good.json. One
    // file then serves two entries, because the two specs differ.
    fs::create_symlink("good.json", data_ / "inner.json");
    write(data_ / "fifo.spec.json", R"({"name":"fifo"})");
    ASSERT_EQ(::mkfifo((data_ / "fifo.json").c_str(), 0600), 0);
    write(data_ / "zero.spec.json", R"({"name":"zero"})");
    fs::create_symlink("/dev/zero", data_ / "zero.json");
    write(data_ / "out.spec.json", R"({"name":"out"})");
    fs::create_symlink(outside_ / "secret.json", data_ / "out.json");
    // A name that is not UTF-8 is skipped alone; the rest of the folder still loads.
    write(data_ / "bad\xff.spec.json", R"({"name":"bad"})");
    // This name is invalid as well, yet the expected lines name only the spec file: a pair with a
    // bad name is reported once.
    write(data_ / "bad\xff.json", R"({"rows":[]})");
    fs::create_directories(root_ / "discovery");
    write(root_ / "discovery" / "types-1.key.json", "types");
    ASSERT_EQ(::mkfifo((root_ / "discovery" / "types-1.json").c_str(), 0600), 0);

    const Loaded loaded = load(root_);
    ASSERT_TRUE(loaded.corpus.has_value()) << loaded.corpus.error().text;
    EXPECT_EQ(loaded.corpus->data.size(), 2u);
    EXPECT_TRUE(loaded.corpus->data.contains(std::string(kSpec)));
    EXPECT_TRUE(loaded.corpus->data.contains(R"({"name":"inner"})"));
    EXPECT_TRUE(loaded.corpus->discovery.empty());
    // A folder is listed in no fixed order, so both lists are sorted and only their contents are
    // compared.
    std::vector<std::string> lines = loaded.lines;
    std::sort(lines.begin(), lines.end());
    // In the first line the bad byte appears as the four characters \xff, which keeps the reported
    // line itself valid UTF-8.
    std::vector<std::string> expected = {
        "[replay] " + (data_ / "bad\\xff.spec.json").string() + " has a name that is not valid UTF-8; skipped",
        "[replay] " + (root_ / "discovery" / "types-1.json").string() + " is not a regular file; skipped",
        "[replay] " + (data_ / "fifo.json").string() + " is not a regular file; skipped",
        "[replay] " + (data_ / "out.json").string() + " leads out of its folder; skipped",
        "[replay] " + (data_ / "zero.json").string() + " is not a regular file; skipped",
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lines, expected);
}

TEST_F(ReplayCorpusTest, AFamilyFolderThatLinksOutOfTheReplayFolderFailsTheLoad) {
    // The real folder has to go first, since the cases put a link under its name.
    fs::remove_all(data_);
    fs::create_directories(root_ / "kept" / "data");
    write(root_ / "kept" / "data" / "kept.spec.json", kSpec);
    write(root_ / "kept" / "data" / "kept.json", R"({"rows":[]})");
    struct Case {
        const char* family;
        fs::path target;
        bool refused;
    };
    const Case cases[] = {
        {"data", outside_, true},
        {"discovery", outside_, true},
        {"data", "../elsewhere", true},          // relative, still out
        {"data", root_ / "kept" / "data", false},  // a link that stays inside serves
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << test.family << " -> " << test.target);
        const fs::path link = root_ / test.family;
        fs::create_directory_symlink(test.target, link);
        const Loaded loaded = load(root_);
        if (test.refused) {
            ASSERT_FALSE(loaded.corpus.has_value());
            // The error names the link inside the corpus, not the place it leads to.
            EXPECT_EQ(loaded.corpus.error().text, link.string() + ": leads out of the replay folder");
        } else {
            ASSERT_TRUE(loaded.corpus.has_value()) << loaded.corpus.error().text;
            EXPECT_EQ(loaded.corpus->data.size(), 1u);
        }
        // Three of the four cases use the name "data", and creating a link over an existing one
        // throws. Removing it also leaves one family folder per load, so the error can only be
        // about that one.
        fs::remove(link);
    }
}

// Reading a single document gives the bare reason, without the path that the load puts in front.
// The last file is refused for its contents: 0xe9 opens a three-byte UTF-8 sequence and nothing
// follows it.
TEST_F(ReplayCorpusTest, ADocumentReadWhenNeededFollowsTheSameRules) {
    write(data_ / "good.json", R"({"rows":[]})");
    ASSERT_EQ(::mkfifo((data_ / "fifo.json").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", data_ / "zero.json");
    fs::create_symlink(outside_ / "secret.json", data_ / "out.json");
    write(data_ / "latin1.json", "caf\xe9");
    EXPECT_EQ(read_replay_document(data_ / "good.json"), R"({"rows":[]})");
    EXPECT_EQ(read_replay_document(data_ / "fifo.json").error(), "not a regular file");
    EXPECT_EQ(read_replay_document(data_ / "zero.json").error(), "not a regular file");
    EXPECT_EQ(read_replay_document(data_ / "out.json").error(), "leads out of its folder");
    EXPECT_EQ(read_replay_document(data_ / "latin1.json").error(), "not valid UTF-8");
}

// The corpus keeps the path of a document, so the folder can change between load and read. Both
// folders hold a secret.json with different rows, so a read through the link would find a file,
// and its text would show whose it was.
TEST_F(ReplayCorpusTest, AFamilyFolderThatBecomesALinkOutAfterTheLoadIsNotReadThrough) {
    write(data_ / "secret.spec.json", kSpec);
    write(data_ / "secret.json", R"({"rows":["ours"]})");
    const Loaded loaded = load(root_);
    ASSERT_TRUE(loaded.corpus.has_value()) << loaded.corpus.error().text;
    // The entry's value is itself a pair, whose second half is the document's path. The corpus
    // holds one entry, so begin() is the one wanted.
    const fs::path document = loaded.corpus->data.begin()->second.second;
    EXPECT_EQ(read_replay_document(document), R"({"rows":["ours"]})");
    fs::remove_all(data_);
    fs::create_directory_symlink(outside_, data_);
    // The reason differs from that of a linked document: here the file is an ordinary one and the
    // folder above it is what leads out.
    EXPECT_EQ(read_replay_document(document).error(), "leads out of the replay folder");
    EXPECT_EQ(check_family_folders(root_).error().text, data_.string() + ": leads out of the replay folder");
}

}  // namespace
}  // namespace velmar::velmar_dataview
