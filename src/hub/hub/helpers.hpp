#pragma once
// Small pure routines of the hub pane's model: the next free local id, the decimal text of a
// 64-bit cell, the backtick fence around a payload and the caller's extra channel-menu items.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hub/hub/state.hpp"

namespace velmar::hub {

class Transcript;

// The largest of `start`, the pending local ids and every transcript entry id; a new local item
// takes the result plus one.
std::uint64_t largest_id(std::span<const std::uint64_t> pending, const Transcript& transcript, std::uint64_t start);


// Backticks in the fence that wraps `payload` as a code block: one more than the longest run
// that opens a line, and never fewer than three.
std::size_t fence_for(std::string_view payload);
// The fence, the payload and the fence, each on its own line.
std::string fenced_block(std::string_view payload);

struct MenuExtra {
    std::string name;
    std::string label;
    bool enabled = true;
};
struct MenuItem {
    std::string id;
    std::string label;
    std::uint64_t word = 0;
    bool enabled = true;
    friend bool operator==(const MenuItem&, const MenuItem&) = default;
};
// The caller's items for the head of the channel menu, each under the id "extra:" + its name.
std::vector<MenuItem> channel_menu_extras(std::span<const MenuExtra> extras);

}  // namespace velmar::hub
