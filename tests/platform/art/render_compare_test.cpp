// Every art file must look the same through our loader as through librsvg.
#include <cairo.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <librsvg/rsvg.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/art/svg_parse.h"
#include "platform/art/symbol_library.h"
#include "platform/display/bitmap.h"
#include "platform/log.h"

using namespace pf;
namespace fs = std::filesystem;

namespace {

// PSNR in decibels, so a higher value means closer pictures. 35 dB is a mean squared error of
// about 20.6, or roughly 4.5 levels out of 255 per channel.
constexpr double kMinPsnr = 35;

// The error_code overloads keep a missing folder from throwing. Assets are searched recursively,
// fixtures at one level. Directory iteration has no fixed order, so the sort makes runs
// comparable.
std::vector<fs::path> artFiles() {
  std::vector<fs::path> out;
  std::error_code ec;
  fs::path assets = COLOURING_SOURCE_ASSETS;
  if (fs::is_directory(assets, ec)) {
    for (auto it = fs::recursive_directory_iterator(assets, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
      if (it->path().extension() == ".svg") out.push_back(it->path());
  }
  fs::path fixtures = fs::path(COLOURING_TEST_DATA) / "art";
  for (auto& e : fs::directory_iterator(fixtures, ec))
    if (e.path().extension() == ".svg") out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

// Pictures go beside the test executable, found through Linux's /proc/self/exe, or under the
// current folder if that link cannot be read.
fs::path outputDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  fs::path dir = (ec ? fs::current_path() : exe.parent_path()) / "art-compare";
  fs::create_directories(dir, ec);
  return dir;
}

// An absent attribute and an empty one both come back as an empty string. libxml2 allocates the
// value, so it is copied and then released with xmlFree.
std::string xmlAttr(xmlNode* n, const char* name) {
  xmlChar* v = xmlGetNoNsProp(n, BAD_CAST name);
  if (!v) return {};
  std::string s(reinterpret_cast<char*>(v));
  xmlFree(v);
  return s;
}

// Walks depth first, so both lists are in document order. The node passed in is not tested itself,
// and an element with both attributes lands in both lists.
void collect(xmlNode* n, std::vector<xmlNode*>& instances, std::vector<xmlNode*>& symbols) {
  for (xmlNode* c = n->children; c; c = c->next) {
    if (c->type != XML_ELEMENT_NODE) continue;
    if (xmlHasProp(c, BAD_CAST "data-instance")) instances.push_back(c);
    if (xmlHasProp(c, BAD_CAST "data-symbol")) symbols.push_back(c);
    collect(c, instances, symbols);
  }
}

// The file as librsvg should see it: instances of other files' symbols left out, and
// instances of this file's symbols turned into the <use> that shows the same thing (the
// symbol's content at the instance's place, without the symbol's own place on the page).
// Empty when nothing needed changing.
std::string librsvgCopy(const fs::path& file, const SymbolLibrary& lib) {
  xmlDoc* doc =
      xmlReadFile(file.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  // A file libxml2 cannot parse also gives an empty result, which makes renderLibrsvg read the
  // original file from disk.
  if (!doc) return {};
  std::vector<xmlNode*> instances, symbols;
  if (xmlNode* root = xmlDocGetRootElement(doc)) collect(root, instances, symbols);
  if (instances.empty()) {
    xmlFreeDoc(doc);
    return {};
  }
  int made = 0;
  for (xmlNode* inst : instances) {
    std::string name = xmlAttr(inst, "data-instance");
    xmlNode* sym = nullptr;
    for (xmlNode* s : symbols)
      if (xmlAttr(s, "data-symbol") == name) sym = s;
    // The library holds just this file's symbols, so a foreign name fails has() and stays empty in
    // our picture too. Unlinking comes first because xmlFreeNode leaves the neighbours' pointers
    // as they are.
    if (!lib.has(name) || !sym) {
      xmlUnlinkNode(inst);
      xmlFreeNode(inst);
      continue;
    }
    std::string id = xmlAttr(sym, "id");
    // A <use> can point only at an id. The made-up id is written to the symbol, so a second
    // instance of the same symbol finds it and reuses it.
    if (id.empty()) {
      id = "art-compare-symbol-" + std::to_string(++made);
      xmlSetProp(sym, BAD_CAST "id", BAD_CAST id.c_str());
    }
    Matrix place = svg::parseTransform(xmlAttr(inst, "transform")).value_or(Matrix{});
    double x = svg::parseNumber(xmlAttr(inst, "x")).value_or(0);
    double y = svg::parseNumber(xmlAttr(inst, "y")).value_or(0);
    // x and y apply before the transform, as on a <use>: scale(2) with x=10, y=20 ends up with the
    // offset (20, 40).
    place = place * Matrix::translate(x, y);
    // The <use> draws the symbol with its own transform included, so the inverse is put in front
    // of it. A symbol at translate(1,1) gets translate(-1,-1) and lands at the instance's origin.
    Matrix undo = svg::parseTransform(xmlAttr(sym, "transform")).value_or(Matrix{}).inverted();
    auto matrixText = [](const Matrix& m) {
      char buf[200];
      // 17 significant digits bring a double back unchanged. Six numbers of at most 24 characters
      // plus the punctuation need 158 bytes with the terminator, which fits the buffer.
      std::snprintf(buf, sizeof buf, "matrix(%.17g %.17g %.17g %.17g %.17g %.17g)", m.a, m.b, m.c,
                    m.d, m.tx, m.ty);
      return std::string(buf);
    };
    xmlUnsetProp(inst, BAD_CAST "data-instance");
    xmlSetProp(inst, BAD_CAST "transform", BAD_CAST matrixText(place).c_str());
    // The child takes the instance's namespace, since an element outside the SVG namespace would
    // not be drawn as a <use>.
    xmlNode* use = xmlNewChild(inst, inst->ns, BAD_CAST "use", nullptr);
    xmlSetProp(use, BAD_CAST "href", BAD_CAST("#" + id).c_str());
    xmlSetProp(use, BAD_CAST "transform", BAD_CAST matrixText(undo).c_str());
  }
  xmlChar* mem = nullptr;
  int size = 0;
  xmlDocDumpMemory(doc, &mem, &size);
  std::string out(reinterpret_cast<char*>(mem), size_t(size));
  xmlFree(mem);
  xmlFreeDoc(doc);
  return out;
}

// librsvg's picture of the file on white; null with `error` set on failure.
cairo_surface_t* renderLibrsvg(const fs::path& file, const std::string& copy, double w, double h,
                               int pw, int ph, std::string* error) {
  GError* err = nullptr;
  RsvgHandle* handle = nullptr;
  if (copy.empty()) {
    handle = rsvg_handle_new_from_file(file.c_str(), &err);
  } else {
    // From memory, with the original's base so that images beside it resolve.
    GInputStream* in =
        g_memory_input_stream_new_from_data(copy.data(), gssize(copy.size()), nullptr);
    GFile* base = g_file_new_for_path(file.c_str());
    // The stream borrows the bytes of `copy` without owning them. The load is synchronous, so both
    // stream and base can be released right after it.
    handle = rsvg_handle_new_from_stream_sync(in, base, RSVG_HANDLE_FLAGS_NONE, nullptr, &err);
    g_object_unref(base);
    g_object_unref(in);
  }
  if (!handle) {
    *error = err ? err->message : "librsvg could not load the file";
    if (err) g_error_free(err);
    return nullptr;
  }
  // At 96 dpi an inch is 96 pixels, the same scale our length parser uses, so sizes in mm or pt
  // agree on both sides.
  rsvg_handle_set_dpi(handle, 96);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
  cairo_t* cr = cairo_create(s);
  // Opaque white matches the background of our bitmap and leaves no partial alpha, so the colour
  // bytes can be compared directly.
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  RsvgRectangle viewport{0, 0, w, h};
  // A failed render still reaches the cleanup below and returns the surface with `error` filled
  // in, which is why the test checks the pointer and the message separately.
  if (!rsvg_handle_render_document(handle, cr, &viewport, &err)) {
    *error = err ? err->message : "librsvg could not render the file";
    if (err) g_error_free(err);
  }
  cairo_destroy(cr);
  g_object_unref(handle);
  cairo_surface_flush(s);
  return s;
}

// Strides are in bytes and pixels are 32-bit words. The top byte is skipped, so alpha plays no
// part in the result.
double psnrRgb(const uint8_t* a, int strideA, const uint8_t* b, int strideB, int w, int h) {
  double sum = 0;
  for (int y = 0; y < h; ++y) {
    auto* ra = reinterpret_cast<const uint32_t*>(a + size_t(y) * strideA);
    auto* rb = reinterpret_cast<const uint32_t*>(b + size_t(y) * strideB);
    for (int x = 0; x < w; ++x)
      for (int shift : {16, 8, 0}) {
        double d = double((ra[x] >> shift) & 0xFF) - double((rb[x] >> shift) & 0xFF);
        sum += d * d;
      }
  }
  double mse = sum / (3.0 * w * h);
  // Identical pictures would divide by zero, so they score infinity. Every channel off by one
  // gives an error of 1 and about 48.1 dB.
  return mse == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 / mse);
}

// Differences amplified four times, on black.
cairo_surface_t* diffImage(const uint8_t* a, int strideA, const uint8_t* b, int strideB, int w,
                           int h) {
  // RGB24 ignores the top byte of each pixel, so leaving it zero below still gives an opaque
  // picture.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_surface_flush(s);
  uint8_t* d = cairo_image_surface_get_data(s);
  int ds = cairo_image_surface_get_stride(s);
  for (int y = 0; y < h; ++y) {
    auto* ra = reinterpret_cast<const uint32_t*>(a + size_t(y) * strideA);
    auto* rb = reinterpret_cast<const uint32_t*>(b + size_t(y) * strideB);
    auto* rd = reinterpret_cast<uint32_t*>(d + size_t(y) * ds);
    for (int x = 0; x < w; ++x) {
      uint32_t px = 0;
      for (int shift : {16, 8, 0}) {
        int v = std::abs(int((ra[x] >> shift) & 0xFF) - int((rb[x] >> shift) & 0xFF)) * 4;
        // The clamp keeps one channel from spilling into the next: a difference of 10 shows as 40,
        // while 64 would become 256 and is held at 255.
        px |= uint32_t(std::min(v, 255)) << shift;
      }
      rd[x] = px;
    }
  }
  cairo_surface_mark_dirty(s);
  return s;
}

// A poor match is reported with ADD_FAILURE, which lets the loop go on to the remaining files,
// while the ASSERT checks end the test.
TEST(ArtFiles, RenderLikeLibrsvg) {
  setLogEcho(false);
  auto files = artFiles();
  // With no files the loop would not run and the test would pass without comparing anything.
  ASSERT_FALSE(files.empty()) << "the fixtures in tests/data/art are missing";
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    // Only this file: instances of other files' symbols stay empty, as on librsvg's side.
    SymbolLibrary lib;
    lib.loadFile(file.string());
    auto doc = lib.createDocument(file.string());
    auto size = lib.documentSize(file.string());
    ASSERT_TRUE(size);
    // Rounding up keeps a fractional last row or column: a width of 755.9 needs 756 pixels. The
    // librsvg viewport still gets the unrounded size, so neither picture is stretched.
    int pw = int(std::ceil(size->width)), ph = int(std::ceil(size->height));
    ASSERT_GT(pw, 0);
    ASSERT_GT(ph, 0);

    BitmapData ours(pw, ph, false, 0xFFFFFFFF);
    ours.draw(*doc);

    std::string error;
    cairo_surface_t* ref =
        renderLibrsvg(file, librsvgCopy(file, lib), size->width, size->height, pw, ph, &error);
    ASSERT_NE(ref, nullptr) << error;
    EXPECT_TRUE(error.empty()) << error;

    const uint8_t* rd = cairo_image_surface_get_data(ref);
    int rs = cairo_image_surface_get_stride(ref);
    double psnr = psnrRgb(ours.data(), ours.stride(), rd, rs, pw, ph);
    // COLOURING_ART_COMPARE=1 writes the pictures of every file, not only of failures.
    bool keep = std::getenv("COLOURING_ART_COMPARE") != nullptr;
    if (psnr < kMinPsnr || keep) {
      fs::path dir = outputDir();
      std::string stem = file.stem().string();
      fs::path a = dir / (stem + ".ours.png"), b = dir / (stem + ".librsvg.png"),
               c = dir / (stem + ".diff.png");
      cairo_surface_write_to_png(ours.surface(), a.c_str());
      cairo_surface_write_to_png(ref, b.c_str());
      cairo_surface_t* diff = diffImage(ours.data(), ours.stride(), rd, rs, pw, ph);
      cairo_surface_write_to_png(diff, c.c_str());
      cairo_surface_destroy(diff);
      // A good match written on request is not a failure. The `continue` skips the release at the
      // end of the loop, so the surface is destroyed here.
      if (psnr >= kMinPsnr) {
        RecordProperty(file.filename().string(), std::to_string(psnr));
        cairo_surface_destroy(ref);
        continue;
      }
      ADD_FAILURE() << file.filename().string() << " renders unlike librsvg: PSNR " << psnr
                    << " dB < " << kMinPsnr << " dB. Ours: " << a.string()
                    << "; librsvg: " << b.string() << "; difference: " << c.string();
    } else {
      RecordProperty(file.filename().string(), std::to_string(psnr));
    }
    cairo_surface_destroy(ref);
  }
  setLogEcho(true);
}

}  // namespace
