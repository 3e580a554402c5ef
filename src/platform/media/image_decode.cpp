/*
 * Turns PNG and JPEG bytes into bitmaps, through Cairo and libjpeg, and loads them for a caller
 * from memory or a URL. The format is picked from the leading bytes, and the size in the picture's
 * header is checked against the limits before the pixel buffer is allocated. Both loading paths
 * end in the same decode step, which calls either the success or the failure callback. Loads of
 * one loader share a small state with a generation number: starting or cancelling a load raises
 * it, and a result carrying an older number is dropped without a callback.
 */
#include "platform/media/image_decode.h"

#include <cairo.h>
#include <bit>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include "platform/log.h"
#include "platform/net/web.h"

namespace pf {
namespace {

bool isPng(const std::string& b) {
  static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return b.size() >= 8 && std::memcmp(b.data(), sig, 8) == 0;
}
// The casts matter where char is signed: a byte of 0xFF would read as -1 and never equal 0xFF.
bool isJpeg(const std::string& b) {
  return b.size() >= 3 && static_cast<unsigned char>(b[0]) == 0xFF &&
         static_cast<unsigned char>(b[1]) == 0xD8 && static_cast<unsigned char>(b[2]) == 0xFF;
}

// Big-endian, as PNG stores its numbers: bytes 00 00 02 80 give 2 × 256 + 128 = 640. The caller
// must make sure that at + 3 lies inside the string.
uint32_t be32(const std::string& b, size_t at) {
  return (uint32_t(static_cast<unsigned char>(b[at])) << 24) |
         (uint32_t(static_cast<unsigned char>(b[at + 1])) << 16) |
         (uint32_t(static_cast<unsigned char>(b[at + 2])) << 8) |
         uint32_t(static_cast<unsigned char>(b[at + 3]));
}

// Takes 64-bit sizes so that a PNG header field above the int range is compared as it is instead
// of turning negative. A size equal to the limit passes, and `why` is written only on refusal.
bool withinLimits(uint64_t w, uint64_t h, const ImageLimits& limits, std::string& why) {
  if (w == 0 || h == 0) {
    why = "picture without pixels";
    return false;
  }
  if (w > uint64_t(limits.maxWidth) || h > uint64_t(limits.maxHeight)) {
    why = "picture of " + std::to_string(w) + " x " + std::to_string(h) + " over the limit of " +
          std::to_string(limits.maxWidth) + " x " + std::to_string(limits.maxHeight);
    return false;
  }
  return true;
}

struct PngReader {
  const std::string* bytes;
  size_t at = 0;
};

// Cairo wants exactly `length` bytes or an error, so a short remainder counts as a failed read.
// `at` never passes the size, which keeps the unsigned subtraction from wrapping.
cairo_status_t readPng(void* closure, unsigned char* data, unsigned int length) {
  auto* r = static_cast<PngReader*>(closure);
  if (r->bytes->size() - r->at < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, r->bytes->data() + r->at, length);
  r->at += length;
  return CAIRO_STATUS_SUCCESS;
}

BitmapDataPtr decodePng(const std::string& bytes, const ImageLimits& limits, std::string& why) {
  // The size comes from the header chunk, which must come first: checked before anything is
  // allocated for the pixels.
  if (bytes.size() < 33 || bytes.compare(12, 4, "IHDR") != 0) {
    why = "PNG without its header";
    return nullptr;
  }
  // Width and height follow the 8-byte signature, the chunk length and the chunk type, hence
  // offsets 16 and 20. The 33-byte check above covers both reads.
  if (!withinLimits(be32(bytes, 16), be32(bytes, 20), limits, why)) return nullptr;
  PngReader reader{&bytes};
  cairo_surface_t* s = cairo_image_surface_create_from_png_stream(readPng, &reader);
  // Cairo reports failure through an error surface, not a null pointer, and that surface still has
  // to be destroyed.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    why = std::string("PNG not readable: ") + cairo_status_to_string(cairo_surface_status(s));
    cairo_surface_destroy(s);
    return nullptr;
  }
  cairo_surface_flush(s);
  cairo_format_t format = cairo_image_surface_get_format(s);
  int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  BitmapDataPtr out;
  if (format == CAIRO_FORMAT_ARGB32 || format == CAIRO_FORMAT_RGB24) {
    bool transparent = format == CAIRO_FORMAT_ARGB32;
    if (!transparent) {
      // RGB24 leaves the alpha byte undefined; an opaque buffer wants 255 there.
      unsigned char* d = cairo_image_surface_get_data(s);
      int stride = cairo_image_surface_get_stride(s);
      for (int y = 0; y < h; ++y) {
        // The stride is in bytes, so the row offset is added before the cast to 32-bit pixels.
        auto* row = reinterpret_cast<uint32_t*>(d + size_t(y) * stride);
        for (int x = 0; x < w; ++x) row[x] |= 0xFF000000u;
      }
    }
    out = BitmapData::fromPixels(cairo_image_surface_get_data(s), cairo_image_surface_get_stride(s),
                                 w, h, transparent);
  } else {
    // Grey-only PNGs come as A8 or similar: paint them into a full-colour buffer.
    out = std::make_shared<BitmapData>(w, h, true, 0);
    cairo_t* cr = cairo_create(out->surface());
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    out->changed();
  }
  cairo_surface_destroy(s);
  return out;
}

// `mgr` must stay the first member: libjpeg only knows the address of `mgr`, and jpegFail casts it
// back to the whole struct.
struct JpegError {
  jpeg_error_mgr mgr;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// libjpeg requires that its error handler does not return. The text is formatted first, while the
// decoder state is intact, then control jumps back to the setjmp in decompress.
void jpegFail(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}
// Replaces libjpeg's printing of warnings and traces. Warnings do not stop the decode; only
// error_exit does.
void jpegQuiet(j_common_ptr, int) {}

// Kept free of objects with destructors: a libjpeg error leaves through longjmp.
bool decompress(jpeg_decompress_struct& cinfo, JpegError& err, const std::string& bytes,
                const ImageLimits& limits, std::string& why, BitmapData** out) {
  // Returns 0 when first called and 1 when jpegFail jumps here. It has to come before any libjpeg
  // call that can fail, or the jump would have no valid target.
  if (setjmp(err.jump)) return false;
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) return false;
  if (!withinLimits(cinfo.image_width, cinfo.image_height, limits, why)) return false;
  // Cairo's ARGB32 is a native 32-bit word: B, G, R, A in memory on little-endian machines,
  // A, R, G, B on big-endian ones (as the encoder reads it).
  cinfo.out_color_space = std::endian::native == std::endian::little ? JCS_EXT_BGRA : JCS_EXT_ARGB;
  jpeg_start_decompress(&cinfo);
  *out = new BitmapData(int(cinfo.output_width), int(cinfo.output_height), false, 0xFFFFFFFF);
  uint8_t* base = (*out)->data();
  int stride = (*out)->stride();
  // jpeg_read_scanlines advances output_scanline, so the row address is worked out anew each turn.
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = base + size_t(cinfo.output_scanline) * stride;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  return true;
}

BitmapDataPtr decodeJpeg(const std::string& bytes, const ImageLimits& limits, std::string& why) {
  // Zeroed so that jpeg_destroy_decompress is harmless even if creation failed early.
  jpeg_decompress_struct cinfo{};
  JpegError err{};
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpegFail;
  err.mgr.emit_message = jpegQuiet;
  BitmapData* raw = nullptr;
  bool ok = decompress(cinfo, err, bytes, limits, why, &raw);
  jpeg_destroy_decompress(&cinfo);
  // Takes ownership before the result is looked at, so a bitmap left half filled by an error is
  // freed as well.
  std::shared_ptr<BitmapData> out(raw);
  if (!ok) {
    // A size refusal has already set `why`; only libjpeg's own failures need its message.
    if (why.empty()) why = std::string("JPEG not readable: ") + err.message;
    return nullptr;
  }
  out->changed();
  return out;
}

}  // namespace

BitmapDataPtr decodeImage(const std::string& bytes, const ImageLimits& limits, std::string* error) {
  std::string why;
  BitmapDataPtr out;
  if (bytes.size() > limits.maxBytes)
    why = "picture of " + std::to_string(bytes.size()) + " bytes over the limit";
  else if (isPng(bytes))
    out = decodePng(bytes, limits, why);
  else if (isJpeg(bytes))
    out = decodeJpeg(bytes, limits, why);
  else
    why = "neither PNG nor JPEG";
  if (!out && why.empty()) why = "picture not readable";
  if (error) *error = out ? std::string() : why;
  return out;
}

// ---------------------------------------------------------------- ImageLoader

struct ImageLoader::State {
  uint64_t generation = 0;
  net::RequestId request = 0;
  bool busy = false;
};

ImageLoader::ImageLoader() : state_(std::make_shared<State>()) {}
ImageLoader::~ImageLoader() { cancel(); }

void ImageLoader::cancel() {
  // Pending work compares its captured number with this one. From 5 to 6, for example, a job
  // started under 5 finds a mismatch and returns silently.
  ++state_->generation;
  if (state_->request) net::cancel(state_->request);
  state_->request = 0;
  state_->busy = false;
}

bool ImageLoader::busy() const { return state_->busy; }

namespace {

// Callers clear `busy` first, so a callback may start the next load on the same loader.
void finishDecode(const std::string& bytes, const ImageLimits& limits,
                  const ImageLoader::Done& done, const ImageLoader::Failed& failed,
                  const std::string& source) {
  std::string why;
  BitmapDataPtr bmp = decodeImage(bytes, limits, &why);
  if (bmp) {
    if (done) done(bmp);
    return;
  }
  devLog("[Image] " + source + ": " + why);
  if (failed) failed(why);
}

}  // namespace

namespace {
const LoopPost* loopPost = nullptr;
}

// Returns the previous poster so that a caller can put it back. The pointer is kept, not owned,
// and must stay valid while set; with null, loadBytes decodes before it returns.
const LoopPost* setImageLoopPost(const LoopPost* post) {
  const LoopPost* before = loopPost;
  loopPost = post;
  return before;
}

void ImageLoader::loadBytes(std::string bytes, Done done, Failed failed, ImageLimits limits) {
  cancel();
  state_->busy = true;
  // Read after cancel() has raised it, so this load holds the newest number.
  uint64_t gen = state_->generation;
  // Weak, so waiting work does not keep the state alive; once the loader is gone, lock() yields
  // null and the callbacks are skipped.
  std::weak_ptr<State> weak = state_;
  auto work = [weak, gen, bytes = std::move(bytes), done = std::move(done),
               failed = std::move(failed), limits] {
    auto s = weak.lock();
    if (!s || s->generation != gen) return;
    s->busy = false;
    finishDecode(bytes, limits, done, failed, "bytes");
  };
  if (loopPost)
    (*loopPost)(std::move(work));
  else
    work();
}

void ImageLoader::loadUrl(const std::string& url, Done done, Failed failed, ImageLimits limits) {
  cancel();
  state_->busy = true;
  uint64_t gen = state_->generation;
  std::weak_ptr<State> weak = state_;
  net::RequestOptions opts;
  // Passes the byte limit on to the request as well; decodeImage checks it again on the body.
  opts.maxBytes = limits.maxBytes;
  state_->request = net::get(
      url,
      [weak, gen, url, done = std::move(done), failed = std::move(failed),
       limits](const net::Response& r) {
        auto s = weak.lock();
        if (!s || s->generation != gen) return;
        s->busy = false;
        // The request is over, so a later cancel() must not pass its id to net::cancel.
        s->request = 0;
        if (!r.ok()) {
          // The response's own error text wins; without one the status is reported, such as "HTTP
          // 404".
          std::string why = r.error.empty() ? "HTTP " + std::to_string(r.status) : r.error;
          devLog("[Image] " + url + " not loaded: " + why);
          if (failed) failed(why);
          return;
        }
        finishDecode(r.body, limits, done, failed, url);
      },
      opts);
}

}  // namespace pf
