// Loads one promotion picture (a banner thumbnail or a banner background) into a clip.
#pragma once

#include <memory>
#include <string>

namespace pf {
class DisplayObjectContainer;
class ImageLoader;
}  // namespace pf

class Frame1;

class LoadThumb {
 public:
  // Icons are at most this many pixels a side, backgrounds at most BACKGROUND_MAX.
  static constexpr int ICON_MAX = 1024;
  static constexpr int BACKGROUND_MAX = 2048;

  LoadThumb();
  ~LoadThumb();
  LoadThumb(const LoadThumb&) = delete;
  LoadThumb& operator=(const LoadThumb&) = delete;

  // Requests the picture; when it arrives the asking thumbnail (if any) is told first, then
  // the picture is sized (780 x 300 for a horizontal background, 300 x 780 for a vertical one,
  // size x size otherwise) and added to the target. A failure is logged; nothing is shown.
  void load(const std::string& address, const std::shared_ptr<pf::DisplayObjectContainer>& target,
            bool background = false, bool horizontal = false, double size = 192,
            const std::shared_ptr<Frame1>& asker = nullptr);
  bool busy() const;

 private:
  std::weak_ptr<pf::DisplayObjectContainer> _target;
  bool _background = false;
  bool _horizontal = false;
  double _size = 192;
  std::weak_ptr<Frame1> _asker;
  std::unique_ptr<pf::ImageLoader> _loader;
};
