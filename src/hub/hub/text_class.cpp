/*
 * Classifies code points for name matching: ASCII takes a cheap byte test, and everything above it
 * goes by its Unicode general category.
 */
#include "hub/hub/text_class.hpp"

#include <utf8proc.h>

#include "base/unicode.hpp"

namespace velmar::hub {

bool is_letter_or_number(char32_t code_point) noexcept {
    if (code_point < 0x80) {
        return unicode::is_ascii_alnum(static_cast<char>(code_point));
    }
    // Combining marks of the MN and MC categories count too, so an accent written as its own code
    // point, such as U+0301 after "e", doesn't end a name.
    switch (utf8proc_category(static_cast<utf8proc_int32_t>(code_point))) {
        case UTF8PROC_CATEGORY_LU: case UTF8PROC_CATEGORY_LL: case UTF8PROC_CATEGORY_LT:
        case UTF8PROC_CATEGORY_LM: case UTF8PROC_CATEGORY_LO: case UTF8PROC_CATEGORY_NL:
        case UTF8PROC_CATEGORY_MN: case UTF8PROC_CATEGORY_MC: case UTF8PROC_CATEGORY_ND:
        case UTF8PROC_CATEGORY_NO:
            return true;
        default:
            return false;
    }
}

bool is_name_char(char32_t code_point, bool with_at) noexcept {
    return is_letter_or_number(code_point) || code_point == '-' || code_point == '.' || code_point == '_' ||
           (with_at && code_point == '@');
}

}  // namespace velmar::hub
