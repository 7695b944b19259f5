#pragma once
#include <string>

namespace velmar::platform {

// A failure of the platform layer, with the system's own message.
struct PlatformError {
    std::string message;
};

}  // namespace velmar::platform
