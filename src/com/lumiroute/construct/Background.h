// A banner background: the server's picture over an invisible outline of the design size
// (780 x 300 horizontal, 300 x 780 vertical), so it measures its full size at once.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/display/clip.h"

class LoadThumb;

class Background : public pf::MovieClip {
 public:
  // "horizontal" loads the record's `image_h`, any other type its `image_v`.
  static std::shared_ptr<Background> create(const std::string& type, const nlohmann::json& rec);
  Background();
  ~Background() override;
  bool horizontal() const { return _horizontal; }

 private:
  bool _horizontal = true;
  std::shared_ptr<pf::Sprite> _holder;
  std::unique_ptr<LoadThumb> _loader;
};
