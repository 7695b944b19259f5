#include "base/csv.hpp"

namespace velmar::csv {

std::string field(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

std::string formula_safe(std::string_view text) {
    // U+FF1D U+FF0B U+FF0D U+FF20 (full width) and U+FE66 U+FE62 U+FE63 U+FE6B (small forms):
    // spreadsheets fold them to the ASCII signs.
    constexpr std::string_view kWideSigns[] = {"\xEF\xBC\x9D", "\xEF\xBC\x8B", "\xEF\xBC\x8D", "\xEF\xBC\xA0",
                                               "\xEF\xB9\xA6", "\xEF\xB9\xA2", "\xEF\xB9\xA3", "\xEF\xB9\xAB"};
    bool formula = !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
    for (const std::string_view sign : kWideSigns) formula = formula || text.starts_with(sign);
    if (!formula) return std::string(text);
    std::string out = "'";
    out += text;
    return out;
}

std::string text_cell(std::string_view text) { return field(formula_safe(text)); }

}  // namespace velmar::csv
