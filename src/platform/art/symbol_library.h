// The symbol library: loads the art files (SVG, see docs/art.md) and builds display trees from
// them by symbol name.
//
// Each file is parsed once into memory; creating a symbol instantiates that parsed tree anew
// and never reads the file again. Bad art never stops the game: every problem is one "[Art]"
// line in the developer log naming the file and element, and the rest of the art loads.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/clip.h"

namespace pf {

class SymbolLibrary {
 public:
  // Makes the object an instance of a symbol is built into (the class linked to the symbol).
  // It returns an empty clip; the library then fills its timeline and starts it.
  using Factory = std::function<std::shared_ptr<MovieClip>()>;

  // The most nodes one creation (create, build, createDocument) may make; past it one "[Art]"
  // line is logged and the rest of that creation is skipped.
  static constexpr long kNodeBudget = 200000;

  SymbolLibrary();
  ~SymbolLibrary();
  SymbolLibrary(const SymbolLibrary&) = delete;
  SymbolLibrary& operator=(const SymbolLibrary&) = delete;

  // The library of the process (the game's art).
  static SymbolLibrary& instance();

  // Loads every .svg file under `path` (recursively, in path order). Returns how many files
  // were read.
  int loadDirectory(const std::string& path);
  // Loads one file. Loading a file again replaces what it defined. False when the file could
  // not be read or holds no SVG.
  bool loadFile(const std::string& path);
  // Loads art held in memory as if it were the file at `path` (which need not exist; relative
  // image references resolve against its folder).
  bool loadText(const std::string& text, const std::string& path);
  // Forgets all files (registered classes stay).
  void clear();

  bool has(const std::string& symbolName) const;
  std::vector<std::string> symbolNames() const;

  // A fresh instance of the symbol: a clip (made by the registered class, if any) with its
  // timeline filled and started at frame 1. An unknown symbol logs and gives an empty clip.
  std::shared_ptr<DisplayObject> create(const std::string& symbolName);
  std::shared_ptr<MovieClip> createClip(const std::string& symbolName);
  // Fills an existing clip (one that was not started yet) with the symbol's timeline and
  // starts it: game classes derived from MovieClip get their children this way.
  // With `start` false the timeline is only defined: the caller starts it once the clip is in
  // place (the root clip starts on the stage).
  void build(const std::string& symbolName, MovieClip& into, bool start = true);

  // Instances of `symbolName` anywhere (create, nested instances, <use>) are made by
  // `factory` and then filled. A null factory removes the registration.
  void registerClass(const std::string& symbolName, Factory factory);

  // The whole file as an SVG viewer shows it: a clip in viewport pixels (the viewBox mapped
  // onto width x height) holding every top-level element, frame groups at frame 1. Loads the
  // file if it is not loaded yet.
  std::shared_ptr<MovieClip> createDocument(const std::string& path);
  struct DocumentSize {
    double width = 0, height = 0;
  };
  // The viewport size of a loaded file (after createDocument or a load), in pixels.
  std::optional<DocumentSize> documentSize(const std::string& path) const;

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace pf
