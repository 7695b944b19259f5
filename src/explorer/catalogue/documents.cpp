#include "explorer/catalogue/documents.hpp"

namespace velmar::catalogue {
namespace detail {
extern const BuiltinDocument kDocumentTable[];
extern const std::size_t kDocumentTableSize;
}  // namespace detail

std::span<const BuiltinDocument> builtin_documents() noexcept {
    return {detail::kDocumentTable, detail::kDocumentTableSize};
}

std::optional<std::string_view> glossary_document(std::string_view id) noexcept {
    // Exact bytes only: no trimming, case folding or prefix matching. 57 short ids; a linear scan
    // that compares lengths first costs less than building any index.
    for (const BuiltinDocument& document : builtin_documents()) {
        if (document.id.size() == id.size() && document.id == id) return document.text;
    }
    return std::nullopt;
}

}  // namespace velmar::catalogue
