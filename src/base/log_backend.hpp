#pragma once
// Between the log facade (log.cpp) and the logger behind it (logging.cpp): the facade keeps the
// level filter and hands passing records to the installed backend, or to standard error while
// none is installed.
#include <memory>
#include <string_view>

#include "base/log.hpp"
#include "base/logging.hpp"

namespace velmar::log::detail {

class Backend {
public:
    virtual ~Backend() = default;
    virtual void write(Level level, std::string_view target, std::string_view message) = 0;
    // The file's copy of a line the facade has already written to standard error as it stands.
    virtual void write_to_file(Level level, std::string_view target, std::string_view message) {
        write(level, target, message);
    }
    virtual void flush() = 0;
};

void install(std::shared_ptr<Backend> backend, LevelSpec spec);
// Flushes and removes the backend; records go to standard error again at the default level.
void uninstall();
std::shared_ptr<Backend> current();
Level max_level() noexcept;

}  // namespace velmar::log::detail
