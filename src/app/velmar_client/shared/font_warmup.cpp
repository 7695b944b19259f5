#include "app/velmar_client/shared/font_warmup.hpp"

#include <utility>

namespace velmar::velmar_client {

void FontWarmup::build() {
    std::call_once(once_, [this] {
        auto fonts = std::make_shared<platform::FontSystem>();
        platform::install_embedded_fonts(*fonts);
        promise_.set_value(std::move(fonts));
    });
}

std::shared_ptr<platform::FontSystem> FontWarmup::take() {
    build();  // a no-op when the pool has built them, else builds here
    return ready_.get();
}

}  // namespace velmar::velmar_client
