// The family's own pages: the folders they come from, each page's analysis (once, off the
// game thread, cached under the data folder by the file's content and the analysis version)
// and what the strip and the picture holder need of them.
//
// Pages come from $XDG_DATA_HOME/colouring/pages/ (made when missing), every folder of
// COLOURING_PAGES (colon-separated) and --pages DIR; files .svg, .svgz, .png, .jpg, .jpeg.
// The folders are read again each time the strip is entered (refresh()).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/bitmap.h"
#include "platform/display/clip.h"
#include "platform/image/line_art.h"

namespace pages {

enum class PageState { Analysing, Ready, Refused };

struct Page {
  std::string name;  // the file's name, as the family saved it
  std::filesystem::path path;
  std::string key;  // the content's hash, once read
  PageState state = PageState::Analysing;
  std::string reason;  // why it was refused: "not-a-picture", "too-large", "broken",
                       // "nothing-to-fill", "budget"
  std::shared_ptr<const pf::image::Analysis> analysis;
  pf::BitmapDataPtr thumb;  // THUMB square, once ready
  uintmax_t size = 0;
  std::filesystem::file_time_type mtime{};
  int regions() const { return analysis ? int(analysis->regions.size()) : 0; }
};
using PagePtr = std::shared_ptr<Page>;

class PageLibrary {
 public:
  static constexpr int ANALYSIS_VERSION = 1;
  static constexpr uintmax_t MAX_FILE_BYTES = uintmax_t(64) << 20;
  static constexpr int MAX_RASTER_SIDE = 16000;
  static constexpr int THUMB = 400;
  // Pages are analysed at most this large (an A4 page at 150 dpi is 1240 x 1754).
  static constexpr int WORKING_SIDE = 1800;

  static PageLibrary& instance();
  ~PageLibrary();

  // Where pages are looked for, the family's own folder first.
  std::vector<std::filesystem::path> folders() const;
  // The family's own folder (made when missing): where added pages are copied.
  std::filesystem::path ownFolder() const;

  // Reads the folders again: new files are analysed (or taken from the cache), files that are
  // gone leave, changed files are analysed again. The order is by file name.
  void refresh();
  const std::vector<PagePtr>& pages() const { return pages_; }
  // The page of a content key, or of "path:" and its file while its key is not known yet.
  PagePtr find(const std::string& key) const;

  // Copies a picture into the family's folder (a name of its own when one is taken) and
  // reads the folders again. False (logged) when it cannot.
  bool addFile(const std::filesystem::path& source);

  // Whether the page's file lies in the family's own folder: the game's copy, which it may
  // delete. Pages of the other folders belong to whoever put them there.
  bool isOwn(const Page& page) const;
  // Deletes an own page's file (and its cached analysis, unless another page has the same
  // content) and reads the folders again. False (logged) for a page of another folder or a
  // file that cannot be deleted; the page stays then.
  bool remove(const PagePtr& page);

  // Whether any analysis is still running.
  bool busy() const { return inFlight_ > 0; }
  // Waits in real time, delivering finished analyses, until none runs. False on timeout.
  bool settle(double maxMs);

  // Called on the loop when a page's state changes.
  std::function<void()> changed;

  // Forgets every page (tests; a new run).
  void clear();

  // The page as a picture container like the ten: regions (clips) in child order, the lines,
  // then `baseMC`; drawn about its centre, fitted into the 655 square, aspect kept.
  static std::shared_ptr<pf::MovieClip> buildPicture(const pf::image::Analysis& a);

  struct Worker;

 private:
  PageLibrary();
  void analyse(const PagePtr& page);
  void finished(const PagePtr& page, std::shared_ptr<const pf::image::Analysis> a,
                std::string reason, uint64_t generation);
  std::vector<PagePtr> pages_;
  std::unique_ptr<Worker> worker_;
  int inFlight_ = 0;
  uint64_t generation_ = 0;
};

// The cache file of one analysis.
std::string serialise(const pf::image::Analysis& a);
std::shared_ptr<pf::image::Analysis> deserialise(const std::string& bytes);

// Raster pixels of an SVG page (plain or gzip-compressed text) at most `maxSide` on its longer
// side, drawn through the game's own art loader; fitted per its viewBox, width and height.
// Empty on failure. Runs on the loop.
pf::image::GrayImage rasteriseSvg(const std::string& text, const std::string& path, int maxSide);

}  // namespace pages
