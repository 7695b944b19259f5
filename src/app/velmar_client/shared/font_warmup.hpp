#pragma once
// The shared font system, built once off the frame thread before the App needs it.
#include <future>
#include <memory>
#include <mutex>

#include "platform/fonts.hpp"

namespace velmar::velmar_client {

// The shared font system, built once on the pipeline pool and taken by the App at init.
class FontWarmup {
public:
    FontWarmup() : ready_(promise_.get_future().share()) {}
    void build();  // on the pool; idempotent
    std::shared_ptr<platform::FontSystem> take();  // waits for the build, or builds inline

private:
    std::once_flag once_;
    std::promise<std::shared_ptr<platform::FontSystem>> promise_;
    std::shared_future<std::shared_ptr<platform::FontSystem>> ready_;
};

}  // namespace velmar::velmar_client
