// Reads a JPEG back through djpeg (libjpeg-turbo-progs), a decoder independent of our encoder.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace testimg {

struct Rgb {
  int w = 0, h = 0;
  std::vector<uint8_t> px;  // r, g, b per pixel
  uint32_t at(int x, int y) const {
    const uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 3];
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }
};

inline bool haveDjpeg() { return std::filesystem::exists("/usr/bin/djpeg"); }

// Decodes `jpeg` (a file) into RGB; nothing when djpeg fails or its output is not a PPM.
inline std::optional<Rgb> djpeg(const std::filesystem::path& jpeg) {
  std::filesystem::path ppm = jpeg.string() + ".ppm";
  std::string cmd = "/usr/bin/djpeg -pnm -outfile '" + ppm.string() + "' '" + jpeg.string() + "'";
  if (std::system(cmd.c_str()) != 0) return std::nullopt;
  std::ifstream in(ppm, std::ios::binary);
  std::string magic;
  Rgb img;
  int maxv = 0;
  in >> magic >> img.w >> img.h >> maxv;
  in.get();
  if (magic != "P6" || maxv != 255 || img.w <= 0 || img.h <= 0) return std::nullopt;
  img.px.resize(size_t(img.w) * size_t(img.h) * 3);
  in.read(reinterpret_cast<char*>(img.px.data()), std::streamsize(img.px.size()));
  if (!in) return std::nullopt;
  std::filesystem::remove(ppm);
  return img;
}

inline int channelDistance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int s = 0; s <= 16; s += 8)
    d = std::max(d, std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)));
  return d;
}

}  // namespace testimg
