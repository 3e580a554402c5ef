// A sound file's bytes as the game reads its sounds: checked as Ogg Vorbis and measured.
#include <vector>

#include "fuzz_util.h"
#include "platform/media/sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quietLog();
  auto asset = pf::SoundAsset::fromBytes("fuzz", std::vector<unsigned char>(data, data + size));
  if (asset) asset->lengthMs();
  return 0;
}
