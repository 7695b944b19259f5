# Writes a C++ source holding every document under DOCS_DIR as one constexpr character table and
# a sorted (id, text) index. The id is the file's path below DOCS_DIR without its extension.
file(GLOB_RECURSE docs RELATIVE ${DOCS_DIR} ${DOCS_DIR}/*.md ${DOCS_DIR}/*.json ${DOCS_DIR}/*.yaml)
list(SORT docs)
set(bytes "")
set(index "")
set(offset 0)
foreach(doc IN LISTS docs)
  file(READ "${DOCS_DIR}/${doc}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," chars "${hex}")
  string(APPEND bytes "${chars}\n")
  string(REGEX REPLACE "\\.(md|json|yaml)$" "" id "${doc}")
  string(APPEND index "    {\"${id}\", {kBytes + ${offset}, ${size}}},\n")
  math(EXPR offset "${offset} + ${size}")
endforeach()
file(WRITE ${OUT}.tmp
"// Generated from the documents folder at build time; edit the documents, not this file.
#include \"explorer/catalogue/documents.hpp\"

namespace velmar::catalogue::detail {
namespace {
constexpr char kBytes[] = {
${bytes}'\\0'};
}  // namespace
extern const BuiltinDocument kDocumentTable[];
extern const std::size_t kDocumentTableSize;
constexpr BuiltinDocument kDocumentTable[] = {
${index}};
constexpr std::size_t kDocumentTableSize = sizeof(kDocumentTable) / sizeof(kDocumentTable[0]);
}  // namespace velmar::catalogue::detail
")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
