/*
 * Reads a grouping object into an ordered list of children, so repeated keys survive.
 */
#include "dataview/velmar_dataview/records/answer_records.hpp"

namespace velmar::velmar_dataview {

json::Result<std::vector<NodeChild>> NodeChildrenForm::read(json::Reader& in) {
    if (auto ok = in.enter_object("a map of grouping value to node"); !ok) {
        return std::unexpected(std::move(ok.error()));
    }
    std::vector<NodeChild> out;
    for (;;) {
        auto key = in.next_key();
        if (!key) return std::unexpected(std::move(key.error()));
        if (!*key) return out;
        // The child is appended first and its node filled in place; nested groups come back
        // through this function, and an error discards the whole list.
        NodeChild& child = out.emplace_back();
        child.key = std::string(**key);  // the reader's view ends with the next token
        if (auto ok = json::Form<NodeDto>::read_into(in, child.node); !ok) {
            return std::unexpected(std::move(ok.error()));
        }
    }
}

}  // namespace velmar::velmar_dataview
