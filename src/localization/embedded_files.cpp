/*
 * Finds an embedded file by exact name, scanning the list in order.
 */
#include "localization/embedded_files.h"

namespace loc {

std::string_view embeddedFile(std::string_view name) {
  for (const EmbeddedFile& f : embeddedFiles())
    if (name == f.name) return f.bytes();
  return {};
}

}  // namespace loc
