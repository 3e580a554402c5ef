#include "platform/image/line_art.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include <potracelib.h>

// [SECTION] Helpers
// [SECTION] Ink
// [SECTION] Regions
// [SECTION] Tracing
// [SECTION] The whole analysis

namespace pf::image {

//-----------------------------------------------------------------------------
// [SECTION] Helpers
//-----------------------------------------------------------------------------

namespace {

size_t idx(int x, int y, int w) { return size_t(y) * size_t(w) + size_t(x); }

// Gives each 4-connected run of cells that `open` lets in and that has no id yet an id of its
// own, counting on from `count`.
template <class Open>
void labelRuns(int w, int h, std::vector<int32_t>& ids, int& count, Open open) {
  std::vector<size_t> stack;
  for (size_t start = 0; start < ids.size(); ++start) {
    if (ids[start] || !open(start)) continue;
    int id = ++count;
    ids[start] = id;
    stack.assign(1, start);
    while (!stack.empty()) {
      size_t p = stack.back();
      stack.pop_back();
      int px = int(p % size_t(w)), py = int(p / size_t(w));
      auto visit = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        size_t q = idx(x, y, w);
        if (ids[q] || !open(q)) return;
        ids[q] = id;
        stack.push_back(q);
      };
      visit(px - 1, py);
      visit(px + 1, py);
      visit(px, py - 1);
      visit(px, py + 1);
    }
  }
}

// Squared Euclidean distance from every pixel to the nearest pixel where `feature` holds
// (two passes of the lower envelope of parabolas, one per axis; exact).
std::vector<float> distanceSquared(const Mask& feature) {
  const int w = feature.width, h = feature.height;
  const double inf = 1e20;
  std::vector<float> d(size_t(w) * size_t(h));
  for (size_t i = 0; i < d.size(); ++i) d[i] = feature.bits[i] ? 0.f : float(inf);
  int n = std::max(w, h);
  const size_t cells = static_cast<size_t>(n);
  std::vector<double> f(cells), z(cells + 1), out(cells);
  std::vector<int> v(cells);
  auto pass = [&](int len) {
    auto cross = [&](int q, int p) {
      return ((f[size_t(q)] + double(q) * q) - (f[size_t(p)] + double(p) * p)) / (2.0 * (q - p));
    };
    int k = 0;
    v[0] = 0;
    z[0] = -inf;
    z[1] = inf;
    for (int q = 1; q < len; ++q) {
      double s = cross(q, v[size_t(k)]);
      while (s <= z[size_t(k)]) {
        --k;
        s = cross(q, v[size_t(k)]);
      }
      ++k;
      v[size_t(k)] = q;
      z[size_t(k)] = s;
      z[size_t(k) + 1] = inf;
    }
    k = 0;
    for (int q = 0; q < len; ++q) {
      while (z[size_t(k) + 1] < q) ++k;
      int p = v[size_t(k)];
      out[size_t(q)] = double(q - p) * (q - p) + f[size_t(p)];
    }
  };
  for (int x = 0; x < w; ++x) {
    for (int y = 0; y < h; ++y) f[size_t(y)] = d[idx(x, y, w)];
    pass(h);
    for (int y = 0; y < h; ++y) d[idx(x, y, w)] = float(out[size_t(y)]);
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) f[size_t(x)] = d[idx(x, y, w)];
    pass(w);
    for (int x = 0; x < w; ++x) d[idx(x, y, w)] = float(out[size_t(x)]);
  }
  return d;
}

// Otsu's threshold of a 256-bin histogram.
int otsu(const std::vector<int64_t>& hist) {
  int64_t total = 0;
  double sum = 0;
  for (int i = 0; i < 256; ++i) {
    total += hist[size_t(i)];
    sum += double(i) * double(hist[size_t(i)]);
  }
  double sumB = 0, best = -1;
  int64_t wB = 0;
  int t = 128;
  for (int i = 0; i < 256; ++i) {
    wB += hist[size_t(i)];
    if (wB == 0) continue;
    int64_t wF = total - wB;
    if (wF == 0) break;
    sumB += double(i) * double(hist[size_t(i)]);
    double mB = sumB / double(wB), mF = (sum - sumB) / double(wF);
    double between = double(wB) * double(wF) * (mB - mF) * (mB - mF);
    if (between > best) {
      best = between;
      t = i;
    }
  }
  return t;
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Ink
//-----------------------------------------------------------------------------

Mask findInk(const GrayImage& img, const InkOptions& opt) {
  Mask ink;
  ink.width = img.width;
  ink.height = img.height;
  const int w = img.width, h = img.height;
  ink.bits.assign(size_t(w) * size_t(h), 0);
  if (w <= 0 || h <= 0) return ink;

  // The paper level of each block: a bright percentile of its pixels, so that the lines in a
  // block do not darken it; a block that is all ink borrows its neighbours' level.
  int block = opt.block > 0 ? opt.block : std::max(16, std::min(w, h) / 24);
  int bw = (w + block - 1) / block, bh = (h + block - 1) / block;
  std::vector<float> level(size_t(bw) * size_t(bh));
  std::vector<int64_t> global(256, 0);
  {
    std::vector<int> hist(256);
    for (int by = 0; by < bh; ++by)
      for (int bx = 0; bx < bw; ++bx) {
        std::fill(hist.begin(), hist.end(), 0);
        int x0 = bx * block, y0 = by * block;
        int x1 = std::min(w, x0 + block), y1 = std::min(h, y0 + block);
        for (int y = y0; y < y1; ++y)
          for (int x = x0; x < x1; ++x) ++hist[img.at(x, y)];
        int n = (x1 - x0) * (y1 - y0), want = n / 10, seen = 0, v = 255;
        for (; v > 0; --v) {
          seen += hist[size_t(v)];
          if (seen > want) break;
        }
        level[idx(bx, by, bw)] = float(v);
        ++global[size_t(v)];
      }
  }
  // The page's paper: the brightest blocks' typical level. No block is taken darker than
  // half of it (large black areas are ink, not dark paper).
  int paper = 255;
  {
    int64_t n = int64_t(bw) * bh, seen = 0;
    for (int v = 255; v >= 0; --v) {
      seen += global[size_t(v)];
      if (seen * 4 >= n) {
        paper = v;
        break;
      }
    }
  }
  float floorLevel = std::max(32.f, float(paper) * 0.6f);
  std::vector<float> smooth(level.size());
  for (int by = 0; by < bh; ++by)
    for (int bx = 0; bx < bw; ++bx) {
      float m = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          int x = bx + dx, y = by + dy;
          if (x < 0 || y < 0 || x >= bw || y >= bh) continue;
          m = std::max(m, level[idx(x, y, bw)]);
        }
      smooth[idx(bx, by, bw)] = std::max(floorLevel, m);
    }

  // Each pixel against the paper level at its place (bilinear between block centres).
  std::vector<uint8_t> norm(size_t(w) * size_t(h));
  std::vector<int64_t> hist(256, 0);
  for (int y = 0; y < h; ++y) {
    float gy = (float(y) + 0.5f) / float(block) - 0.5f;
    int y0 = std::clamp(int(std::floor(gy)), 0, bh - 1), y1 = std::min(y0 + 1, bh - 1);
    float fy = std::clamp(gy - float(y0), 0.f, 1.f);
    for (int x = 0; x < w; ++x) {
      float gx = (float(x) + 0.5f) / float(block) - 0.5f;
      int x0 = std::clamp(int(std::floor(gx)), 0, bw - 1), x1 = std::min(x0 + 1, bw - 1);
      float fx = std::clamp(gx - float(x0), 0.f, 1.f);
      float top = smooth[idx(x0, y0, bw)] * (1 - fx) + smooth[idx(x1, y0, bw)] * fx;
      float bottom = smooth[idx(x0, y1, bw)] * (1 - fx) + smooth[idx(x1, y1, bw)] * fx;
      float bg = top * (1 - fy) + bottom * fy;
      int v = std::min(255, int(float(img.at(x, y)) * 255.f / bg + 0.5f));
      norm[idx(x, y, w)] = uint8_t(v);
      ++hist[size_t(v)];
    }
  }
  // Between the lines and the paper; kept within bounds, so that a page of clean lines does
  // not take its anti-aliasing for ink, nor a grey scan its paper.
  int t = std::clamp(otsu(hist), 110, 200);
  for (size_t i = 0; i < norm.size(); ++i) ink.bits[i] = norm[i] < t ? 1 : 0;

  // Specks: tiny ink components are noise of the scan or the compression.
  int speck = opt.speckArea >= 0
                  ? opt.speckArea
                  : std::max(2, int(std::lround(12.0 * std::pow(std::min(w, h) / 1240.0, 2))));
  if (speck > 0) {
    std::vector<uint8_t> seen(ink.bits.size(), 0);
    std::vector<size_t> stack, comp;
    for (size_t start = 0; start < ink.bits.size(); ++start) {
      if (!ink.bits[start] || seen[start]) continue;
      stack.assign(1, start);
      comp.clear();
      seen[start] = 1;
      bool big = false;
      while (!stack.empty()) {
        size_t p = stack.back();
        stack.pop_back();
        if (!big) {
          comp.push_back(p);
          if (int(comp.size()) > speck) big = true;
        }
        int px = int(p % size_t(w)), py = int(p / size_t(w));
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            int x = px + dx, y = py + dy;
            if (x < 0 || y < 0 || x >= w || y >= h) continue;
            size_t q = idx(x, y, w);
            if (ink.bits[q] && !seen[q]) {
              seen[q] = 1;
              stack.push_back(q);
            }
          }
      }
      if (!big)
        for (size_t p : comp) ink.bits[p] = 0;
    }
  }
  return ink;
}

//-----------------------------------------------------------------------------
// [SECTION] Regions
//-----------------------------------------------------------------------------

double defaultGapRadius(int width, int height) {
  // 0.25 % of the shorter side: 3 px on an A4 page at 150 dpi, which closes the 1-3 px breaks
  // that scans and thin printed lines show, and leaves regions of 6 px and wider their own.
  return std::max(2.0, 0.0025 * std::min(width, height));
}

int defaultMinArea(int width, int height) {
  // Below about 0.6 % of the shorter side squared a region is too small for a finger at any
  // zoom the game offers; such bits (between hatching, inside letters) join the lines.
  double side = 0.006 * std::min(width, height);
  return std::max(4, int(std::lround(side * side)));
}

Labels floodFillLabels(const Mask& ink) {
  Labels out;
  out.width = ink.width;
  out.height = ink.height;
  const int w = ink.width, h = ink.height;
  out.ids.assign(size_t(w) * size_t(h), 0);
  labelRuns(w, h, out.ids, out.count, [&](size_t q) { return !ink.bits[q]; });
  return out;
}

RegionResult findRegions(const Mask& ink, const RegionOptions& opt, const Budget& budget) {
  RegionResult res;
  const int w = ink.width, h = ink.height;
  const size_t n = size_t(w) * size_t(h);
  res.labels.width = w;
  res.labels.height = h;
  if (w <= 0 || h <= 0) return res;
  if (n > budget.maxPixels) {
    res.error = "the picture is larger than the analysis takes";
    return res;
  }
  // Labels, distances, the queue and the marks, at once.
  if (n * 17 > budget.maxBytes) {
    res.error = "the picture needs more memory than the analysis may use";
    return res;
  }
  double g = opt.gapRadius > 0 ? opt.gapRadius : defaultGapRadius(w, h);
  int minArea = opt.minArea > 0 ? opt.minArea : defaultMinArea(w, h);

  std::vector<float> dist = distanceSquared(ink);
  // The page's edge counts as a line for the cores: a line that stops just short of the edge
  // (a drawing cut by the page, a scan a little askew) closes there as a break would.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float e = float(std::min({x + 1, y + 1, w - x, h - y}));
      float& d = dist[idx(x, y, w)];
      d = std::min(d, e * e);
    }
  if (budget.spent()) {
    res.error = "the analysis ran out of time";
    return res;
  }
  auto& ids = res.labels.ids;
  ids.assign(n, 0);

  // Cores: paper further than g from every line. A gap narrower than 2g has no core, so the
  // areas on its two sides start apart.
  const float g2 = float(g * g);
  int count = 0;
  labelRuns(w, h, ids, count, [&](size_t q) { return dist[q] > g2; });
  if (budget.spent()) {
    res.error = "the analysis ran out of time";
    return res;
  }

  // Grow the cores over the rest of the paper, all at the same pace: two areas that meet in
  // a gap share it along the middle, neither crosses.
  auto grow = [&](auto passable) {
    std::vector<size_t> frontier, next;
    for (size_t p = 0; p < n; ++p) {
      if (!ids[p]) continue;
      int px = int(p % size_t(w)), py = int(p / size_t(w));
      bool edge = (px > 0 && !ids[p - 1] && passable(p - 1)) ||
                  (px + 1 < w && !ids[p + 1] && passable(p + 1)) ||
                  (py > 0 && !ids[p - size_t(w)] && passable(p - size_t(w))) ||
                  (py + 1 < h && !ids[p + size_t(w)] && passable(p + size_t(w)));
      if (edge) frontier.push_back(p);
    }
    while (!frontier.empty()) {
      next.clear();
      for (size_t p : frontier) {
        int id = ids[p];
        int px = int(p % size_t(w)), py = int(p / size_t(w));
        auto visit = [&](int x, int y) {
          if (x < 0 || y < 0 || x >= w || y >= h) return;
          size_t q = idx(x, y, w);
          if (ids[q] || !passable(q)) return;
          ids[q] = id;
          next.push_back(q);
        };
        visit(px - 1, py);
        visit(px + 1, py);
        visit(px, py - 1);
        visit(px, py + 1);
      }
      frontier.swap(next);
    }
  };
  grow([&](size_t q) { return ink.bits[q] == 0; });

  // Paper that no core reached: areas narrower than 2g everywhere (a thin band between two
  // lines). Each is an area of its own.
  labelRuns(w, h, ids, count, [&](size_t q) { return !ink.bits[q]; });
  if (budget.spent()) {
    res.error = "the analysis ran out of time";
    return res;
  }

  // Fold the specks into the ink and number the rest without holes.
  std::vector<int64_t> area(size_t(count) + 1, 0);
  for (size_t p = 0; p < n; ++p) ++area[size_t(ids[p])];
  std::vector<int32_t> renum(size_t(count) + 1, 0);
  int kept = 0;
  for (int id = 1; id <= count; ++id)
    if (area[size_t(id)] >= minArea) renum[size_t(id)] = ++kept;
  res.stats.assign(size_t(kept), RegionStats{});
  for (auto& s : res.stats) {
    s.minX = w;
    s.minY = h;
    s.maxX = -1;
    s.maxY = -1;
  }
  std::vector<float> bestDist(size_t(kept), -1.f);
  std::vector<int64_t> border(size_t(kept) + 1, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      size_t p = idx(x, y, w);
      int32_t id = renum[size_t(ids[p])];
      ids[p] = id;
      if (!id) continue;
      auto& s = res.stats[size_t(id - 1)];
      ++s.area;
      s.minX = std::min(s.minX, x);
      s.maxX = std::max(s.maxX, x);
      s.minY = std::min(s.minY, y);
      s.maxY = std::max(s.maxY, y);
      // Away from the ink and from the picture's edge.
      float edge = float(std::min({x + 1, y + 1, w - x, h - y}));
      float d = std::min(dist[p], edge * edge);
      if (d > bestDist[size_t(id - 1)]) {
        bestDist[size_t(id - 1)] = d;
        s.hitX = x;
        s.hitY = y;
      }
      if (x == 0 || y == 0 || x == w - 1 || y == h - 1) ++border[size_t(id)];
    }
  res.labels.count = kept;
  int64_t most = 0;
  for (int id = 1; id <= kept; ++id)
    if (border[size_t(id)] > most) {
      most = border[size_t(id)];
      res.outside = id;
    }
  if (budget.spent()) {
    res.error = "the analysis ran out of time";
    return res;
  }

  // The lines (and the folded specks) go to their nearest region: the regions' outlines then
  // meet under the lines, and no seam shows between a fill and its outline.
  if (opt.assignInk && kept > 0) grow([](size_t) { return true; });
  return res;
}

//-----------------------------------------------------------------------------
// [SECTION] Tracing
//-----------------------------------------------------------------------------

namespace {

constexpr int kWordBits = int(sizeof(potrace_word) * 8);

struct PotraceBitmap {
  potrace_bitmap_t bm{};
  std::vector<potrace_word> words;
  PotraceBitmap(int w, int h) {
    bm.w = w;
    bm.h = h;
    bm.dy = (w + kWordBits - 1) / kWordBits;
    words.assign(size_t(bm.dy) * size_t(h), 0);
    bm.map = words.data();
  }
  void set(int x, int y) {
    words[size_t(y) * size_t(bm.dy) + size_t(x / kWordBits)] |=
        potrace_word(1) << (kWordBits - 1 - (x % kWordBits));
  }
};

Outline traceBitmap(PotraceBitmap& b, float offX, float offY) {
  Outline out;
  std::unique_ptr<potrace_param_t, void (*)(potrace_param_t*)> param(potrace_param_default(),
                                                                     potrace_param_free);
  if (!param) return out;
  param->turdsize = 0;  // the specks were judged already
  param->alphamax = 1.0;
  param->opticurve = 1;
  param->opttolerance = 0.2;
  potrace_state_t* st = potrace_trace(param.get(), &b.bm);
  if (!st || st->status != POTRACE_STATUS_OK) {
    if (st) potrace_state_free(st);
    return out;
  }
  auto emit = [&](const potrace_path_t* p, bool group) {
    const potrace_curve_t& c = p->curve;
    if (c.n <= 0) return;
    auto pt = [&](const potrace_dpoint_t& d) {
      return std::pair<float, float>{float(d.x) + offX, float(d.y) + offY};
    };
    auto start = pt(c.c[c.n - 1][2]);
    PathOp move{PathOp::Kind::Move};
    move.group = group ? 1 : 0;
    move.x1 = start.first;
    move.y1 = start.second;
    out.push_back(move);
    for (int i = 0; i < c.n; ++i) {
      if (c.tag[i] == POTRACE_CURVETO) {
        auto a = pt(c.c[i][0]), bb = pt(c.c[i][1]), e = pt(c.c[i][2]);
        out.push_back(
            {PathOp::Kind::Cubic, 0, a.first, a.second, bb.first, bb.second, e.first, e.second});
      } else {
        auto corner = pt(c.c[i][1]), e = pt(c.c[i][2]);
        out.push_back({PathOp::Kind::Line, 0, corner.first, corner.second});
        out.push_back({PathOp::Kind::Line, 0, e.first, e.second});
      }
    }
    out.push_back({PathOp::Kind::Close});
  };
  // The tree of outlines: each shape with its holes, then the shapes inside those holes.
  // Walked with a list, not recursion: a page may nest deeply.
  std::vector<const potrace_path_t*> shapes;
  for (const potrace_path_t* p = st->plist; p; p = p->sibling) shapes.push_back(p);
  for (size_t i = 0; i < shapes.size(); ++i) {
    emit(shapes[i], true);
    for (const potrace_path_t* hole = shapes[i]->childlist; hole; hole = hole->sibling) {
      emit(hole, false);
      for (const potrace_path_t* inner = hole->childlist; inner; inner = inner->sibling)
        shapes.push_back(inner);
    }
  }
  potrace_state_free(st);
  return out;
}

template <typename Inside>
Outline traceBox(int minX, int minY, int maxX, int maxY, Inside inside) {
  if (maxX < minX || maxY < minY) return {};
  // One pixel of margin: potrace treats the bitmap's edge as outside.
  int bw = maxX - minX + 3, bh = maxY - minY + 3;
  PotraceBitmap b(bw, bh);
  for (int y = minY; y <= maxY; ++y)
    for (int x = minX; x <= maxX; ++x)
      if (inside(x, y)) b.set(x - minX + 1, y - minY + 1);
  return traceBitmap(b, float(minX - 1), float(minY - 1));
}

}  // namespace

Outline traceMask(const Mask& mask, int minX, int minY, int maxX, int maxY) {
  minX = std::max(0, minX);
  minY = std::max(0, minY);
  maxX = std::min(mask.width - 1, maxX);
  maxY = std::min(mask.height - 1, maxY);
  return traceBox(minX, minY, maxX, maxY, [&](int x, int y) { return mask.at(x, y); });
}

Outline traceRegion(const Labels& labels, int32_t id, const RegionStats& box) {
  // The ink was shared out after the statistics: the region reaches up to the middle of its
  // lines, a few pixels beyond its paper box.
  int pad = 0;
  int minX = box.minX, minY = box.minY, maxX = box.maxX, maxY = box.maxY;
  auto holds = [&](int x, int y) { return labels.at(x, y) == id; };
  // Widen the box while the region touches its edge.
  bool grew = true;
  while (grew && pad < 64) {
    grew = false;
    if (minX > 0) {
      for (int y = minY; y <= maxY && !grew; ++y) grew = holds(minX - 1, y);
      if (grew) {
        --minX;
        ++pad;
        continue;
      }
    }
    if (maxX < labels.width - 1) {
      for (int y = minY; y <= maxY && !grew; ++y) grew = holds(maxX + 1, y);
      if (grew) {
        ++maxX;
        ++pad;
        continue;
      }
    }
    if (minY > 0) {
      for (int x = minX; x <= maxX && !grew; ++x) grew = holds(x, minY - 1);
      if (grew) {
        --minY;
        ++pad;
        continue;
      }
    }
    if (maxY < labels.height - 1) {
      for (int x = minX; x <= maxX && !grew; ++x) grew = holds(x, maxY + 1);
      if (grew) {
        ++maxY;
        ++pad;
        continue;
      }
    }
  }
  return traceBox(minX, minY, maxX, maxY, holds);
}

//-----------------------------------------------------------------------------
// [SECTION] The whole analysis
//-----------------------------------------------------------------------------

Analysis analyse(const GrayImage& img, const AnalysisOptions& opt, const Budget& budget) {
  Analysis a;
  a.width = img.width;
  a.height = img.height;
  if (size_t(img.width) * size_t(img.height) > budget.maxPixels) {
    a.error = "the picture is larger than the analysis takes";
    return a;
  }
  Mask ink = findInk(img, opt.ink);
  if (budget.spent()) {
    a.error = "the analysis ran out of time";
    return a;
  }
  RegionResult r = findRegions(ink, opt.regions, budget);
  if (!r.error.empty()) {
    a.error = r.error;
    return a;
  }
  a.stats = r.stats;
  a.outside = r.outside;
  a.regions.reserve(r.stats.size());
  for (size_t i = 0; i < r.stats.size(); ++i) {
    a.regions.push_back(traceRegion(r.labels, int32_t(i + 1), r.stats[i]));
    if ((i & 15) == 15 && budget.spent()) {
      a.error = "the analysis ran out of time";
      return a;
    }
  }
  if (opt.traceInk) a.ink = traceMask(ink, 0, 0, ink.width - 1, ink.height - 1);
  if (budget.spent()) a.error = "the analysis ran out of time";
  return a;
}

GrayImage grayFromArgb(const uint8_t* argb, int stride, int width, int height) {
  GrayImage g;
  g.width = width;
  g.height = height;
  g.pixels.resize(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(argb + size_t(y) * size_t(stride));
    for (int x = 0; x < width; ++x) {
      uint32_t p = row[x];
      uint32_t a = p >> 24;
      // Premultiplied over white: each channel plus the white that shows through.
      uint32_t r = ((p >> 16) & 0xFF) + 255 - a, gg = ((p >> 8) & 0xFF) + 255 - a,
               b = (p & 0xFF) + 255 - a;
      g.pixels[idx(x, y, width)] = uint8_t((r * 77 + gg * 150 + b * 29) >> 8);
    }
  }
  return g;
}

GrayImage downscale(const GrayImage& img, int maxSide) {
  int longSide = std::max(img.width, img.height);
  if (maxSide <= 0 || longSide <= maxSide) return img;
  int k = (longSide + maxSide - 1) / maxSide;
  GrayImage out;
  out.width = (img.width + k - 1) / k;
  out.height = (img.height + k - 1) / k;
  out.pixels.resize(size_t(out.width) * size_t(out.height));
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      int sum = 0, count = 0, lo = 255;
      for (int dy = 0; dy < k; ++dy)
        for (int dx = 0; dx < k; ++dx) {
          int sx = x * k + dx, sy = y * k + dy;
          if (sx >= img.width || sy >= img.height) continue;
          int v = img.at(sx, sy);
          sum += v;
          ++count;
          lo = std::min(lo, v);
        }
      // Between the mean and the darkest: a thin line stays a line at the smaller size.
      out.pixels[idx(x, y, out.width)] = uint8_t((sum / std::max(1, count) + lo) / 2);
    }
  return out;
}

}  // namespace pf::image
