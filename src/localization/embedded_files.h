// The language files, built into the program byte for byte from assets/lang/ (game/ and pub/),
// each named after its file without ".txt" ("LocalizationGAMETITLE_DE", "LocLUMIROUTE_EN").
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace loc {

struct EmbeddedFile {
  const char* name;
  const unsigned char* data;
  size_t size;
  std::string_view bytes() const { return {reinterpret_cast<const char*>(data), size}; }
};

std::span<const EmbeddedFile> embeddedFiles();

// The bytes of the file of this name; empty when there is none.
std::string_view embeddedFile(std::string_view name);

}  // namespace loc
