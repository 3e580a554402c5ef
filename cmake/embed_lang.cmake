# Writes OUT, a C++ file that holds every language file under LANG_DIR (game/*.txt, pub/*.txt)
# byte for byte (mark, CR LF and end marker included), named without the ".txt".
file(GLOB files "${LANG_DIR}/game/*.txt" "${LANG_DIR}/pub/*.txt")
list(SORT files)
set(body "")
set(table "")
set(i 0)
foreach(f ${files})
  get_filename_component(name "${f}" NAME_WE)
  file(READ "${f}" hex HEX)
  string(LENGTH "${hex}" hexlen)
  math(EXPR size "${hexlen} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND body "const unsigned char f${i}[] = {${bytes}0x00};\n")
  string(APPEND table "    {\"${name}\", f${i}, ${size}},\n")
  math(EXPR i "${i} + 1")
endforeach()
file(WRITE "${OUT}.tmp"
"// Generated from assets/lang by cmake/embed_lang.cmake; do not edit.
#include \"localization/embedded_files.h\"

namespace loc {
namespace {
${body}
const EmbeddedFile kFiles[] = {
${table}};
}  // namespace

std::span<const EmbeddedFile> embeddedFiles() { return kFiles; }

}  // namespace loc
")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
