/*
 * Turns picture files from the page folders into colouring pages with fillable regions, ink lines
 * and a thumbnail. refresh() lists the files, keeps the entries that have not changed and sends
 * the others through analyse() to a single worker thread. The worker reads the file, tries the
 * cache under a key made from its content, and otherwise decodes and analyses it. Results come
 * back through the runtime's post box, and finished() fills in the page on the loop. An SVG makes
 * a second trip, since it is drawn on the loop in between. The worker's jobs touch neither the
 * page list nor the counters.
 */
#include "pages/PageLibrary.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/art/symbol_library.h"
#include "platform/backend/launch.h"
#include "platform/display/graphics.h"
#include "platform/log.h"
#include "platform/media/image_decode.h"
#include "platform/runtime.h"
#include "platform/storage/files.h"

// [SECTION] The worker
// [SECTION] Reading and analysing one page (worker thread)
// [SECTION] Cache files
// [SECTION] SVG pages
// [SECTION] Folders and the list
// [SECTION] The picture of a page

namespace pages {

namespace fs = std::filesystem;
using pf::image::Analysis;

namespace {

// buildPicture() fits a page into a square of this side centred on the origin, so coordinates run
// from -327.5 to 327.5.
constexpr double kPictureSide = 655;
// An analysis that has not finished in this time, or needs more memory than this, is refused.
constexpr auto kTimeBudget = std::chrono::seconds(20);
constexpr size_t kMemoryBudget = size_t(1536) << 20;
// Set when the worker is told to end: an analysis under way gives up at its next check.
std::atomic<bool> gStopping{false};

std::string lower(std::string s) {
  // The cast keeps bytes above 127, as in UTF-8 names, from reaching std::tolower as negative
  // values, for which it is undefined.
  for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool isPageFile(const fs::path& p) {
  std::string e = lower(p.extension().string());
  return e == ".svg" || e == ".svgz" || e == ".png" || e == ".jpg" || e == ".jpeg";
}

bool isSvgName(const fs::path& p) {
  std::string e = lower(p.extension().string());
  return e == ".svg" || e == ".svgz";
}

// FNV-1a over the bytes, twice with different seeds: 128 bits, enough to tell pages apart.
std::string contentKey(const std::string& bytes) {
  // The key depends on the bytes alone, so the same picture under two names shares one cache file.
  // The result is 32 hex digits, with the length mixed into the second half.
  uint64_t a = 1469598103934665603ull, b = 0x84222325cbf29ce4ull;
  for (unsigned char c : bytes) {
    a = (a ^ c) * 1099511628211ull;
    b = (b ^ uint64_t(c ^ 0x5a)) * 0x100000001b3ull;
  }
  char buf[40];
  std::snprintf(buf, sizeof buf, "%016llx%016llx", static_cast<unsigned long long>(a),
                static_cast<unsigned long long>(b ^ bytes.size()));
  return buf;
}

// The folder is found on the loop and handed to the worker: the storage places are the
// loop's to change (tests point them elsewhere between runs).
fs::path cacheFolder() { return pf::placeDir(pf::Place::App) / "cache" / "pages"; }

// The version is part of the name, so raising ANALYSIS_VERSION makes the files of earlier versions
// go unmatched.
fs::path cacheFile(const fs::path& folder, const std::string& key) {
  return folder / (key + "-v" + std::to_string(PageLibrary::ANALYSIS_VERSION) + ".bin");
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] The worker
//-----------------------------------------------------------------------------

// One thread that reads, decodes and analyses pages one after the other; what it finds goes
// to the loop through the runtime's post box.
struct PageLibrary::Worker {
  std::mutex mutex;
  std::condition_variable cv;
  std::deque<std::function<void()>> jobs;
  bool stopping = false;
  std::thread thread;

  Worker() {
    thread = std::thread([this] {
      for (;;) {
        std::function<void()> job;
        {
          std::unique_lock<std::mutex> lock(mutex);
          cv.wait(lock, [this] { return stopping || !jobs.empty(); });
          // Tested before the queue, so jobs still waiting at shutdown are dropped and not run.
          if (stopping) return;
          job = std::move(jobs.front());
          jobs.pop_front();
        }
        // Runs with the mutex released; otherwise push() would hold up the loop for as long as an
        // analysis takes.
        job();
      }
    });
  }
  ~Worker() {
    // Set before the join, so that an analysis under way gives up early instead of keeping the
    // join waiting for its whole time budget.
    gStopping = true;
    {
      // Changing the flag under the mutex closes the gap between the worker's test of it and its
      // going to sleep, in which the notification would be lost.
      std::lock_guard<std::mutex> lock(mutex);
      stopping = true;
    }
    cv.notify_all();
    thread.join();
  }
  void push(std::function<void()> job) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      jobs.push_back(std::move(job));
    }
    cv.notify_one();
  }
};

//-----------------------------------------------------------------------------
// [SECTION] Reading and analysing one page (worker thread)
//-----------------------------------------------------------------------------

namespace {

// Comes in three forms: analysis set for a finished page, reason set for a refused one, or svgText
// set for one that still has to be drawn. The key stays empty when the file could not be read.
struct Outcome {
  std::string key;
  std::shared_ptr<const Analysis> analysis;
  std::string reason;   // refused when set
  std::string why;      // the log line's detail
  std::string svgText;  // an SVG page that still needs its raster (drawn on the loop)
};

pf::image::Budget budget() {
  pf::image::Budget b;
  // The clock starts at this call. analyseGray() calls it as the analysis begins, so time spent in
  // the queue, reading or decoding does not count.
  b.deadline = std::chrono::steady_clock::now() + kTimeBudget;
  b.maxPixels = size_t(PageLibrary::MAX_RASTER_SIDE) * PageLibrary::MAX_RASTER_SIDE;
  b.maxBytes = kMemoryBudget;
  b.stop = &gStopping;
  return b;
}

// The analysis of a grey raster, judged: a page with nothing closed to fill is refused.
void analyseGray(const pf::image::GrayImage& gray, const fs::path& cache, Outcome& out) {
  auto a = std::make_shared<Analysis>(pf::image::analyse(gray, {}, budget()));
  if (!a->error.empty()) {
    out.reason = "budget";
    out.why = a->error;
    return;
  }
  // outside is a region number counted from 1, with 0 for none. Five regions of which one is the
  // outside leave 4 to fill; a sheet with nothing but its outside leaves 0 and is refused.
  size_t inner = a->regions.size() - (a->outside ? 1 : 0);
  if (inner == 0) {
    out.reason = "nothing-to-fill";
    out.why = "no closed area to fill";
    return;
  }
  out.analysis = a;
  std::string bytes = serialise(*a);
  // The result is not checked: without a cache file the page is still ready and is merely analysed
  // again another time. Refused pages return above and leave no cache file.
  pf::writeFileAtomic(cacheFile(cache, out.key), bytes, "[Pages] ");
}

Outcome readAndAnalyse(const fs::path& path, const fs::path& cache) {
  Outcome out;
  std::error_code ec;
  // The size is checked first, so an oversized file is turned away without being read. The read
  // below has the limit too, because the file may grow in between.
  uintmax_t size = fs::file_size(path, ec);
  if (ec) {
    out.reason = "broken";
    out.why = "cannot be read";
    return out;
  }
  if (size > PageLibrary::MAX_FILE_BYTES) {
    out.reason = "too-large";
    out.why = "larger than 64 MB";
    return out;
  }
  pf::ReadResult file = pf::readFile(path, size_t(PageLibrary::MAX_FILE_BYTES));
  if (file.status != pf::ReadStatus::Ok) {
    out.reason = "broken";
    out.why = "cannot be read";
    return out;
  }
  // Set before the remaining checks, so a page refused further down still carries its key and can
  // be looked up by content.
  out.key = contentKey(file.bytes);
  // A hit skips decoding, and for an SVG the drawing too. A damaged cache file makes deserialise()
  // return null, and the work goes on as if there were none; a successful analysis then replaces
  // it.
  if (auto cached = pf::readFile(cacheFile(cache, out.key), size_t(256) << 20);
      cached.status == pf::ReadStatus::Ok) {
    if (auto a = deserialise(cached.bytes)) {
      out.analysis = a;
      return out;
    }
  }
  if (isSvgName(path)) {
    std::string text = file.bytes;
    // Decided by content and not by extension, so a packed .svg and an unpacked .svgz both work.
    if (pf::isGzip(text)) {
      bool ok = false;
      text = pf::gunzip(file.bytes, size_t(PageLibrary::MAX_FILE_BYTES), &ok);
      if (!ok) {
        out.reason = "broken";
        out.why = "not a readable gzip stream, or over 64 MB unpacked";
        return out;
      }
    }
    if (text.find("<svg") == std::string::npos) {
      out.reason = "not-a-picture";
      out.why = "holds no SVG";
      return out;
    }
    // Neither analysis nor reason is set here. The text holds at least "<svg" and so is not empty,
    // which tells the job posted by analyse() that a drawing step follows.
    out.svgText = std::move(text);
    return out;
  }
  pf::ImageLimits limits;
  limits.maxWidth = PageLibrary::MAX_RASTER_SIDE;
  limits.maxHeight = PageLibrary::MAX_RASTER_SIDE;
  limits.maxBytes = size_t(PageLibrary::MAX_FILE_BYTES);
  std::string error;
  auto bmp = pf::decodeImage(file.bytes, limits, &error);
  if (!bmp) {
    // The reason is picked by words in the decoder's message, so rewording those messages changes
    // it. "neither" is looked at first, then "limit" and "large"; anything else counts as broken.
    bool notPicture = error.find("neither") != std::string::npos;
    bool large =
        error.find("limit") != std::string::npos || error.find("large") != std::string::npos;
    out.reason = notPicture ? "not-a-picture" : large ? "too-large" : "broken";
    out.why = error;
    return out;
  }
  pf::image::GrayImage gray =
      pf::image::grayFromArgb(bmp->data(), bmp->stride(), bmp->width(), bmp->height());
  // Lets go of the colour raster before the analysis, which needs memory of its own.
  bmp.reset();
  analyseGray(pf::image::downscale(gray, PageLibrary::WORKING_SIDE), cache, out);
  return out;
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Cache files
//-----------------------------------------------------------------------------

namespace {

constexpr char kMagic[4] = {'C', 'P', 'G', 'A'};

// Copies values in the machine's own byte order and without type marks. Reader must therefore
// fetch the same types in the same sequence.
struct Writer {
  std::string out;
  template <typename T>
  void put(T v) {
    char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    out.append(b, sizeof(T));
  }
  void outline(const pf::image::Outline& o) {
    put(uint32_t(o.size()));
    for (const auto& op : o) {
      put(uint8_t(op.kind));
      // Written at the field's own width. Reader fetches one byte for it, and its count of 26
      // bytes for each op relies on that.
      put(op.group);
      for (float f : {op.x1, op.y1, op.x2, op.y2, op.x3, op.y3}) put(f);
    }
  }
};

// A failed get() returns zero and clears ok, which no later get() sets again, so callers may fetch
// several values and check once. The text is held by reference and must outlive the reader.
struct Reader {
  const std::string& in;
  size_t at = 0;
  bool ok = true;
  template <typename T>
  T get() {
    T v{};
    if (at + sizeof(T) > in.size()) {
      ok = false;
      return v;
    }
    std::memcpy(&v, in.data() + at, sizeof(T));
    at += sizeof(T);
    return v;
  }
  bool outline(pf::image::Outline& o) {
    // The count is tested before the resize, so a damaged one cannot demand a huge allocation. An
    // op is 1 + 1 + 6 * 4 = 26 bytes, so 100 bytes left allow at most 3. The product is taken in
    // 64 bits and cannot wrap.
    uint32_t n = get<uint32_t>();
    // Each op takes 26 bytes: a count beyond what is left is a damaged file.
    if (!ok || uint64_t(n) * 26 > in.size() - at) return ok = false;
    o.resize(n);
    for (auto& op : o) {
      uint8_t kind = get<uint8_t>();
      // Close is taken as the highest kind; one declared after it would be rejected here.
      if (kind > uint8_t(pf::image::PathOp::Kind::Close)) return ok = false;
      op.kind = pf::image::PathOp::Kind(kind);
      op.group = get<uint8_t>();
      for (float* f : {&op.x1, &op.y1, &op.x2, &op.y2, &op.x3, &op.y3}) {
        *f = get<float>();
        // Infinities and NaN are refused, since these numbers go on as path coordinates.
        if (!std::isfinite(*f)) return ok = false;
      }
    }
    return ok;
  }
};

}  // namespace

// Writes a header, then the figures and outline of each region, then the ink. stats must be as
// long as regions, because both are read by one index. deserialise() mirrors this order, so a
// change of layout needs a new ANALYSIS_VERSION, or older files would be misread.
std::string serialise(const Analysis& a) {
  Writer w;
  w.out.append(kMagic, 4);
  w.put(uint32_t(PageLibrary::ANALYSIS_VERSION));
  w.put(int32_t(a.width));
  w.put(int32_t(a.height));
  w.put(int32_t(a.outside));
  w.put(uint32_t(a.regions.size()));
  for (size_t i = 0; i < a.regions.size(); ++i) {
    const auto& s = a.stats[i];
    w.put(int64_t(s.area));
    for (int v : {s.minX, s.minY, s.maxX, s.maxY, s.hitX, s.hitY}) w.put(int32_t(v));
    w.outline(a.regions[i]);
  }
  w.outline(a.ink);
  return w.out;
}

// Returns null for anything that does not fit exactly, which the caller treats as no cache file.
std::shared_ptr<Analysis> deserialise(const std::string& bytes) {
  if (bytes.size() < 4 || std::memcmp(bytes.data(), kMagic, 4) != 0) return nullptr;
  Reader r{bytes, 4};
  if (r.get<uint32_t>() != uint32_t(PageLibrary::ANALYSIS_VERSION)) return nullptr;
  auto a = std::make_shared<Analysis>();
  a->width = r.get<int32_t>();
  a->height = r.get<int32_t>();
  a->outside = r.get<int32_t>();
  uint32_t n = r.get<uint32_t>();
  // A region takes at least 36 bytes: 8 for the area, 6 * 4 for the bounds and hit point, and 4
  // for the op count of its outline. A count the file cannot hold is refused before the vectors
  // are sized.
  if (!r.ok || a->width <= 0 || a->height <= 0 || uint64_t(n) * 36 > bytes.size()) return nullptr;
  // 0 means no outside region, and n is the last one. buildPicture() uses outside - 1 as an index
  // without testing it again.
  if (a->outside < 0 || a->outside > int(n)) return nullptr;
  a->regions.resize(n);
  a->stats.resize(n);
  for (uint32_t i = 0; i < n; ++i) {
    auto& s = a->stats[i];
    s.area = r.get<int64_t>();
    for (int* v : {&s.minX, &s.minY, &s.maxX, &s.maxY, &s.hitX, &s.hitY}) *v = r.get<int32_t>();
    // Also catches a file that ended within the figures above: ok is already false then, and
    // outline() returns false.
    if (!r.outline(a->regions[i])) return nullptr;
  }
  // Bytes left over after the ink mean that the file is not what serialise() wrote.
  if (!r.outline(a->ink) || r.at != bytes.size()) return nullptr;
  return a;
}

//-----------------------------------------------------------------------------
// [SECTION] SVG pages
//-----------------------------------------------------------------------------

pf::image::GrayImage rasteriseSvg(const std::string& text, const std::string& path, int maxSide) {
  // A library of its own: the page's ids and symbols never meet the game's art.
  pf::SymbolLibrary lib;
  // Failures return an empty image, which analyse() recognises by its width of 0.
  if (!lib.loadText(text, path)) return {};
  auto doc = lib.createDocument(path);
  auto size = lib.documentSize(path);
  // Written as !(x > 0) because that also holds for NaN, where x <= 0 would not.
  if (!doc || !size || !(size->width > 0) || !(size->height > 0) || !std::isfinite(size->width) ||
      !std::isfinite(size->height))
    return {};
  // The longer side is brought to maxSide, enlarging small drawings too. With maxSide 1000, a 200
  // by 100 drawing gets k = 5 and a raster of 1000 by 500. A very thin drawing still keeps at
  // least one pixel across.
  double k = double(maxSide) / std::max(size->width, size->height);
  int w = std::max(1, int(std::ceil(size->width * k))),
      h = std::max(1, int(std::ceil(size->height * k)));
  // Starts as opaque white, so whatever the SVG leaves unpainted counts as paper.
  pf::BitmapData bmp(w, h, false, 0xFFFFFFFF);
  bmp.draw(*doc, pf::Matrix{k, 0, 0, k, 0, 0}, nullptr, nullptr, true);
  return pf::image::grayFromArgb(bmp.data(), bmp.stride(), w, h);
}

//-----------------------------------------------------------------------------
// [SECTION] Folders and the list
//-----------------------------------------------------------------------------

PageLibrary& PageLibrary::instance() {
  static PageLibrary lib;
  return lib;
}

PageLibrary::PageLibrary() = default;
// Defined in this file because destroying worker_ needs the complete Worker type.
PageLibrary::~PageLibrary() = default;

fs::path PageLibrary::ownFolder() const {
  fs::path dir = pf::placeDir(pf::Place::App) / "pages";
  std::error_code ec;
  // An error is not reported here; a folder that could not be made shows up later as an empty
  // listing or a failed write.
  fs::create_directories(dir, ec);
  return dir;
}

std::vector<fs::path> PageLibrary::folders() const {
  std::vector<fs::path> out{ownFolder()};
  auto add = [&](const fs::path& p) {
    if (p.empty()) return;
    // Compares the paths as written, not the places they lead to. The own folder is put in first
    // and so keeps the first place.
    if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
  };
  if (const char* env = std::getenv("COLOURING_PAGES")) {
    std::string s = env;
    size_t start = 0;
    // The test is <= so that the piece after the last colon is taken as well. "/a::/b" gives "/a",
    // an empty piece that add() drops, and "/b"; start then passes the end and the loop stops.
    while (start <= s.size()) {
      size_t colon = s.find(':', start);
      if (colon == std::string::npos) colon = s.size();
      add(s.substr(start, colon - start));
      start = colon + 1;
    }
  }
  for (const auto& p : pf::launchOptions().pages) add(p);
  return out;
}

// Builds the new list beside the old one and swaps it in at the end. Pages whose files are gone or
// changed fall out of the list.
void PageLibrary::refresh() {
  struct Found {
    fs::path path;
    uintmax_t size;
    fs::file_time_type mtime;
  };
  std::vector<Found> found;
  for (const auto& dir : folders()) {
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    // A folder that cannot be opened is skipped, and an error partway ends that folder but keeps
    // what was found. increment(ec) reports the error where ++ would throw.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
      std::error_code e2;
      if (!it->is_regular_file(e2) || !isPageFile(it->path())) continue;
      found.push_back({it->path(), it->file_size(e2), it->last_write_time(e2)});
    }
  }
  // The stable sort keeps files of equal name in folder order, those of the own folder first.
  std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    return lower(a.path.filename().string()) < lower(b.path.filename().string());
  });
  std::vector<PagePtr> next;
  for (const auto& f : found) {
    // An unchanged file keeps its very Page object, and with it the state, analysis and thumbnail.
    // A job still running for it also finds its page again, since it holds only a weak pointer.
    auto same = std::find_if(pages_.begin(), pages_.end(), [&](const PagePtr& p) {
      return p->path == f.path && p->size == f.size && p->mtime == f.mtime;
    });
    if (same != pages_.end()) {
      next.push_back(*same);
      continue;
    }
    auto page = std::make_shared<Page>();
    page->name = f.path.filename().string();
    page->path = f.path;
    page->size = f.size;
    page->mtime = f.mtime;
    next.push_back(page);
    analyse(page);
  }
  pages_ = std::move(next);
}

// Takes a content key or "path:" followed by the full path, as in "path:/x/cat.png". A page has no
// key until its first result arrives, so an empty key is kept from matching such pages.
PagePtr PageLibrary::find(const std::string& key) const {
  const std::string byPath = "path:";
  for (const auto& p : pages_) {
    if (!key.empty() && p->key == key) return p;
    if (key.rfind(byPath, 0) == 0 && p->path.string() == key.substr(byPath.size())) return p;
  }
  return nullptr;
}

void PageLibrary::analyse(const PagePtr& page) {
  if (!worker_) worker_ = std::make_unique<Worker>();
  // With no runtime there is no loop to post to; the page stays as it was made and is not counted
  // as in flight.
  if (!pf::Runtime::exists()) return;
  // The posted jobs take this off once for each page, in finished() or where a result is dropped.
  // settle() waits for the count to reach 0.
  ++inFlight_;
  std::shared_ptr<pf::Runtime::PostBox> box = pf::Runtime::instance().postBox();
  // A result is dropped if clear() has raised the generation since, or if the page no longer
  // exists. The job carries copies of what it needs, so the worker does not read the Page.
  uint64_t gen = generation_;
  fs::path path = page->path;
  fs::path cache = cacheFolder();
  std::weak_ptr<Page> weak = page;
  worker_->push([this, box, gen, path, cache, weak] {
    // Collects what is logged during the job; the lines are written out later, on the loop.
    pf::LogCapture capture;
    auto outcome = std::make_shared<Outcome>(readAndAnalyse(path, cache));
    auto lines = capture.take();
    bool posted = box->post([this, gen, weak, outcome, lines, cache] {
      for (const auto& l : lines) pf::devLog(l);
      auto live = weak.lock();
      if (!live || gen != generation_) {
        --inFlight_;
        return;
      }
      live->key = outcome->key;
      if (outcome->svgText.empty()) {
        finished(live, outcome->analysis,
                 outcome->reason.empty() ? "" : outcome->reason + ": " + outcome->why, gen);
        return;
      }
      // The SVG is drawn here, by the game's own loader (its display objects belong to the
      // loop); the analysis of the raster goes back to the worker.
      pf::image::GrayImage gray = rasteriseSvg(outcome->svgText, live->path.string(), WORKING_SIDE);
      if (gray.width == 0) {
        finished(live, nullptr, "broken: the SVG draws nothing", gen);
        return;
      }
      // Shared because std::function copies what it holds when it is copied itself; this way the
      // copies refer to one raster.
      auto shared = std::make_shared<pf::image::GrayImage>(std::move(gray));
      std::shared_ptr<pf::Runtime::PostBox> box2 = pf::Runtime::instance().postBox();
      std::string key = outcome->key;
      // The second trip runs under the count taken at the start, so settle() does not see the page
      // as done in between.
      worker_->push([this, box2, gen, weak, shared, key, cache] {
        pf::LogCapture capture2;
        auto o2 = std::make_shared<Outcome>();
        o2->key = key;
        // Stores the result under the key of the SVG's bytes, so the next reading of the same file
        // finds it in the cache and needs no drawing.
        analyseGray(*shared, cache, *o2);
        auto lines2 = capture2.take();
        bool ok = box2->post([this, gen, weak, o2, lines2] {
          for (const auto& l : lines2) pf::devLog(l);
          auto p = weak.lock();
          if (!p || gen != generation_) {
            --inFlight_;
            return;
          }
          finished(p, o2->analysis, o2->reason.empty() ? "" : o2->reason + ": " + o2->why, gen);
        });
        (void)ok;
      });
    });
    (void)posted;
  });
}

// Runs on the loop as the last step for a page, with a null analysis meaning refused. The count
// goes down first and changed() comes last, so its handler sees the finished page and the new
// count.
void PageLibrary::finished(const PagePtr& page, std::shared_ptr<const Analysis> a,
                           std::string reason, uint64_t) {
  --inFlight_;
  if (a) {
    page->state = PageState::Ready;
    page->analysis = std::move(a);
    page->reason.clear();
    // The tile's picture: the page itself, drawn small.
    auto picture = buildPicture(*page->analysis);
    auto thumb = std::make_shared<pf::BitmapData>(THUMB, THUMB, true, 0);
    // Scales the square to the tile and moves its centre from the origin to the tile's middle.
    // Were THUMB 131, k would be 0.2, and the left edge would go from -327.5 to -65.5 + 65.5 = 0.
    double k = THUMB / kPictureSide;
    thumb->draw(*picture, pf::Matrix{k, 0, 0, k, THUMB / 2.0, THUMB / 2.0}, nullptr, nullptr, true);
    page->thumb = thumb;
    pf::devLog("[Pages] " + page->name + ": ready, " + std::to_string(page->regions()) +
               " regions");
  } else {
    page->state = PageState::Refused;
    // "too-large: larger than 64 MB" leaves "too-large" on the page and logs the rest; colon + 2
    // skips the colon and the space. Text without a colon serves as both.
    auto colon = reason.find(':');
    page->reason = reason.substr(0, colon);
    pf::devLog("[Pages] " + page->name + ": refused (" +
               (colon == std::string::npos ? reason : reason.substr(colon + 2)) + ")");
  }
  if (changed) changed();
}

bool PageLibrary::settle(double maxMs) {
  auto until = std::chrono::steady_clock::now() +
               std::chrono::microseconds(int64_t(std::max(0.0, maxMs) * 1000));
  while (inFlight_ > 0) {
    // Results arrive only when posted jobs are run, so waiting without this call would not end
    // before the time limit. It must be called on the loop's thread, as the posted jobs change
    // pages.
    if (pf::Runtime::exists()) pf::Runtime::instance().runPosted();
    if (inFlight_ == 0) break;
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

void PageLibrary::clear() {
  // Raising the generation drops pending results even for pages that something else still holds.
  ++generation_;
  pages_.clear();
  changed = nullptr;
  // Analyses of the earlier run still count until the loop drops them.
}

bool PageLibrary::addFile(const fs::path& source) {
  std::error_code ec;
  if (!fs::is_regular_file(source, ec) || !isPageFile(source)) {
    pf::devLog("[Pages] not added: " + source.string() +
               " is not an .svg, .svgz, .png or .jpg file");
    return false;
  }
  auto file = pf::readFile(source, size_t(MAX_FILE_BYTES));
  if (file.status != pf::ReadStatus::Ok) {
    pf::devLog(
        "[Pages] not added: " + source.string() +
        (file.status == pf::ReadStatus::TooLarge ? " is larger than 64 MB" : " cannot be read"));
    return false;
  }
  fs::path dir = ownFolder();
  fs::path target = dir / source.filename();
  // Looks for a free name: cat.png, then "cat (2).png", then "cat (3).png". It stops early at a
  // file with the same bytes, so adding a picture twice under one name makes no second copy.
  for (int n = 2; fs::exists(target, ec); ++n) {
    auto same = pf::readFile(target, size_t(MAX_FILE_BYTES));
    if (same.status == pf::ReadStatus::Ok && same.bytes == file.bytes) {
      refresh();
      return true;  // that very page is there already
    }
    target = dir / (source.stem().string() + " (" + std::to_string(n) + ")" +
                    source.extension().string());
  }
  if (!pf::writeFileAtomic(target, file.bytes, "[Pages] ")) return false;
  pf::devLog("[Pages] added " + target.filename().string());
  refresh();
  return true;
}

bool PageLibrary::isOwn(const Page& page) const {
  std::error_code ec;
  // Asks the file system whether both are the same directory, so different spellings match. An
  // error counts as not own, which makes remove() refuse.
  return fs::equivalent(page.path.parent_path(), ownFolder(), ec) && !ec;
}

bool PageLibrary::remove(const PagePtr& page) {
  if (!page) return false;
  if (!isOwn(*page)) {
    pf::devLog("[Pages] not removed: " + page->path.string() +
               " is not in the family's own folder");
    return false;
  }
  std::error_code ec;
  // A link in the folder goes, never what it points at.
  fs::remove(page->path, ec);
  if (ec) {
    pf::devLog("[Pages] not removed: " + page->path.string() + ": " + ec.message());
    return false;
  }
  pf::devLog("[Pages] removed " + page->name);
  // Comes before the cache is tidied, because find() must search a list that no longer holds the
  // removed file.
  refresh();
  // What the game kept of the page leaves with it, unless a page of the same content stays.
  if (!page->key.empty() && !find(page->key)) fs::remove(cacheFile(cacheFolder(), page->key), ec);
  return true;
}

//-----------------------------------------------------------------------------
// [SECTION] The picture of a page
//-----------------------------------------------------------------------------

namespace {

// Turns one outline into filled paths. A Move with a non-zero group starts a new shape; one with
// group 0 adds a contour to the current path, which the even-odd rule can turn into a hole.
void addOutline(pf::Graphics& g, const pf::image::Outline& o, uint32_t rgb) {
  pf::GraphicsPath path;
  pf::FillStyle fill;
  fill.rgb = rgb;
  fill.rule = pf::FillRule::EvenOdd;
  auto flush = [&] {
    // The first Move finds nothing gathered yet, and an outline without ops adds no path at all.
    if (path.commands.empty()) return;
    path.fill = fill;
    g.addPath(std::move(path));
    // A moved-from path has no certain content, so it is reset before the next shape.
    path = {};
  };
  using K = pf::image::PathOp::Kind;
  using Op = pf::PathCommand::Op;
  for (const auto& op : o) {
    switch (op.kind) {
      case K::Move:
        // Each shape with its holes is a path of its own, so drawing a small box builds only
        // the shapes that touch it.
        if (op.group) flush();
        path.commands.push_back({Op::Move, op.x1, op.y1});
        break;
      case K::Line:
        path.commands.push_back({Op::Line, op.x1, op.y1});
        break;
      case K::Cubic:
        path.commands.push_back({Op::Cubic, op.x1, op.y1, op.x2, op.y2, op.x3, op.y3});
        break;
      case K::Close:
        path.commands.push_back({Op::Close});
        break;
    }
  }
  // The last shape has no Move after it to push it out.
  flush();
}

}  // namespace

std::shared_ptr<pf::MovieClip> PageLibrary::buildPicture(const Analysis& a) {
  auto mc = std::make_shared<pf::MovieClip>();
  mc->setName("mc");
  if (a.width <= 0 || a.height <= 0) return mc;
  // Fitted into the square, centred, aspect kept; drawn about the square's centre like the
  // ten pictures, so zoom enlarges it about the middle.
  double s = std::min(kPictureSide / a.width, kPictureSide / a.height);
  // A page of 1000 by 500 gets s = min(0.655, 1.31) = 0.655 and is 327.5 high on screen. That
  // gives ox = -327.5 and oy = -327.5 + 327.5 / 2 = -163.75.
  double ox = -kPictureSide / 2 + (kPictureSide - a.width * s) / 2;
  double oy = -kPictureSide / 2 + (kPictureSide - a.height * s) / 2;
  auto place = [&](pf::DisplayObject& o) {
    o.setScale(s);
    o.setPosition(ox, oy);
  };
  // The square in the page's pixels.
  pf::Rect square{(-kPictureSide / 2 - ox) / s, (-kPictureSide / 2 - oy) / s, kPictureSide / s,
                  kPictureSide / s};
  {
    // The margins beside a page of another shape than the square are no region: the page
    // shows as the sheet it is, its outside coloured up to its own edges.
    auto paper = std::make_shared<pf::Shape>();
    paper->setName("paper");
    place(*paper);
    // A faint tint, so that the sheet's white edge shows against it.
    paper->graphics().beginFill(0xF4F0FA);
    // Given in page pixels, because the paper is scaled and moved like the regions. For the 1000
    // by 500 page the rectangle starts at y = -250 and is 1000 high, which fills the square.
    paper->graphics().drawRect(square.x, square.y, square.w, square.h);
    paper->graphics().endFill();
    mc->addChild(paper);
  }
  // The outside first, under the rest.
  std::vector<size_t> order;
  if (a.outside) order.push_back(size_t(a.outside - 1));
  for (size_t i = 0; i < a.regions.size(); ++i)
    if (int(i) + 1 != a.outside) order.push_back(i);
  int n = 0;
  for (size_t i : order) {
    auto region = std::make_shared<pf::MovieClip>();
    // Names follow the drawing order and not the index. With four regions and outside = 3 the
    // order is 2, 0, 1, 3, so r1 is the outside and r2 is region 0.
    region->setName("r" + std::to_string(++n));
    place(*region);
    auto shape = std::make_shared<pf::Shape>();
    addOutline(shape->graphics(), a.regions[i], 0xFFFFFF);
    region->addChild(shape);
    mc->addChild(region);
  }
  auto lines = std::make_shared<pf::Shape>();
  lines->setName("lines");
  place(*lines);
  addOutline(lines->graphics(), a.ink, 0x1F1A24);
  // Added after the regions, so the ink lies over their edges.
  mc->addChild(lines);
  auto base = std::make_shared<pf::MovieClip>();
  base->setName("baseMC");
  // An empty clip whose origin is the square's top left corner, while mc itself has its origin at
  // the centre.
  base->setPosition(-kPictureSide / 2, -kPictureSide / 2);
  mc->addChild(base);
  return mc;
}

}  // namespace pages
