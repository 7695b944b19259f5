#pragma once
// The capture writer: answers of the live data service recorded into a corpus folder that a
// replay answers from later. Callers hand over a key and a document and return at once; the
// thread "capture-writer" writes each sample's three files ("<stem>.json", "<stem>.spec.json" or
// "<stem>.key.json", and the identity record "<stem>.capture.json", written last) and runs the
// other jobs handed to it (the dashboards' store snapshots) in the same order.
//
//   auto corpus = CaptureCorpus::open(folder);          // or with a passive budget
//   if (!corpus) refuse(corpus.error().message());
//   machine.set_capture(*corpus);
//   (*corpus)->capture_data(spec_key_text(spec), answer_text);
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <variant>

#include "dataview/velmar_dataview/arm/data_service.hpp"
#include "dataview/velmar_dataview/machine/capture_sink.hpp"

namespace velmar::velmar_dataview {

// The text of the ".gitignore" a new corpus gets: 71 bytes.
inline constexpr std::string_view kCorpusGitignore =
    "# a captured production corpus (the replay fixture) -- never tracked\n*\n";
// Passive capture keeps at most this many bytes and kMaxWaitingSamples samples waiting for the disk.
inline constexpr std::uint64_t kPassiveBudgetBytes = 67'108'864;
inline constexpr std::uint64_t kMaxWaitingSamples = 64;

// How much text may wait for the writer at once; shared by the corpus and its queued samples.
struct CaptureBudget {
    explicit CaptureBudget(std::uint64_t limit_bytes) : limit(limit_bytes) {}
    const std::uint64_t limit;
    std::mutex lock;
    std::uint64_t waiting_bytes = 0;
    std::uint64_t waiting_samples = 0;
};

struct CaptureOpenError {
    std::filesystem::path path;
    std::error_code code;
    std::string message() const;  // "<path>: <system error>"
};

class CaptureCorpus final : public CaptureSink {
public:
    // Creates "data" and "discovery" (the folder readable by its owner only), writes ".gitignore"
    // when there is none and starts the writer thread.
    static std::expected<std::shared_ptr<CaptureCorpus>, CaptureOpenError> open(
        std::filesystem::path root, std::shared_ptr<CaptureBudget> budget = nullptr);
    ~CaptureCorpus() override;
    CaptureCorpus(const CaptureCorpus&) = delete;
    CaptureCorpus& operator=(const CaptureCorpus&) = delete;

    Queued capture_data(std::string_view spec_key, std::string_view document) override;
    Queued capture_discovery(std::string_view kind, std::string_view key, std::string_view document) override;

    // Runs `job` on the writer thread after everything queued before it. kGone: the writer has
    // stopped (its queue is closed or its thread ended) and the job was dropped.
    enum class Submitted : std::uint8_t { kQueued, kGone };
    Submitted submit_job(std::function<void()> job);
    // Writes what is queued, then stops the thread; later captures are refused with a line.
    void close();

    const std::filesystem::path& root() const { return root_; }

private:
    // One queued job of the writer thread: a sample's files and what it holds of the budget.
    struct CaptureSample {
        std::filesystem::path folder;
        std::string stem;
        std::string kind;  // "spec" or "key"
        std::string document;
        std::string key;
        std::uint64_t reserved = 0;  // bytes held of the budget; 0 without one
        std::uint64_t number = 0;
    };
    using Item = std::variant<CaptureSample, std::function<void()>>;

    CaptureCorpus(std::filesystem::path root, std::shared_ptr<CaptureBudget> budget);
    Queued enqueue(std::filesystem::path folder, std::string stem, std::string_view kind, std::string_view key,
                   std::string_view document);
    void release(const CaptureSample& sample);
    void write_sample(const CaptureSample& sample);
    void run();

    std::filesystem::path root_;
    std::shared_ptr<CaptureBudget> budget_;
    std::atomic<std::uint64_t> next_sample_{1};
    std::mutex queue_lock_;
    std::condition_variable queue_wake_;
    std::deque<Item> queue_;
    bool closed_ = false;   // under queue_lock_
    bool running_ = false;  // under queue_lock_: the thread takes items
    std::mutex thread_lock_;
    std::thread thread_;
};

// The specification's compact JSON text, the key of its data sample.
std::string spec_key_text(const DataViewSpec& spec);
// a, U+001F, b: the key of a defaults sample.
std::string joined_key(std::string_view a, std::string_view b);
// A string that owns a copy of the bytes (a sample outlives the caller's texts).
inline std::string owned_string_from(std::string_view bytes) { return std::string(bytes); }

}  // namespace velmar::velmar_dataview
