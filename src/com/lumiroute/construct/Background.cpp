/*
 * Builds a banner background in one step: picks the picture name from the record, starts the load
 * into a holder sprite, and draws the transparent outline beneath that holder. The loader is a
 * member, so it lives as long as the clip.
 */
#include "com/lumiroute/construct/Background.h"

#include "com/lumiroute/GameInfo.h"
#include "com/lumiroute/utils/LoadThumb.h"
#include "com/lumiroute/utils/Path.h"
#include "platform/display/graphics.h"

Background::Background() = default;
Background::~Background() = default;

std::shared_ptr<Background> Background::create(const std::string& type, const nlohmann::json& rec) {
  auto b = std::make_shared<Background>();
  b->_horizontal = type == "horizontal";
  b->setName(b->_horizontal ? "bgH" : "bgV");
  std::string name;
  if (rec.is_object()) {
    auto it = rec.find(b->_horizontal ? "image_h" : "image_v");
    if (it != rec.end()) name = lumi::toText(*it);
  }
  b->_holder = std::make_shared<pf::Sprite>();
  b->_loader = std::make_unique<LoadThumb>();
  // A record that is no object, or lacks the field, leaves the name empty; the outline then stands
  // alone.
  if (!name.empty()) b->_loader->load(Path::icon(name), b->_holder, true, b->_horizontal);
  double w = b->_horizontal ? 780 : 300, h = b->_horizontal ? 300 : 780;
  auto& g = b->graphics();
  g.lineStyle(1, 0x000000, 0);
  g.drawRect(0, 0, w, h);
  b->addChild(b->_holder);
  return b;
}
