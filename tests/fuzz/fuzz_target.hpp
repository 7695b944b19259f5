#pragma once
// A fuzz target is a function over bytes: it feeds them to one parser of outside input and checks
// what must hold for any input (a round trip, two readers agreeing); a broken property ends the
// run through fuzz_check. The driver replays a corpus through every target or mutates one.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace velmar::fuzz {

using Bytes = std::span<const std::uint8_t>;

struct FuzzTarget {
    std::string_view name;  // also the corpus sub-folder
    void (*run)(Bytes input);
};

std::span<const FuzzTarget> fuzz_targets();

// A hostile input of a given size for one target (a long operator chain, a run of one
// character): the driver's `stress` runs each at growing sizes and prints the times, so that a
// parser that recurses per element or grows quadratically shows.
struct StressCase {
    std::string_view name;
    std::string_view target;
    std::string (*build)(std::size_t bytes);
};

std::span<const StressCase> stress_cases();

// Ends the run, naming the property, when `holds` is false.
void fuzz_check(bool holds, std::string_view property);

inline std::string_view as_text(Bytes input) {
    return {reinterpret_cast<const char*>(input.data()), input.size()};
}

}  // namespace velmar::fuzz
