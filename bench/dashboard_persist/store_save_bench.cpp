// One save of the offline store holding N dashboards (the demo corpus copied up to N, as a replay
// with ":N" makes it): one dashboard changes and the store file is replaced, as the client does
// after each change, serialised whole or written from the kept texts of the unchanged dashboards.
// The parts of a whole save are timed apart: the serialising alone, the write of the same bytes
// without the syncs, and their durable replace. Files go under the system's temporary folder.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>

#include "base/files.hpp"
#include "dashboard/dashboard_persist/mock_store.hpp"

namespace {

namespace dp = velmar::dashboard_persist;

std::filesystem::path bench_folder() {
    const auto folder = std::filesystem::temp_directory_path() / ("velmar-store-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    return folder;
}

dp::MockStore padded_store(std::size_t count) {
    dp::MockStore mock = dp::seed_corpus();
    mock.pad_to(count);
    return mock;
}

// One dashboard of the principal's changes: its description flips between two texts, so that
// the store keeps its size however many rounds run (a version would grow it round by round).
void change_one(dp::MockStore& mock, bool flip) {
    for (const dp::StoredDoc& doc : std::as_const(mock).store().docs) {
        if (doc.owner != mock.principal()) continue;
        mock.set_description(doc.id, flip ? "one" : "two");
        return;
    }
}

void set_counters(benchmark::State& state, std::size_t bytes) {
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["dashboards"] = static_cast<double>(state.range(0));
}

void BM_SerialiseWholeStore(benchmark::State& state) {
    const dp::MockStore mock = padded_store(static_cast<std::size_t>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = mock.store().to_json();
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    set_counters(state, bytes);
}

// The bytes of the store written to a fresh file, no sync, no rename: the system's share.
void BM_WriteWithoutSync(benchmark::State& state) {
    const dp::MockStore mock = padded_store(static_cast<std::size_t>(state.range(0)));
    const std::string text = mock.store().to_json();
    const std::filesystem::path file = bench_folder() / "plain-write.json";
    for (auto _ : state) {
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 || velmar::write_all(fd, text) != 0) state.SkipWithError("the plain write failed");
        if (fd >= 0) ::close(fd);
    }
    std::filesystem::remove_all(file.parent_path());
    set_counters(state, text.size());
}

// The durable replace of the same bytes: temporary, sync, rename, folder sync.
void BM_DurableReplace(benchmark::State& state) {
    const dp::MockStore mock = padded_store(static_cast<std::size_t>(state.range(0)));
    const std::string text = mock.store().to_json();
    const std::filesystem::path file = bench_folder() / "mock-store.json";
    for (auto _ : state)
        if (!velmar::replace_file_atomically(file, text)) state.SkipWithError("the replace failed");
    std::filesystem::remove_all(file.parent_path());
    set_counters(state, text.size());
}

// One change, then the store file replaced: serialised whole (as a capture writes its store), or
// from the kept texts of the documents that did not change (as the client's offline arm does).
template <bool kKept>
void save_after_one_change(benchmark::State& state) {
    dp::MockStore mock = padded_store(static_cast<std::size_t>(state.range(0)));
    const std::filesystem::path file = bench_folder() / "mock-store.json";
    if (kKept && !mock.save_file(file)) state.SkipWithError("the first save failed");
    bool flip = false;
    for (auto _ : state) {
        state.PauseTiming();
        change_one(mock, flip = !flip);
        state.ResumeTiming();
        const auto saved = kKept ? mock.save_file(file) : std::as_const(mock).store().save(file);
        if (!saved) state.SkipWithError("the save failed");
    }
    set_counters(state, std::filesystem::file_size(file));
    std::filesystem::remove_all(file.parent_path());
}
void BM_SaveAfterOneChange_Whole(benchmark::State& state) { save_after_one_change<false>(state); }
void BM_SaveAfterOneChange_Kept(benchmark::State& state) { save_after_one_change<true>(state); }

#define STORE_SIZES ->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond)->MinTime(1.0)
BENCHMARK(BM_SerialiseWholeStore) STORE_SIZES;
BENCHMARK(BM_WriteWithoutSync) STORE_SIZES;
BENCHMARK(BM_DurableReplace) STORE_SIZES;
BENCHMARK(BM_SaveAfterOneChange_Whole) STORE_SIZES;
BENCHMARK(BM_SaveAfterOneChange_Kept) STORE_SIZES;

}  // namespace
