// The art-file parser's geometry: shapes, uses, embedded images (PNG, decoded with size
// limits) and text.

// Index of this file:
// [SECTION] Shapes and uses
// [SECTION] Images
// [SECTION] Text

#include <cairo.h>
#include <glib.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/art/svg_document_internal.h"
#include "platform/log.h"

namespace pf::svg::detail {

namespace {

// --- PNG decoding into a BitmapData

struct ByteReader {
  // A view of bytes that someone else owns, with a read position. readImage points it at the
  // decoded base64 buffer, so that buffer has to outlive the read.
  const unsigned char* data;
  size_t size;
  size_t pos = 0;
};

// The read callback for cairo's PNG stream loader. cairo expects exactly `length` bytes or an
// error, with no short reads, so data that ends early makes the surface carry an error status,
// which bitmapFromSurface then reports.
cairo_status_t readBytes(void* closure, unsigned char* out, unsigned int length) {
  auto* r = static_cast<ByteReader*>(closure);
  // Checked before the copy, so `pos` never passes `size` and memcpy stays inside the buffer.
  if (r->pos + length > r->size) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(out, r->data + r->pos, length);
  r->pos += length;
  return CAIRO_STATUS_SUCCESS;
}

// Images in art are small; a PNG header may claim a size whose pixels alone would take
// gigabytes. The size is read from the header before anything is decoded.
constexpr uint32_t kMaxImageSide = 8192;
// The area limit is tighter than the side limit alone: 8192 x 8192 passes the side check but has
// four times too many pixels, while 8192 x 2048 is exactly at the limit and is let through.
constexpr uint64_t kMaxImagePixels = uint64_t(4096) * 4096;

// Returns a message when the header claims too large an image, and nullopt both for an acceptable
// size and for data that is not a PNG. Callers therefore can't take nullopt as proof that the data
// will decode.
std::optional<std::string> oversizedPng(const unsigned char* b, size_t n) {
  static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // A PNG starts with 8 signature bytes, then the first chunk: 4 bytes of length, the type IHDR at
  // offset 12, the width at 16 and the height at 20. That takes 24 bytes, hence the minimum.
  if (!b || n < 24 || std::memcmp(b, sig, 8) != 0 || std::memcmp(b + 12, "IHDR", 4) != 0)
    return std::nullopt;  // not a PNG header: the decoder says what is wrong
  // PNG integers are big-endian: 00 00 04 00 gives 1024. Each byte is widened to uint32_t before
  // the shift, because a byte of 0x80 or more shifted by 24 would not fit a signed int.
  auto be32 = [&](size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 |
           uint32_t(b[at + 3]);
  };
  uint32_t w = be32(16), h = be32(20);
  // Both tests are needed: 5000 x 4000 has acceptable sides but 20 million pixels, and 10000 x 1
  // has few pixels but too long a side.
  if (w > kMaxImageSide || h > kMaxImageSide || uint64_t(w) * h > kMaxImagePixels)
    return "the image is " + std::to_string(w) + " x " + std::to_string(h) + " pixels (at most " +
           std::to_string(kMaxImagePixels / 1000000) + " million pixels, " +
           std::to_string(kMaxImageSide) + " a side)";
  return std::nullopt;
}

// Takes over the surface: each return path destroys it, so callers pass the result of a cairo
// create call straight in and must not touch it afterwards. A null result comes with `*error` set.
BitmapDataPtr bitmapFromSurface(cairo_surface_t* s, std::string* error) {
  // cairo's create functions don't return null on failure but a surface in an error state, so the
  // status has to be looked at before any pixel access. Such a surface is still destroyed like any
  // other.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    *error = cairo_status_to_string(cairo_surface_status(s));
    cairo_surface_destroy(s);
    return nullptr;
  }
  // cairo requires a flush before the pixels are read directly through the data pointer.
  cairo_surface_flush(s);
  int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  auto fmt = cairo_image_surface_get_format(s);
  // The row copy below assumes 4 bytes a pixel in ARGB order, which holds for these two formats
  // alone.
  if (w <= 0 || h <= 0 || (fmt != CAIRO_FORMAT_ARGB32 && fmt != CAIRO_FORMAT_RGB24)) {
    *error = "unsupported pixel format";
    cairo_surface_destroy(s);
    return nullptr;
  }
  auto bd = std::make_shared<BitmapData>(w, h, true, 0);
  const unsigned char* src = cairo_image_surface_get_data(s);
  int sstride = cairo_image_surface_get_stride(s);
  uint8_t* dst = bd->data();
  int dstride = bd->stride();
  // Copied row by row because the two strides may differ and may be wider than w * 4.
  for (int y = 0; y < h; ++y) {
    auto* drow = reinterpret_cast<uint32_t*>(dst + size_t(y) * dstride);
    const auto* srow = reinterpret_cast<const uint32_t*>(src + size_t(y) * sstride);
    if (fmt == CAIRO_FORMAT_ARGB32) {
      std::memcpy(drow, srow, size_t(w) * 4);
    } else {
      // In RGB24 the top byte is undefined, so it is forced to opaque: 0x00112233 becomes
      // 0xFF112233. Without this the image could come out transparent.
      for (int x = 0; x < w; ++x) drow[x] = srow[x] | 0xFF000000u;
    }
  }
  // The pixels were written straight through data(), so the bitmap is told once, after the last
  // write.
  bd->changed();
  cairo_surface_destroy(s);
  return bd;
}
}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Shapes and uses
//-----------------------------------------------------------------------------

double Parser::length(xmlNode* x, Node& n, const char* name, double percentOf, double fallback,
                      bool* present) {
  // A percentage is resolved against `percentOf`, so each caller passes the viewBox measure that
  // fits the attribute's axis.
  auto v = attr(x, name);
  if (present) *present = v.has_value();
  if (!v) return fallback;
  auto l = parseLength(*v);
  if (!l) {
    log(n, std::string("bad number '") + clip(*v) + "' in " + name);
    // A value that can't be read counts as absent, not as zero. A rect with a faulty rx then takes
    // its ry for both, and an image with a faulty width takes its natural width.
    if (present) *present = false;
    return fallback;
  }
  return l->resolve(percentOf);
}

// Turns any basic shape into path commands in n.path, so later stages deal with paths alone. The
// early returns leave the path and bbox as they were; the other branches fall through to the range
// check and the bounds at the end.
void Parser::readShape(xmlNode* x, Node& n) {
  using Op = PathCommand::Op;
  // Horizontal percentages refer to the viewBox width, vertical ones to its height, and a circle's
  // r, which has no direction, to the diagonal.
  const double W = f_.vbWidth, H = f_.vbHeight, D = f_.viewportDiagonal();
  auto& p = n.path;
  const std::string& t = n.tag;
  if (t == "path") {
    auto d = attr(x, "d");
    if (!d) return;
    // An error does not end the method: the commands that parsePath has left in `p` go on to the
    // range check and are kept.
    auto err = parsePath(*d, p);
    if (err) {
      // Show the text around the failure: "... near '10 10 L 5|'".
      size_t at = std::min(err->offset, d->size());
      // At most 16 characters are shown on each side of the mark. With a failure at 40 the excerpt
      // starts at 24; with one at 5 it starts at 0, which also keeps the unsigned subtraction from
      // wrapping.
      size_t from = at > 16 ? at - 16 : 0;
      std::string near = d->substr(from, at - from) + "|" + clip(d->substr(at), 16);
      log(n, "bad path data at " + std::to_string(err->offset) + " near '" + near +
                 "': " + err->message);
    }
  } else if (t == "rect") {
    double rx0 = length(x, n, "x", W, 0), ry0 = length(x, n, "y", H, 0);
    double w = length(x, n, "width", W, 0), h = length(x, n, "height", H, 0);
    bool hasRx = false, hasRy = false;
    double rx = length(x, n, "rx", W, 0, &hasRx), ry = length(x, n, "ry", H, 0, &hasRy);
    if (w < 0 || h < 0) {
      log(n, "negative width or height");
      return;
    }
    // A zero size is valid and simply draws nothing, so unlike a negative one it is not logged.
    if (w == 0 || h == 0) return;
    if (rx < 0 || ry < 0) {
      log(n, "negative corner radius");
      // The rect is still drawn, with square corners. Both radii are zeroed, so the copying below
      // can't bring the bad value back.
      rx = ry = 0;
    }
    // One radius given alone serves for both axes, and only then is each held to half its side. A
    // 40 x 20 rect with just rx=30 first gets ry=30, then ends with rx=20 and ry=10.
    if (hasRx && !hasRy) ry = rx;
    if (hasRy && !hasRx) rx = ry;
    rx = std::min(rx, w / 2);
    ry = std::min(ry, h / 2);
    if (rx > 0 && ry > 0) {
      // Runs clockwise on screen from the end of the top left corner. A 40 x 20 rect at 0,0 with
      // radii of 5 goes from (5,0) to (35,0), curves to (40,5), and so on round to (5,0). Each arc
      // starts where the previous line ended.
      p.push_back({Op::Move, rx0 + rx, ry0});
      p.push_back({Op::Line, rx0 + w - rx, ry0});
      arcToCubics(rx0 + w - rx, ry0, rx, ry, 0, false, true, rx0 + w, ry0 + ry, p);
      p.push_back({Op::Line, rx0 + w, ry0 + h - ry});
      arcToCubics(rx0 + w, ry0 + h - ry, rx, ry, 0, false, true, rx0 + w - rx, ry0 + h, p);
      p.push_back({Op::Line, rx0 + rx, ry0 + h});
      arcToCubics(rx0 + rx, ry0 + h, rx, ry, 0, false, true, rx0, ry0 + h - ry, p);
      p.push_back({Op::Line, rx0, ry0 + ry});
      arcToCubics(rx0, ry0 + ry, rx, ry, 0, false, true, rx0 + rx, ry0, p);
      p.push_back({Op::Close});
    } else {
      p.push_back({Op::Move, rx0, ry0});
      p.push_back({Op::Line, rx0 + w, ry0});
      p.push_back({Op::Line, rx0 + w, ry0 + h});
      p.push_back({Op::Line, rx0, ry0 + h});
      p.push_back({Op::Close});
    }
  } else if (t == "circle" || t == "ellipse") {
    double cx = length(x, n, "cx", W, 0), cy = length(x, n, "cy", H, 0);
    double rx, ry;
    if (t == "circle") {
      rx = ry = length(x, n, "r", D, 0);
    } else {
      bool hasRx = false, hasRy = false;
      rx = length(x, n, "rx", W, 0, &hasRx);
      ry = length(x, n, "ry", H, 0, &hasRy);
      // As with the rect, a single radius makes the ellipse a circle.
      if (hasRx && !hasRy) ry = rx;
      if (hasRy && !hasRx) rx = ry;
    }
    if (rx < 0 || ry < 0) {
      log(n, "negative radius");
      return;
    }
    if (rx == 0 || ry == 0) return;
    circlePath(cx, cy, rx, ry, p);
  } else if (t == "line") {
    // A line encloses no area, so it is marked as not fillable whatever its style says.
    n.fillable = false;
    p.push_back({Op::Move, length(x, n, "x1", W, 0), length(x, n, "y1", H, 0)});
    p.push_back({Op::Line, length(x, n, "x2", W, 0), length(x, n, "y2", H, 0)});
  } else {  // polyline, polygon
    auto pts = attr(x, "points");
    if (!pts) return;
    auto nums = parseNumberList(*pts);
    if (!nums) {
      // Keep the pairs before the faulty number.
      log(n, "bad points '" + clip(*pts) + "'");
      // The list parser gives no partial result, so the text is read again token by token up to
      // the first bad one. For "0,0 10,x 5,5" this keeps 0, 0 and 10; the odd 10 is dropped below,
      // leaving one point.
      nums.emplace();
      std::string norm = *pts, tok;
      std::replace(norm.begin(), norm.end(), ',', ' ');
      std::istringstream in(norm);
      while (in >> tok) {
        auto v = parseNumber(tok);
        if (!v) break;
        nums->push_back(*v);
      }
    }
    if (nums->size() % 2) {
      log(n, "odd number of coordinates in points");
      nums->pop_back();
    }
    // The first pair moves and the rest draw lines; a polygon differs from a polyline just by the
    // closing command.
    for (size_t i = 0; i + 1 < nums->size(); i += 2)
      p.push_back({i == 0 ? Op::Move : Op::Line, (*nums)[i], (*nums)[i + 1]});
    if (t == "polygon" && !p.empty()) p.push_back({Op::Close});
  }
  // Applies to every shape that got this far. The path is emptied before the bounds are taken, so
  // the bbox doesn't carry the excessive coordinates on.
  if (!withinRange(p)) {
    log(n, "coordinates out of range (beyond " + std::to_string(int64_t(kMaxCoordinate)) +
               "); the shape is skipped");
    p.clear();
  }
  n.bbox = pathBounds(p);
}

void Parser::readXY(xmlNode* x, Node& n) {
  n.x = length(x, n, "x", f_.vbWidth, 0);
  n.y = length(x, n, "y", f_.vbHeight, 0);
}

void Parser::readUse(xmlNode* x, Node& n) {
  readXY(x, n);
  auto h = hrefAttr(x);
  if (!h || h->empty()) {
    log(n, "use without href");
    return;
  }
  if ((*h)[0] != '#') {
    log(n, "references into other files are not supported ('" + clip(*h) + "')");
    return;
  }
  // Stored without the '#'. The target is not looked up here, so a use may come before the element
  // it names.
  n.href = h->substr(1);
}

//-----------------------------------------------------------------------------
// [SECTION] Images
//-----------------------------------------------------------------------------

void Parser::readImage(xmlNode* x, Node& n) {
  // Loads the bitmap first and sets n.bitmap and n.imageMatrix only at the end. After any failure
  // the node keeps no bitmap, and the cause is logged once through `error`.
  double ix = length(x, n, "x", f_.vbWidth, 0), iy = length(x, n, "y", f_.vbHeight, 0);
  bool hasW = false, hasH = false;
  double w = length(x, n, "width", f_.vbWidth, 0, &hasW);
  double h = length(x, n, "height", f_.vbHeight, 0, &hasH);
  auto href = hrefAttr(x);
  if (!href || href->empty()) {
    log(n, "image without href");
    return;
  }
  std::string error;
  BitmapDataPtr bd;
  if (href->rfind("data:", 0) == 0) {
    auto comma = href->find(',');
    // The part between "data:" (5 characters) and the comma: in "data:image/png;base64,AAAA" the
    // comma is at 21, so 16 characters are taken. With no comma the result is empty and the next
    // test rejects it.
    std::string meta = lower(href->substr(5, comma == std::string::npos ? 0 : comma - 5));
    if (comma == std::string::npos || meta.find("base64") == std::string::npos) {
      error = "data URI is not base64";
    } else if (meta.find("image/png") == std::string::npos) {
      error = "only PNG images are supported (" + clip(meta) + ")";
    } else {
      std::string b64 = href->substr(comma + 1);
      // Base64 in a file is often wrapped over lines, so whitespace is removed first.
      b64.erase(std::remove_if(b64.begin(), b64.end(),
                               [](char c) { return std::isspace(static_cast<unsigned char>(c)); }),
                b64.end());
      gsize len = 0;
      guchar* bytes = g_base64_decode(b64.c_str(), &len);
      if (auto big = oversizedPng(bytes, len)) {
        error = *big;
      } else {
        ByteReader rd{bytes, len};
        bd = bitmapFromSurface(cairo_image_surface_create_from_png_stream(readBytes, &rd), &error);
      }
      // Freed only now, because `rd` reads from this buffer. By this point the decoding is over
      // and the bitmap has its own copy of the pixels.
      g_free(bytes);
    }
  } else {
    std::string ref = *href;
    if (ref.rfind("file://", 0) == 0) ref = ref.substr(7);
    std::filesystem::path p(ref);
    // Relative references start from the art file's folder, not from the process's working
    // directory.
    if (p.is_relative()) p = std::filesystem::path(dir_) / p;
    std::string ext = lower(p.extension().string());
    if (ext != ".png") {
      error = "only PNG images are supported ('" + clip(ref) + "')";
    } else {
      std::error_code ec;
      if (!std::filesystem::is_regular_file(p, ec)) {
        error = "image file not found: " + p.string();
      } else {
        // Zeroed so that a file shorter than 24 bytes leaves zeros behind its content. Such a file
        // doesn't count as oversized and goes to the decoder, which reports the failure.
        unsigned char head[24] = {};
        std::ifstream(p, std::ios::binary).read(reinterpret_cast<char*>(head), sizeof head);
        if (auto big = oversizedPng(head, sizeof head))
          error = *big;
        else
          bd = bitmapFromSurface(cairo_image_surface_create_from_png(p.c_str()), &error);
      }
    }
  }
  if (!bd) {
    log(n, "cannot load image: " + error);
    return;
  }
  double iw = bd->width(), ih = bd->height();
  // A side that is absent takes the bitmap's own size in pixels. An explicit 0 stays 0 and makes
  // the image vanish without a message.
  if (!hasW) w = iw;
  if (!hasH) h = ih;
  if (w <= 0 || h <= 0) return;
  PreserveAspect par;
  if (auto pa = attr(x, "preserveAspectRatio")) {
    if (auto pp = parsePreserveAspect(*pa))
      par = *pp;
    else
      log(n, "bad preserveAspectRatio '" + clip(*pa) + "'");
  }
  if (par.slice) f_.logOnce("slice", &n, "preserveAspectRatio slice is drawn as meet");
  par.slice = false;
  n.bitmap = bd;
  // The fit places the bitmap in a w x h box at the origin, and the translation then moves that
  // box to x, y. A 100 x 50 image that keeps its proportions in a 200 x 200 box is scaled by 2.
  n.imageMatrix = Matrix::translate(ix, iy) * fitMatrix(0, 0, iw, ih, w, h, par);
}

//-----------------------------------------------------------------------------
// [SECTION] Text
//-----------------------------------------------------------------------------

void Parser::collectText(xmlNode* x, std::string& out) {
  // Walks depth first, so text nested in inner elements is joined in document order.
  for (xmlNode* c = x->children; c; c = c->next) {
    if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
      out += reinterpret_cast<const char*>(c->content);
    } else if (c->type == XML_ELEMENT_NODE) {
      collectText(c, out);
    }
  }
}

// Splits the element into lines, each with its own baseline; `lines` and `lineBaselines` grow
// together and keep the same length. Whitespace is tidied only after all pieces are joined, since
// a run of spaces can span several nodes.
void Parser::readText(xmlNode* x, Node& n) {
  bool preserve = xmlNodeGetSpacePreserve(x) == 1;
  auto first = [&](xmlNode* e, const char* name, double percentOf) -> std::optional<double> {
    // Reads one position from a list: "10 20 30" gives 10, so positions for single glyphs are not
    // used. nullopt means absent or unreadable, which lets a tspan without y be told from one with
    // y=0.
    auto v = attr(e, name);
    if (!v) return std::nullopt;
    auto nums = parseNumberList(*v);
    if (nums && !nums->empty()) return (*nums)[0];
    // Lengths with units ("10px").
    std::string firstTok(trim(*v).substr(0, trim(*v).find_first_of(" ,")));
    if (auto l = parseLength(firstTok)) return l->resolve(percentOf);
    log(n, std::string("bad number '") + clip(*v) + "' in " + name);
    return std::nullopt;
  };
  n.textX = first(x, "x", f_.vbWidth).value_or(0);
  n.lines.assign(1, "");
  n.lineBaselines.assign(1, first(x, "y", f_.vbHeight).value_or(0));
  n.textHasTransform = !(n.transform == Matrix{});
  bool firstSpan = true;
  bool lineHasContent = false;
  for (xmlNode* c = x->children; c; c = c->next) {
    if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
      std::string t = reinterpret_cast<const char*>(c->content);
      n.lines.back() += t;
      if (!trim(t).empty()) lineHasContent = true;
    } else if (c->type == XML_ELEMENT_NODE && isSvgElement(c) && elementName(c) == "tspan") {
      auto y = first(c, "y", f_.vbHeight);
      bool role = nsAttr(c, "role", kSodipodiNs).value_or("") == "line";
      // A tspan starts a line if it has its own y or is marked as a line; any other is joined to
      // the current one.
      if (y || role) {
        // Until there is visible text, the first such tspan takes over the initial line. With
        // tspans A at y=10 and B at y=20 the result is two lines at 10 and 20, not three with an
        // empty one in front. The flag is never reset, so later empty tspans still open lines of
        // their own.
        if (lineHasContent) {
          n.lines.emplace_back();
          n.lineBaselines.push_back(y.value_or(n.lineBaselines.back()));
        } else {
          // Drops the indentation collected before the tspan.
          n.lines.back().clear();
          if (y) n.lineBaselines.back() = *y;
          if (auto sx = first(c, "x", f_.vbWidth); sx && n.lines.size() == 1) n.textX = *sx;
        }
      }
      // There is a single span style for the whole text, so only the first tspan's is read.
      if (firstSpan) {
        readStyle(c, n, n.spanStyle);
        firstSpan = false;
      }
      std::string t;
      collectText(c, t);
      n.lines.back() += t;
      if (!trim(t).empty()) lineHasContent = true;
    } else if (c->type == XML_ELEMENT_NODE && isSvgElement(c)) {
      unsupportedElement(c, elementName(c), "element inside text not supported, skipped");
    }
  }
  // Without xml:space="preserve", line breaks vanish, tabs become spaces, runs shrink to one space
  // and leading ones go: "  Hi \n\t there " becomes "Hi there". With preserve, breaks turn into
  // spaces and runs stay. Trailing spaces are cut in both cases.
  for (auto& l : n.lines) {
    std::string out;
    for (char ch : l) {
      if (ch == '\n' || ch == '\r') {
        if (preserve) out += ' ';
        continue;
      }
      if (ch == '\t') ch = ' ';
      if (!preserve && ch == ' ' && (out.empty() || out.back() == ' ')) continue;
      out += ch;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    l = out;
  }
}

void Parser::readTextField(xmlNode* x, Node& n) {
  bool haveText = false;
  for (xmlNode* c = x->children; c; c = c->next) {
    if (c->type != XML_ELEMENT_NODE || !isSvgElement(c)) continue;
    std::string name = elementName(c);
    // Only the first rect sets the box; a second one ends up in the last branch and is logged as
    // ignored.
    if (name == "rect" && !n.box) {
      // A temporary node that gives the messages the rect's own tag, line and id; it is not added
      // to the tree.
      Node r;
      r.tag = "rect";
      r.line = int(xmlGetLineNo(c));
      if (auto id = attr(c, "id")) r.id = *id;
      double bx = length(c, r, "x", f_.vbWidth, 0), by = length(c, r, "y", f_.vbHeight, 0);
      double bw = length(c, r, "width", f_.vbWidth, 0);
      double bh = length(c, r, "height", f_.vbHeight, 0);
      if (attr(c, "transform")) log(r, "transform on a text field's rect is ignored");
      n.box = Rect{bx, by, std::max(0.0, bw), std::max(0.0, bh)};
    } else if (name == "text" && !haveText) {
      auto t = parseElement(c, n);
      if (t) {
        n.children.push_back(std::move(t));
        // Set only when an element was really made, so a later text can still serve if the first
        // gave nothing.
        haveText = true;
      }
    } else {
      Node tmp;
      tmp.tag = name;
      tmp.line = int(xmlGetLineNo(c));
      log(tmp, "only a rect and a text belong in a text field; ignored");
    }
  }
  if (!n.box) log(n, "text field without a rect: sized to its text");
  if (!haveText) log(n, "text field without a text");
}

}  // namespace pf::svg::detail
