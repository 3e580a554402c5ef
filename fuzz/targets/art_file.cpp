// An art file as the symbol library meets it: parsed, the whole document and every symbol it
// defines instantiated, the frames of every clip made entered, each drawn into a small buffer
// and hit-tested.
#include <algorithm>
#include <cmath>
#include <vector>

#include "fuzz_util.h"
#include "platform/art/symbol_library.h"
#include "platform/display/bitmap.h"
#include "platform/display/clip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quietLog();
  std::string text(reinterpret_cast<const char*>(data), size);
  pf::SymbolLibrary lib;
  const std::string path = "/nonexistent/fuzz/art.svg";
  lib.loadText(text, path);
  pf::BitmapData target(48, 48, true, 0);
  auto exercise = [&](const pf::DisplayObject& o) {
    pf::Rect b = o.getBounds(nullptr);
    target.draw(o);
    // Fit the bounds into the buffer too, so that far-away content is drawn at least once.
    if (b.w > 0 && b.h > 0 && std::isfinite(b.w) && std::isfinite(b.h)) {
      double k = 48 / std::max(b.w, b.h);
      target.draw(o, pf::Matrix::translate(-b.x, -b.y) * pf::Matrix{} * pf::Matrix::scale(k, k));
    }
    o.hitTestPoint(10, 10, true);
    o.hitTestPoint(b.x + b.w / 2, b.y + b.h / 2, true);
  };
  auto doc = lib.createDocument(path);
  exercise(*doc);
  for (const std::string& name : lib.symbolNames()) {
    auto clip = lib.createClip(name);
    exercise(*clip);
    // Every frame of every clip made, level by level, as timelines and taps enter them: the
    // children made then take from the budget of the creation like the first ones.
    // At most 256 clips are entered, so that one input stays quick.
    std::vector<std::shared_ptr<pf::MovieClip>> level = {clip};
    int entered = 0;
    while (!level.empty() && entered < 256) {
      std::vector<std::shared_ptr<pf::MovieClip>> next;
      for (auto& c : level) {
        if (++entered > 256) break;
        for (int f = 2; f <= std::min(c->totalFrames(), 16); ++f) c->gotoAndStop(f);
        for (auto& k : c->children())
          if (auto m = std::dynamic_pointer_cast<pf::MovieClip>(k)) next.push_back(m);
      }
      level = std::move(next);
    }
    exercise(*clip);
  }
  return 0;
}
