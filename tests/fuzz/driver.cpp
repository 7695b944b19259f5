// Runs the fuzz targets. `replay <corpus>` feeds every file of <corpus>/<target>/ to its target
// (what CI does, in seconds); `mutate <target> <seconds> <corpus> [seed]` mutates that corpus
// for the given time, saving an input that breaks a check or crashes as crash-<target>;
// `stress [bytes...]` runs the hostile inputs of `stress_cases` at growing sizes.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "tests/fuzz/fuzz_target.hpp"

// The weak attribute lets the program link without a sanitizer runtime: the symbol's address is
// then null, so main tests it before the call.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace velmar::fuzz {
namespace {

using Input = std::vector<std::uint8_t>;

// What runs now, so a failure can say which input it was (plain storage: read from a signal).
const FuzzTarget* current_target = nullptr;
// Points at the caller's buffer and owns nothing. run_one sets it just before the target runs and
// clears it after, so a failure between runs has no input to save.
const Input* current_input = nullptr;
bool save_on_failure = false;

// Reached from three ways of dying: a failed check, a caught signal and a sanitizer's death
// callback. It writes only when mutate has switched saving on and a target is running, so replay
// and stress leave no crash file. Opening with "wb" replaces the file of an earlier failure of the
// same target.
void save_current() {
    if (!save_on_failure || current_target == nullptr || current_input == nullptr) return;
    // The name is a string_view, which need not end in a zero byte, so its length goes to snprintf
    // as the precision. For the target "yaml" the path becomes crash-yaml in the working
    // directory.
    char path[128];
    const int length = std::snprintf(path, sizeof path, "crash-%.*s", static_cast<int>(current_target->name.size()),
                                     current_target->name.data());
    if (length <= 0) return;
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return;
    std::fwrite(current_input->data(), 1, current_input->size(), file);
    std::fclose(file);
    const char note[] = "fuzz: the failing input is saved as crash-<target>\n";
    (void)!::write(2, note, sizeof note - 1);
}

// The default action is restored before the signal is raised again, so the process ends by that
// signal and its parent sees the real cause. With the handler still installed, the second signal
// would come back here instead.
void on_fatal_signal(int signal) {
    save_current();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

Input read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Input(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A folder that does not exist gives an empty list, the same as one without files; replay and
// mutate each decide what that means. Subfolders are not entered.
std::vector<Input> read_corpus(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> paths;
    if (std::filesystem::is_directory(folder))
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.is_regular_file()) paths.push_back(entry.path());
    // directory_iterator promises no order. Sorting keeps replay in a stable order and lets a seed
    // in mutate pick the same files again.
    std::sort(paths.begin(), paths.end());
    std::vector<Input> inputs;
    for (const auto& path : paths) inputs.push_back(read_file(path));
    return inputs;
}

void run_one(const FuzzTarget& target, const Input& input) {
    current_target = &target;
    current_input = &input;
    target.run(Bytes(input));
    current_input = nullptr;
}

// A target whose corpus is empty fails the whole replay with 1, so a new target cannot pass
// without inputs. A broken check aborts inside run_one, which is why reaching the last print
// already means that nothing failed.
int replay(const std::filesystem::path& corpus) {
    std::size_t total = 0, targets = 0;
    for (const FuzzTarget& target : fuzz_targets()) {
        const std::vector<Input> inputs = read_corpus(corpus / target.name);
        if (inputs.empty()) {
            fmt::print(stderr, "fuzz: no corpus for {} in {}\n", target.name, corpus.string());
            return 1;
        }
        for (const Input& input : inputs) run_one(target, input);
        fmt::print("{}: {} inputs\n", target.name, inputs.size());
        total += inputs.size();
        ++targets;
    }
    fmt::print("{} passed, 0 failed\n", total);
    return 0;
}

// Parser-shaped mutations: flip, insert, erase, repeat a slice (deep nesting, long runs) and
// splice in a piece of another corpus input.
void mutate_input(Input& input, const std::vector<Input>& corpus, std::mt19937_64& random) {
    // Gives a value from 0 to bound - 1, and 0 for a bound of 0, which avoids a modulo by zero.
    // The callers that index with the result check for emptiness first or rely on a non-empty
    // corpus.
    const auto pick = [&random](std::size_t bound) {
        return bound == 0 ? std::size_t{0} : static_cast<std::size_t>(random() % bound);
    };
    const int steps = 1 + static_cast<int>(pick(4));
    for (int step = 0; step < steps; ++step) {
        switch (pick(5)) {
            case 0:
                // Flips one bit of one byte: 'a' (0x61) with bit 1 flipped becomes 'c' (0x63).
                if (!input.empty()) input[pick(input.size())] ^= static_cast<std::uint8_t>(1u << pick(8));
                break;
            case 1: {
                static constexpr std::string_view kBytes = "{}[]()\"'\\:,-*_`$#<>!|\n 0aZ\xc3\xa9";
                // The + 1 makes the end a valid position too, so this case also works on an empty
                // input.
                input.insert(input.begin() + static_cast<std::ptrdiff_t>(pick(input.size() + 1)),
                             static_cast<std::uint8_t>(kBytes[pick(kBytes.size())]));
                break;
            }
            case 2:
                if (!input.empty()) {
                    const std::size_t from = pick(input.size());
                    // At least one byte goes and never more than remain: with 10 bytes and from =
                    // 8, the count is 1 or 2.
                    const std::size_t count = 1 + pick(std::min<std::size_t>(16, input.size() - from));
                    input.erase(input.begin() + static_cast<std::ptrdiff_t>(from),
                                input.begin() + static_cast<std::ptrdiff_t>(from + count));
                }
                break;
            case 3:
                // The size limit is tested before growing. One step adds at most 8 * 64 = 512
                // bytes, so repeats alone cannot grow an input far beyond the limit.
                if (!input.empty() && input.size() < 200000) {
                    const std::size_t from = pick(input.size());
                    const std::size_t count = 1 + pick(std::min<std::size_t>(8, input.size() - from));
                    // The slice is copied out first because inserting a vector's own range into
                    // itself is not allowed. With the slice "[" and times = 3, the text ends up
                    // with four "[" in a row.
                    const Input slice(input.begin() + static_cast<std::ptrdiff_t>(from),
                                      input.begin() + static_cast<std::ptrdiff_t>(from + count));
                    const std::size_t times = 1 + pick(64);
                    for (std::size_t time = 0; time < times; ++time)
                        input.insert(input.begin() + static_cast<std::ptrdiff_t>(from), slice.begin(), slice.end());
                }
                break;
            default: {
                // Needs at least one corpus entry, which mutate guarantees. The entry is never the
                // input being changed, since mutate works on a copy.
                const Input& other = corpus[pick(corpus.size())];
                if (other.empty()) break;
                const std::size_t from = pick(other.size());
                const std::size_t count = 1 + pick(other.size() - from);
                input.insert(input.begin() + static_cast<std::ptrdiff_t>(pick(input.size() + 1)),
                             other.begin() + static_cast<std::ptrdiff_t>(from),
                             other.begin() + static_cast<std::ptrdiff_t>(from + count));
            }
        }
    }
}

int mutate(std::string_view name, double seconds, const std::filesystem::path& corpus,
           std::uint64_t seed) {
    const FuzzTarget* target = nullptr;
    for (const FuzzTarget& candidate : fuzz_targets())
        if (candidate.name == name) target = &candidate;
    if (target == nullptr) {
        fmt::print(stderr, "fuzz: no target named {}\n", name);
        return 2;
    }
    std::vector<Input> inputs = read_corpus(corpus / target->name);
    // Without a corpus, mutation starts from a single empty input, which grows through the insert
    // case.
    if (inputs.empty()) inputs.emplace_back();
    save_on_failure = true;
    std::mt19937_64 random(seed);
    const auto stop = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::size_t runs = 0;
    Input input;
    while (std::chrono::steady_clock::now() < stop) {
        // The clock is read once per 64 runs, so a batch that has begun is finished even when the
        // time is up.
        for (int batch = 0; batch < 64; ++batch, ++runs) {
            // Each run starts from a fresh copy of a corpus entry, so mutations do not pile up
            // from run to run.
            input = inputs[static_cast<std::size_t>(random() % inputs.size())];
            mutate_input(input, inputs, random);
            run_one(*target, input);
        }
    }
    // The seed is printed because the same seed and corpus give the same sequence of inputs; only
    // how far it gets depends on the clock.
    fmt::print("{}: {} mutated inputs, seed {}\n", target->name, runs, seed);
    fmt::print("{} passed, 0 failed\n", runs);
    return 0;
}

// Each hostile input at 100k, 200k and 400k bytes: the median of three runs, and the ratio of
// the largest to the smallest (about 4 when linear, about 16 when quadratic). Figures only: the
// run fails on a crash or a broken check, never on a time.
int stress(const std::vector<std::size_t>& sizes) {
    for (const StressCase& test : stress_cases()) {
        const FuzzTarget* target = nullptr;
        for (const FuzzTarget& candidate : fuzz_targets())
            if (candidate.name == test.target) target = &candidate;
        if (target == nullptr) {
            fmt::print(stderr, "fuzz: stress case {} names no target {}\n", test.name, test.target);
            return 1;
        }
        std::vector<double> medians;
        for (const std::size_t size : sizes) {
            const std::string text = test.build(size);
            const Input input(text.begin(), text.end());
            std::vector<double> times;
            // The input is built outside the timed part. Times of 30, 12 and 14 ms sort to 12, 14,
            // 30, and times[1] gives 14, so one slow run does not move the figure.
            for (int run = 0; run < 3; ++run) {
                const auto start = std::chrono::steady_clock::now();
                run_one(*target, input);
                times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            }
            std::sort(times.begin(), times.end());
            medians.push_back(times[1]);
            fmt::print("{}: {} bytes in {:.1f} ms\n", test.name, size, times[1]);
        }
        // Compares the last size with the first in the order given, so a growth figure needs at
        // least two sizes. A first median of zero is skipped, as it would be the divisor.
        if (medians.size() > 1 && medians.front() > 0)
            fmt::print("{}: {}x the input took {:.1f}x the time\n", test.name, sizes.back() / sizes.front(),
                       medians.back() / medians.front());
    }
    fmt::print("{} stress cases passed\n", stress_cases().size());
    return 0;
}

int usage() {
    fmt::print(stderr,
               "usage: fuzz_driver replay <corpus>\n"
               "       fuzz_driver mutate <target> <seconds> <corpus> [seed]\n"
               "       fuzz_driver stress [bytes...]\n");
    return 2;
}

}  // namespace

void fuzz_check(bool holds, std::string_view property) {
    if (holds) return;
    // The target is null when a check fails before any run, hence the "?".
    fmt::print(stderr, "fuzz: {} broke: {}\n", current_target ? current_target->name : "?", property);
    // Saving comes before abort because SIGABRT is not among the signals main handles.
    save_current();
    std::abort();
}

}  // namespace velmar::fuzz

int main(int argc, char** argv) {
    using namespace velmar::fuzz;
    std::signal(SIGSEGV, on_fatal_signal);
    std::signal(SIGBUS, on_fatal_signal);
    std::signal(SIGFPE, on_fatal_signal);
    // A sanitizer may end the process without raising one of the signals above; the callback saves
    // the input in that case.
    if (__sanitizer_set_death_callback != nullptr) __sanitizer_set_death_callback(save_current);
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "replay") return replay(args[1]);
    if (!args.empty() && args[0] == "stress") {
        std::vector<std::size_t> sizes;
        for (std::size_t at = 1; at < args.size(); ++at)
            sizes.push_back(std::strtoull(std::string(args[at]).c_str(), nullptr, 10));
        if (sizes.empty()) sizes = {100'000, 200'000, 400'000};
        return stress(sizes);
    }
    if ((args.size() == 4 || args.size() == 5) && args[0] == "mutate") {
        // Text that does not start with a number parses as 0, and mutate then stops without
        // running an input.
        const double seconds = std::strtod(std::string(args[2]).c_str(), nullptr);
        // Without a seed argument a random one is drawn, and mutate reports it at the end.
        const std::uint64_t seed = args.size() == 5 ? std::strtoull(std::string(args[4]).c_str(), nullptr, 10)
                                                    : std::random_device{}();
        return mutate(args[1], seconds, args[3], seed);
    }
    return usage();
}
