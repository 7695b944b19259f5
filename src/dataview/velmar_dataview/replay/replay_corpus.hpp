#pragma once
// A captured corpus as the replay reads it back: each data sample by its key text (the exact text
// of its ".spec.json") with the parsed specification and the document's path, and each discovery
// sample by "<kind>\x1f<key text>". Documents are only located here; they are read when needed.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "dataview/dataview/spec/view_spec.hpp"

namespace velmar::velmar_dataview {

using ReplaySay = std::function<void(std::string_view line)>;

struct ReplayCorpus {
    std::map<std::string, std::pair<dataview::DataViewSpec, std::filesystem::path>> data;
    std::map<std::string, std::filesystem::path> discovery;
    std::filesystem::path directory;
};

struct ReplayCorpusError {
    std::filesystem::path path;
    std::string text;  // "<path>: <error>"
};

// Missing "data" or "discovery" folders are empty families; a data key file without a document or
// that is not a specification is skipped with a "[replay]" line; a folder or key file that cannot
// be read fails the load.
std::expected<ReplayCorpus, ReplayCorpusError> load_replay_corpus(const std::filesystem::path& directory,
                                                                   const ReplaySay& say);

}  // namespace velmar::velmar_dataview
