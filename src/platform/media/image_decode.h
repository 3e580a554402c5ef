// Image decoding (PNG and JPEG, from bytes or from an address) into pixel buffers.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/display/bitmap.h"

namespace pf {

struct ImageLimits {
  int maxWidth = 2048;
  int maxHeight = 2048;
  size_t maxBytes = 2 << 20;
};

// Decodes PNG or JPEG bytes. Null (with `error` set) for anything else, or for a picture over
// the limits.
BitmapDataPtr decodeImage(const std::string& bytes, const ImageLimits& limits = {},
                          std::string* error = nullptr);

// Loads one picture, from bytes (decoded on the loop's next turn) or from an address (fetched
// through pf::net, then decoded). Exactly one of the callbacks runs, on the game loop, unless
// the loader was cancelled or destroyed first. A loader can be reused: a new load replaces a
// running one (the old one's completion is dropped).
class ImageLoader {
 public:
  using Done = std::function<void(BitmapDataPtr)>;
  using Failed = std::function<void(const std::string& why)>;
  ImageLoader();
  ~ImageLoader();
  ImageLoader(const ImageLoader&) = delete;
  ImageLoader& operator=(const ImageLoader&) = delete;

  void loadBytes(std::string bytes, Done done, Failed failed = {}, ImageLimits limits = {});
  void loadUrl(const std::string& url, Done done, Failed failed = {}, ImageLimits limits = {});
  void cancel();
  bool busy() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// Queues work for the loop's next turn. The runtime installs its own when it starts and puts
// the previous one back when it ends; without one, loaded bytes are decoded at once.
using LoopPost = std::function<void(std::function<void()>)>;
// Installs `post` (may be null) and returns the one it replaces.
const LoopPost* setImageLoopPost(const LoopPost* post);

}  // namespace pf
