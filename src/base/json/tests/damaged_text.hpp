#pragma once
// Damaged copies of a JSON text for the tests that make two readers agree on broken input: one
// to three random edits (a byte dropped, inserted or replaced from JSON's own alphabet, or the
// text cut short).
#include <random>
#include <string>
#include <string_view>

namespace velmar::json::testing_text {

inline std::string damaged(std::string_view seed, std::mt19937& random) {
    constexpr std::string_view kAlphabet = "{}[]:,\"\\ -0123456789.eEtrufalsn\xc3\xa9\x01 \n";
    std::string text(seed);
    const int edits = 1 + static_cast<int>(random() % 3);
    for (int edit = 0; edit < edits && !text.empty(); ++edit) {
        const std::size_t at = random() % text.size();
        switch (random() % 4) {
            case 0: text.erase(at, 1); break;
            case 1: text.insert(at, 1, kAlphabet[random() % kAlphabet.size()]); break;
            case 2: text[at] = kAlphabet[random() % kAlphabet.size()]; break;
            default: text.resize(at); break;
        }
    }
    return text;
}

}  // namespace velmar::json::testing_text
