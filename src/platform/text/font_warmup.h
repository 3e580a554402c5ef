// Finding the fonts of many languages ahead of need, a little on each frame.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/text/text_field.h"

namespace pf::text {

// The first time a field lays out text of one language in one format (family, weight, style
// and size), Pango has fontconfig match and sort the system's fonts for it, which can take
// longer than a frame. A warm-up does those lookups beforehand, for every language and format
// it is given, through the same contexts and font descriptions the fields use, and keeps what
// it found (Pango itself keeps only the few most recent), so that the first switch to a
// language only reuses it. It touches no field and draws nothing: it lays out a sample of each
// language in layouts of its own.
//
// The lookups are shared out over `steps` calls of `step()` by their weight: a language with
// its own face costs several times what one written in the designed family does (its face and
// the fallback behind it are sorted), so it counts `kOwnFaceWeight` and each call does about
// the same weight. The order goes size by size through all languages, so that the heavy ones
// spread over the calls instead of filling a few in a row. The last call may do less.
class FontWarmup {
 public:
  static constexpr int kOwnFaceWeight = 4;

  struct Lookup {
    std::string pangoLanguage;  // the context's language
    std::string face;           // the language's own face, or empty
    TextFormat format;
    bool operator==(const Lookup&) const = default;
    int weight() const { return face.empty() ? 1 : kOwnFaceWeight; }
  };

  FontWarmup(const std::vector<std::string>& languages, const std::vector<TextFormat>& formats,
             int steps);
  ~FontWarmup();
  FontWarmup(const FontWarmup&) = delete;
  FontWarmup& operator=(const FontWarmup&) = delete;

  void step();
  bool done() const { return next_ >= lookups_.size(); }
  int weightPerStep() const { return perStep_; }
  size_t doneCount() const { return next_; }
  const std::vector<Lookup>& lookups() const { return lookups_; }
  // The fonts found so far and kept: one set for each lookup done.
  size_t keptCount() const { return kept_.size(); }

 private:
  void perform(const Lookup& l);

  std::vector<Lookup> lookups_;
  std::vector<void*> kept_;  // the fontsets found (PangoFontset*, one reference each)
  size_t next_ = 0;
  int perStep_ = 1;
};

}  // namespace pf::text
