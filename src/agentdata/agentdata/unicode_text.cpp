#include "agentdata/agentdata/unicode_text.hpp"

#include <algorithm>

#include "base/utf8.hpp"

namespace velmar::agentdata {

std::u32string code_points(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        for (char c : text) out.push_back(static_cast<char32_t>(c));  // the common case, per row of a LIKE filter
        return out;
    }
    for (std::size_t at = 0; at < text.size();) {
        const utf8::Decoded decoded = utf8::decode(text, at);
        if (decoded.length == 0) {
            out.push_back(0xDC00u + static_cast<unsigned char>(text[at]));  // keep a stray byte distinct and matchable
            ++at;
        } else {
            out.push_back(decoded.code_point);
            at += decoded.length;
        }
    }
    return out;
}

}  // namespace velmar::agentdata
