/*
 * Copies the text byte by byte between two double quotes, escaping five characters; other bytes,
 * including UTF-8 sequences and remaining control characters, pass through unchanged.
 */
#include "base/quoted.hpp"

namespace velmar {

std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: out += c;
        }
    }
    out += '"';
    return out;
}

}  // namespace velmar
