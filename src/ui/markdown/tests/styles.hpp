#pragma once
// The light style as the markdown tests hand it to a document.
#include <memory>

#include "ui/markdown/style.hpp"

namespace velmar::markdown::testing_styles {

inline StyleHandle light() { return std::make_shared<const MarkdownStyle>(MarkdownStyle::light()); }

}  // namespace velmar::markdown::testing_styles
