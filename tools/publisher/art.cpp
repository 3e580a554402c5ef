/*
 * Turns a folder of SVG drawings into PNG pictures held in memory. renderArt walks the folder and
 * hands each drawing to render, which draws it with librsvg on a cairo surface and lets cairo
 * write the PNG piece by piece into a string. One bad drawing is reported and skipped, and the
 * rest are still rendered.
 */
#include "art.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace publisher {
namespace {

cairo_status_t appendPng(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

bool render(const std::filesystem::path& file, std::string& png) {
  GError* error = nullptr;
  RsvgHandle* handle = rsvg_handle_new_from_file(file.c_str(), &error);
  if (!handle) {
    std::fprintf(stderr, "publisher: %s: %s\n", file.c_str(), error ? error->message : "?");
    if (error) g_error_free(error);
    return false;
  }
  double w = 0, h = 0;
  // A size given in percent has no pixel value and fails here, as does one below a pixel.
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h) || w < 1 || h < 1) {
    std::fprintf(stderr, "publisher: %s has no size\n", file.c_str());
    g_object_unref(handle);
    return false;
  }
  int iw = int(std::lround(w)), ih = int(std::lround(h));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, iw, ih);
  cairo_t* cr = cairo_create(surface);
  RsvgRectangle viewport{0, 0, double(iw), double(ih)};
  bool ok = rsvg_handle_render_document(handle, cr, &viewport, &error);
  if (!ok) {
    std::fprintf(stderr, "publisher: %s: %s\n", file.c_str(), error ? error->message : "?");
    if (error) g_error_free(error);
  }
  cairo_destroy(cr);
  if (ok) ok = cairo_surface_write_to_png_stream(surface, appendPng, &png) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  g_object_unref(handle);
  return ok;
}

}  // namespace

std::map<std::string, std::string> renderArt(const std::string& dir) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  // With an error code, a folder that cannot be opened gives no entries and an empty map instead
  // of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    if (entry.path().extension() != ".svg") continue;
    std::string png;
    // "bubble_farm.svg" is stored as "bubble_farm.png", the name the catalogue uses.
    if (render(entry.path(), png)) out[entry.path().stem().string() + ".png"] = std::move(png);
  }
  if (ec) std::fprintf(stderr, "publisher: no art in %s: %s\n", dir.c_str(), ec.message().c_str());
  return out;
}

}  // namespace publisher
