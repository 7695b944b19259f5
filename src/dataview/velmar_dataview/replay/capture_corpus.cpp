/*
 * Records key and document pairs to disk on one writer thread. A capture reserves its bytes in the
 * optional shared budget, joins the queue under queue_lock_ and returns; run() takes items in
 * order, writes them outside the lock and gives the bytes back. Submitted jobs share the queue but
 * take no budget. close() refuses new items, lets the queue drain and joins the thread.
 */
#include "dataview/velmar_dataview/replay/capture_corpus.hpp"

#include <cstdio>
#include <fstream>
#include <limits>

#include <fmt/format.h>

#include "base/files.hpp"
#include "base/log_line.hpp"
#include "base/thread_name.hpp"

namespace velmar::velmar_dataview {
namespace {

namespace fs = std::filesystem;

// The capture's lines go to the standard error stream, beside the client's log.
void say(const std::string& line) { log::line("velmar_dataview::capture", line); }

// A corpus holds production answers: its files are the owner's alone.
std::error_code write_file_replacing(const fs::path& target, std::string_view bytes) {
    if (auto written = replace_file_atomically(target, bytes, kOwnerOnlyFileMode); !written) return written.error().code;
    return {};
}

}  // namespace

std::string CaptureOpenError::message() const { return fmt::format("{}: {}", path.string(), code.message()); }

std::string spec_key_text(const DataViewSpec& spec) {
    std::string text;
    spec.to_text(text);
    return text;
}

// The separator keeps pairs apart that plain joining would merge, such as ("ab", "c") and ("a",
// "bc").
std::string joined_key(std::string_view a, std::string_view b) {
    std::string key(a);
    key += '\x1f';
    key += b;
    return key;
}

CaptureCorpus::CaptureCorpus(fs::path root, std::shared_ptr<CaptureBudget> budget)
    : root_(std::move(root)), budget_(std::move(budget)) {}

std::expected<std::shared_ptr<CaptureCorpus>, CaptureOpenError> CaptureCorpus::open(fs::path root,
                                                                                   std::shared_ptr<CaptureBudget> budget) {
    std::error_code error;
    for (const char* family : {"data", "discovery"}) {
        fs::create_directories(root / family, error);
        if (error) return std::unexpected(CaptureOpenError{root / family, error});
    }
    // A corpus holds production answers: only its owner may read it.
    for (const fs::path& folder : {root, root / "data", root / "discovery"}) {
        // Runs for folders that existed before too, replacing whatever mode they had.
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
        if (error) return std::unexpected(CaptureOpenError{folder, error});
    }
    // A write of the ignore file killed in an earlier run left its temporary in the root, where
    // nothing else is written that would sweep it: the root is swept at every open.
    sweep_replace_temporaries(root);
    const fs::path ignore = root / ".gitignore";
    // symlink_status does not follow links, so even a dangling link counts as present and is left
    // alone.
    if (!fs::exists(fs::symlink_status(ignore, error))) {
        if (auto written = replace_file_atomically(ignore, kCorpusGitignore); !written)
            return std::unexpected(CaptureOpenError{ignore, written.error().code});
    }
    std::shared_ptr<CaptureCorpus> corpus(new CaptureCorpus(root, std::move(budget)));
    {
        // Set before the thread starts, so a capture made right after open() is accepted; from
        // then on only run() clears it.
        std::lock_guard hold(corpus->queue_lock_);
        corpus->running_ = true;
    }
    // The thread gets a raw pointer because a shared one would keep the corpus alive from its own
    // thread. The pointer stays valid because the destructor joins through close().
    corpus->thread_ = std::thread([raw = corpus.get()] { raw->run(); });
    say(fmt::format("[capture] recording to {} (readable by its owner only)", root.string()));
    return corpus;
}

CaptureCorpus::~CaptureCorpus() { close(); }

// May be called repeatedly: thread_lock_ lets one caller join while others wait, and joinable()
// turns later calls into no-ops. A queued job must not call it, as the thread cannot join itself.
void CaptureCorpus::close() {
    {
        std::lock_guard hold(queue_lock_);
        closed_ = true;
    }
    queue_wake_.notify_all();
    std::lock_guard hold(thread_lock_);
    if (thread_.joinable()) thread_.join();
}

CaptureSink::Queued CaptureCorpus::capture_data(std::string_view spec_key, std::string_view document) {
    // The stem comes from the key alone, so a later answer for the same specification replaces the
    // earlier files.
    return enqueue(root_ / "data", fnv1a_key_hash(spec_key), "spec", spec_key, document);
}

CaptureSink::Queued CaptureCorpus::capture_discovery(std::string_view kind, std::string_view key,
                                                     std::string_view document) {
    return enqueue(root_ / "discovery", fmt::format("{}-{}", kind, fnv1a_key_hash(key)), "key", key, document);
}

CaptureSink::Queued CaptureCorpus::enqueue(fs::path folder, std::string stem, std::string_view kind,
                                           std::string_view key, std::string_view document) {
    std::uint64_t size = 0;
    // A sum that overflows is pinned to the maximum instead of wrapping to a small size that would
    // pass the budget check.
    if (__builtin_add_overflow(key.size(), document.size(), &size)) size = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t reserved = 0;
    if (budget_) {
        std::unique_lock hold(budget_->lock);
        // With a limit of 67108864 and 67000000 bytes waiting, room is 108864: a sample of exactly
        // that size is taken, one byte more is skipped.
        const std::uint64_t room =
            budget_->waiting_bytes > budget_->limit ? 0 : budget_->limit - budget_->waiting_bytes;
        if (budget_->waiting_samples >= kMaxWaitingSamples || size > room) {
            // Logging happens after the unlock, so other users of the budget do not wait for the
            // output.
            hold.unlock();
            say(fmt::format("[capture] skipped text sample {}: bytes={} (capture budget full or sample too large)", stem,
                            size));
            return {};
        }
        budget_->waiting_bytes += size;
        ++budget_->waiting_samples;
        reserved = size;
    }
    // Texts are copied here because the writer reads them after the caller has returned. A number
    // is used up even if the queue then refuses the sample, so numbers may have gaps.
    CaptureSample sample{std::move(folder),          std::move(stem), std::string(kind), owned_string_from(document),
                         owned_string_from(key),     reserved,        next_sample_.fetch_add(1)};
    const std::uint64_t number = sample.number;
    {
        std::lock_guard hold(queue_lock_);
        if (!closed_ && running_) {
            queue_.emplace_back(std::move(sample));
            queue_wake_.notify_one();
            return {true, number};
        }
    }
    say("[capture] the writer is gone; text sample was not queued");
    // The refused sample was never moved from, so it still knows its reservation and can return
    // it.
    release(sample);
    return {};
}

CaptureCorpus::Submitted CaptureCorpus::submit_job(std::function<void()> job) {
    {
        std::lock_guard hold(queue_lock_);
        if (!closed_ && running_) {
            queue_.emplace_back(std::move(job));
            queue_wake_.notify_one();
            return Submitted::kQueued;
        }
    }
    return Submitted::kGone;
}

void CaptureCorpus::release(const CaptureSample& sample) {
    if (!budget_ || sample.reserved == 0) return;
    std::lock_guard hold(budget_->lock);
    // Clamped, so the unsigned total stops at zero instead of wrapping.
    budget_->waiting_bytes -= std::min(budget_->waiting_bytes, sample.reserved);
    if (budget_->waiting_samples > 0) --budget_->waiting_samples;
}

// The old identity goes first and the new one comes last, so an identity file is present only when
// both texts beside it were written. If the key write fails, the new document may sit beside an
// old key, but with no identity.
void CaptureCorpus::write_sample(const CaptureSample& sample) {
    const fs::path identity = sample.folder / (sample.stem + ".capture.json");
    std::error_code error;
    fs::remove(identity, error);
    if (error) {
        say(fmt::format("[capture] cannot invalidate sample identity ({}) -- {}", error.message(), identity.string()));
        return;
    }
    const fs::path document = sample.folder / (sample.stem + ".json");
    const fs::path key = sample.folder / (sample.stem + "." + sample.kind + ".json");
    for (const auto& [path, bytes] : {std::pair<const fs::path&, std::string_view>{document, sample.document},
                                      {key, sample.key}}) {
        if (auto failed = write_file_replacing(path, bytes)) {
            say(fmt::format("[capture] write failed ({}) -- {}", failed.message(), path.string()));
            return;
        }
    }
    // Only numbers are inserted, so nothing needs JSON escaping. Sample 7 with a 120-byte document
    // and a 40-byte key gives {"sample_id":7,"document_utf8_bytes":120,"key_utf8_bytes":40}.
    const std::string record = fmt::format(R"({{"sample_id":{},"document_utf8_bytes":{},"key_utf8_bytes":{}}})",
                                           sample.number, sample.document.size(), sample.key.size());
    if (auto failed = write_file_replacing(identity, record))
        say(fmt::format("[capture] identity write failed ({}) -- {}", failed.message(), identity.string()));
}

void CaptureCorpus::run() {
    set_current_thread_name("capture-writer");
    for (;;) {
        Item item;
        {
            std::unique_lock hold(queue_lock_);
            queue_wake_.wait(hold, [&] { return closed_ || !queue_.empty(); });
            // The wait ends with an empty queue only after closing, so remaining items are written
            // first. Clearing running_ under the same lock means no item can slip in behind the
            // last check.
            if (queue_.empty()) {
                running_ = false;
                return;
            }
            // Moved out under the lock and handled after it is released, so callers can queue
            // while the disk is busy.
            item = std::move(queue_.front());
            queue_.pop_front();
        }
        try {
            if (auto* sample = std::get_if<CaptureSample>(&item)) {
                write_sample(*sample);
                release(*sample);
            } else {
                std::get<std::function<void()>>(item)();
            }
        } catch (const std::exception& failure) {
            // The throw skipped the release above; without this one the sample's bytes would stay
            // reserved and shrink the room for later captures.
            if (auto* sample = std::get_if<CaptureSample>(&item)) release(*sample);
            say(fmt::format("[capture] a capture job failed ({}); the writer goes on", failure.what()));
        }
    }
}

}  // namespace velmar::velmar_dataview
