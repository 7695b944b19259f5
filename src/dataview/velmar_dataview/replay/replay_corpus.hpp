#pragma once
// A captured corpus as the replay reads it back: each data sample by its key text (the exact text
// of its ".spec.json") with the parsed specification and the document's path, and each discovery
// sample by "<kind>\x1f<key text>". Documents are only located here; they are read when needed.
#include <cstddef>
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

// A replay folder is outside input: only regular files within a size limit are read, never
// through a link that leads out of the folder, and never by waiting on a FIFO.
inline constexpr std::size_t kReplayKeyLimit = std::size_t{64} << 20;
inline constexpr std::size_t kReplayDocumentLimit = std::size_t{1} << 30;

// Missing "data" or "discovery" folders are empty families; an entry whose name is not valid
// UTF-8, a data key file without a usable document (missing, not a regular file, too large, or
// behind a link out of its folder) or that is not a specification is skipped with a "[replay]"
// line; a folder or key file that cannot be read fails the load.
std::expected<ReplayCorpus, ReplayCorpusError> load_replay_corpus(const std::filesystem::path& directory,
                                                                   const ReplaySay& say);
// A "data" or "discovery" folder that is a link out of the replay folder refuses the whole
// folder ("<folder>: leads out of the replay folder"), as a key file that is one does; absent
// families pass.
std::expected<void, ReplayCorpusError> check_family_folders(const std::filesystem::path& directory);
// A document of the corpus (<replay folder>/<family>/<name>.json), read when an answer needs it,
// by the same rules: its family folder is checked again, as it may have become a link out since
// the load. The error is the reason ("not a regular file", "leads out of the replay folder", ...).
std::expected<std::string, std::string> read_replay_document(const std::filesystem::path& document);

}  // namespace velmar::velmar_dataview
