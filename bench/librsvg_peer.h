// The peer of the picture benchmarks: librsvg drawing one of our picture files over a white
// window, into the same box of the same pixels as the game shows it.
#pragma once

#include <cairo.h>
#include <librsvg/rsvg.h>

#include "platform/geom.h"

namespace bench {

// Paints the window white, then the 655-unit picture of `h` into `box` (window pixels).
inline void librsvgDraw(RsvgHandle* h, cairo_surface_t* surface, const pf::Rect& box) {
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_translate(cr, box.x, box.y);
  cairo_scale(cr, box.w / 655, box.h / 655);
  RsvgRectangle vp{0, 0, 655, 655};
  rsvg_handle_render_document(h, cr, &vp, nullptr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
}

}  // namespace bench
