#pragma once
// The capture writer as the request machine and its finish steps see it: answers handed over to
// be kept on disk. Called from REST workers as well as the frame thread, so implementations do
// their own locking or queueing.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace velmar::velmar_dataview {

class CaptureSink {
public:
    struct Queued {
        bool queued = false;
        std::uint64_t sample = 0;  // meaningful when queued
    };
    virtual ~CaptureSink() = default;
    // A data or values document under the compact JSON text of the specification it answers.
    virtual Queued capture_data(std::string_view spec_key, std::string_view document) = 0;
    // A catalogue document under its kind word ("types", "fields", ...) and key text.
    virtual Queued capture_discovery(std::string_view kind, std::string_view key, std::string_view document) = 0;
};

using SharedCapture = std::shared_ptr<CaptureSink>;
using SharedKey = std::shared_ptr<const std::string>;

// 64-bit FNV-1a of the text's bytes as 16 lower-case hexadecimal digits: the name a capture key
// is filed under.
std::string fnv1a_key_hash(std::string_view text);
// The key text the types catalogue is captured and replayed under.
inline std::string types_key() { return "types"; }

}  // namespace velmar::velmar_dataview
