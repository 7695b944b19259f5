#pragma once
// Why a tree-chart template was refused, in words for the person editing it, and where.
#include <cstdint>
#include <string>

namespace velmar::treechart {

struct TemplateError {
    std::string message;
    std::uint32_t line = 1;  // 1-based

    std::string display() const;  // "line {}: {}"
    friend bool operator==(const TemplateError&, const TemplateError&) = default;
};

}  // namespace velmar::treechart
