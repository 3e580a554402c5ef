/*
 * Builds a banner thumbnail whose picture arrives later and whose taps go to LumiRoute. The game
 * and campaign values are stored first, since both the tap handler and the arrival notice hand
 * over the whole object for the receiver to read.
 */
#include "com/lumiroute/construct/Frame1.h"

#include "com/lumiroute/LumiRoute.h"
#include "com/lumiroute/utils/LoadThumb.h"
#include "com/lumiroute/utils/Path.h"
#include "platform/display/graphics.h"

Frame1::Frame1() = default;
Frame1::~Frame1() = default;

std::shared_ptr<Frame1> Frame1::create(const std::string& game_id, const std::string& picture,
                                       const std::string& udid, const std::string& campaign_id,
                                       const std::string& market, int32_t master_id, double size) {
  auto f = std::make_shared<Frame1>();
  f->_game_id = game_id;
  f->_udid = udid;
  f->_campaign_id = campaign_id;
  f->_market = market;
  f->_master_id = master_id;
  f->_size = size;
  f->setName("thumb_" + campaign_id + "_" + game_id);
  // An invisible square of the picture's size: the thumbnail measures and takes taps before
  // its picture arrives.
  f->graphics().beginFill(0xFFFFFF, 0);
  f->graphics().drawRect(0, 0, size, size);
  f->graphics().endFill();
  f->_thumb = std::make_shared<pf::Sprite>();
  f->_thumb->setName("thumb");
  f->_loader = std::make_unique<LoadThumb>();
  // Passing the thumbnail itself lets the loader mark it as loaded and tell the banner when the
  // picture comes.
  f->_loader->load(Path::icon(picture), f->_thumb, false, false, size, f);
  // The listener belongs to this clip, so a strong pointer in it would form a cycle and the
  // thumbnail would never be freed.
  std::weak_ptr<Frame1> weak = f;
  f->on(pf::ev::MOUSE_UP, "banner", [weak](pf::Event&) {
    if (auto self = weak.lock()) LumiRoute::bannerThumbClicked(*self);
  });
  f->setButtonMode(true);
  f->setUseHandCursor(true);
  f->addChild(f->_thumb);
  return f;
}
