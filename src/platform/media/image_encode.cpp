/*
 * Turns a pixel buffer into JPEG or PNG bytes held in memory. For JPEG, rows go to libjpeg one at
 * a time, and a row with any transparency is first flattened onto white in a scratch row. A fatal
 * libjpeg error jumps back to the start of the compressing function, so the scratch row and the
 * result live in its caller. For PNG, cairo does the encoding and hands over the bytes in chunks.
 */
#include "platform/media/image_encode.h"

#include <cairo.h>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include <algorithm>
#include <bit>
#include <string>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include "platform/log.h"

namespace pf {

namespace {

struct JpegError {
  // Must stay the first member: libjpeg hands back a pointer to `mgr` alone, and onJpegError casts
  // it to the whole struct.
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// Runs as libjpeg's error_exit, which must not return to the library. The text is stored first, so
// that encodeJpeg can log it after the jump.
void onJpegError(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

// Kept free of objects with destructors: a libjpeg error leaves through longjmp.
bool compress(jpeg_compress_struct& cinfo, JpegError& err, const BitmapData& bitmap, int quality,
              uint8_t* row, unsigned char** out, unsigned long* outSize) {
  // Zero on the direct call and 1 when onJpegError jumps back here.
  if (setjmp(err.jump)) return false;
  jpeg_create_compress(&cinfo);
  // Given a null buffer, libjpeg allocates one itself and enlarges it as needed, which is why it
  // is released with std::free.
  jpeg_mem_dest(&cinfo, out, outSize);
  cinfo.image_width = JDIMENSION(bitmap.width());
  cinfo.image_height = JDIMENSION(bitmap.height());
  // Cairo's ARGB32 is B, G, R, A in memory on little-endian machines; libjpeg-turbo reads that
  // order directly and skips the fourth byte.
  cinfo.input_components = 4;
  cinfo.in_color_space = std::endian::native == std::endian::little ? JCS_EXT_BGRX : JCS_EXT_XRGB;
  // The defaults depend on in_color_space and overwrite the tables, so this stays after the colour
  // space and before the quality.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);  // baseline: 8-bit tables only
  cinfo.optimize_coding = FALSE;            // the standard Huffman tables
  jpeg_start_compress(&cinfo, TRUE);
  const uint8_t* pixels = bitmap.data();
  const int stride = bitmap.stride();
  const int w = bitmap.width();
  const bool opaque = !bitmap.transparent();
  // jpeg_write_scanlines advances next_scanline, so the loop keeps no counter.
  while (cinfo.next_scanline < cinfo.image_height) {
    const uint8_t* src = pixels + size_t(cinfo.next_scanline) * size_t(stride);
    const int ai = std::endian::native == std::endian::little ? 3 : 0;  // alpha byte
    bool rowOpaque = opaque;
    if (!rowOpaque) {
      rowOpaque = true;
      for (int x = 0; x < w && rowOpaque; ++x) rowOpaque = src[4 * x + ai] == 255;
    }
    JSAMPROW line;
    if (rowOpaque) {
      line = const_cast<uint8_t*>(src);
    } else {
      // Premultiplied colour over white: c + (255 - a).
      for (int x = 0; x < w; ++x) {
        const uint8_t* p = src + 4 * x;
        // Premultiplied colour never exceeds alpha, so the sums stay within 255. Half-transparent
        // red (128, 0, 0 with alpha 128) has back 127 and becomes 255, 127, 127.
        const uint8_t back = uint8_t(255 - p[ai]);
        uint8_t* q = row + 4 * x;
        q[0] = uint8_t(p[0] + back);
        q[1] = uint8_t(p[1] + back);
        q[2] = uint8_t(p[2] + back);
        q[3] = uint8_t(p[3] + back);
      }
      line = row;
    }
    jpeg_write_scanlines(&cinfo, &line, 1);
  }
  jpeg_finish_compress(&cinfo);
  return true;
}

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::vector<uint8_t> encodeJpeg(const BitmapData& bitmap, int quality) {
  if (bitmap.width() <= 0 || bitmap.height() <= 0 || !bitmap.data()) {
    devLog("[Jpeg] nothing to encode: the bitmap is empty");
    return {};
  }
  quality = std::clamp(quality, 1, 100);
  std::vector<uint8_t> row(size_t(bitmap.width()) * 4);
  jpeg_compress_struct cinfo{};
  JpegError err{};
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = onJpegError;
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  bool ok = compress(cinfo, err, bitmap, quality, row.data(), &out, &outSize);
  std::vector<uint8_t> result;
  if (ok && out) result.assign(out, out + outSize);
  if (!ok) devLog(std::string("[Jpeg] encoding failed: ") + err.message);
  jpeg_destroy_compress(&cinfo);
  std::free(out);
  return result;
}

std::vector<uint8_t> encodePng(const BitmapData& bitmap) {
  std::vector<uint8_t> out;
  cairo_surface_t* s = bitmap.surface();
  if (!s || bitmap.width() <= 0 || bitmap.height() <= 0) {
    devLog("[Png] nothing to encode: the bitmap is empty");
    return out;
  }
  cairo_surface_flush(s);
  cairo_status_t st = cairo_surface_write_to_png_stream(s, appendBytes, &out);
  if (st != CAIRO_STATUS_SUCCESS) {
    devLog(std::string("[Png] encoding failed: ") + cairo_status_to_string(st));
    // Chunks may have arrived before the error, and half a PNG must not be returned.
    out.clear();
  }
  return out;
}

}  // namespace pf
