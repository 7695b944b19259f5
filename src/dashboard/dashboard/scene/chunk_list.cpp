/*
 * Hands out serials from one atomic counter; relaxed order suffices for uniqueness alone.
 */
#include "dashboard/dashboard/scene/chunk_list.hpp"

namespace velmar::dashboard {

std::uint64_t next_chunk_serial() {
    static std::atomic<std::uint64_t> serial{0};
    return serial.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace velmar::dashboard
