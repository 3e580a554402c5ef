// A single-string file's bytes as pf::readStringFile finds them on disk (a 16-bit big-endian
// count, then UTF-8). What it accepts must be valid UTF-8 and must come back the same after
// writing it out again.
#include <cstdlib>
#include <fstream>

#include "fuzz_game.h"
#include "fuzz_util.h"
#include "platform/storage/files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quietLog();
  fuzz::game();
  fuzz::freshStorage();
  const std::filesystem::path file = pf::placePath(pf::Place::App, "fuzz/string.txt");
  std::filesystem::create_directories(file.parent_path());
  {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  pf::ReadResult r = pf::readStringFile(file);
  if (r.status != pf::ReadStatus::Ok) {
    if (!r.bytes.empty()) abort();  // a refused file gives no text
    return 0;
  }
  if (r.bytes.size() > pf::kMaxStringFileBytes || r.bytes.size() + 2 > size) abort();
  if (!pf::writeStringFile(file, r.bytes, "[fuzz] ")) abort();
  pf::ReadResult again = pf::readStringFile(file);
  if (again.status != pf::ReadStatus::Ok || again.bytes != r.bytes) abort();
  return 0;
}
