#include "dashboard/dashboard/scene/raster.hpp"

#include <atomic>

namespace velmar::dashboard {

// The payload lives in one heap block with its count; the handle is the only owner type, so the
// block is created and destroyed here only.
struct RasterHandle::Block {
    std::atomic<std::uint32_t> strong{1};
    // The payload's buffer, kept beside the count: every scene signature reads it for every
    // raster, and reaching into the content for it costs a miss or two a raster.
    const void* buffer = nullptr;
    std::variant<std::unique_ptr<RasterContent>, RasterHandle> payload;
};

RasterHandle RasterHandle::make(std::unique_ptr<RasterContent> content) {
    auto block = std::make_unique<Block>();
    block->buffer = content ? content->buffer() : nullptr;
    block->payload = std::move(content);
    return RasterHandle(block.release());
}

RasterHandle RasterHandle::make_alias(RasterHandle target) {
    auto block = std::make_unique<Block>();
    block->buffer = target.identity();
    block->payload = std::move(target);
    return RasterHandle(block.release());
}

RasterHandle::RasterHandle(const RasterHandle& other) noexcept : block_(other.block_) {
    if (block_ != nullptr) block_->strong.fetch_add(1, std::memory_order_relaxed);
}

RasterHandle::~RasterHandle() {
    if (block_ != nullptr && block_->strong.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        std::unique_ptr<Block> last(block_);
    }
}

const void* RasterHandle::buffer_identity() const { return block_ != nullptr ? block_->buffer : nullptr; }

const RasterContent* RasterHandle::content() const {
    if (block_ == nullptr) return nullptr;
    const auto* content = std::get_if<std::unique_ptr<RasterContent>>(&block_->payload);
    return content != nullptr ? content->get() : nullptr;
}

std::uint32_t RasterHandle::use_count() const {
    return block_ != nullptr ? block_->strong.load(std::memory_order_relaxed) : 0;
}

RasterHandle::Taken RasterHandle::take_if_sole() && {
    Taken taken;
    if (block_ == nullptr) return taken;
    std::uint32_t expected = 1;
    if (!block_->strong.compare_exchange_strong(expected, 0, std::memory_order_acq_rel, std::memory_order_relaxed)) {
        RasterHandle dropped(std::move(*this));  // other owners keep the raster
        return taken;
    }
    std::unique_ptr<Block> last(block_);
    block_ = nullptr;
    if (auto* content = std::get_if<std::unique_ptr<RasterContent>>(&last->payload)) {
        taken.content = std::move(*content);
    } else {
        taken.was_alias = true;  // dropping the block drops the alias's own reference
    }
    return taken;
}

}  // namespace velmar::dashboard
