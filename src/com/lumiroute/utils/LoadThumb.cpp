/*
 * Fetches one picture and places it in a display container at a fixed size. load() stores the
 * target and sizes in members, and the arrival callback reads them later. Target and asker are
 * held weakly, so a pending load keeps neither alive.
 */
#include "com/lumiroute/utils/LoadThumb.h"

#include "com/lumiroute/GameInfo.h"
#include "com/lumiroute/LumiRoute.h"
#include "com/lumiroute/construct/Frame1.h"
#include "platform/display/bitmap.h"
#include "platform/log.h"
#include "platform/media/image_decode.h"
#include "platform/net/web.h"

LoadThumb::LoadThumb() : _loader(std::make_unique<pf::ImageLoader>()) {}
LoadThumb::~LoadThumb() = default;

bool LoadThumb::busy() const { return _loader->busy(); }

void LoadThumb::load(const std::string& address,
                     const std::shared_ptr<pf::DisplayObjectContainer>& target, bool background,
                     bool horizontal, double size, const std::shared_ptr<Frame1>& asker) {
  _target = target;
  _background = background;
  _horizontal = horizontal;
  _size = size;
  _asker = asker;
  // A refused address returns before any request, so the asker hears nothing.
  if (!pf::net::secureAddress(address)) {
    pf::devLog("[LumiRoute] Error: the picture address '" + lumi::clipForLog(address, 80) +
               "' is not https; not fetched");
    return;
  }
  pf::ImageLimits limits;
  limits.maxWidth = limits.maxHeight = background ? BACKGROUND_MAX : ICON_MAX;
  // This is 2 MiB, or 2097152 bytes.
  limits.maxBytes = 2 << 20;
  _loader->loadUrl(
      address,
      [this](pf::BitmapDataPtr bmp) {
        if (!bmp) return;
        // The asker is told before the target is checked, so the arrival counts even if the holder
        // is gone.
        if (auto a = _asker.lock()) {
          a->pictureArrived();
          LumiRoute::iconLoadedUpdBanner(a.get());
        }
        auto into = _target.lock();
        if (!into) return;
        auto pic = std::make_shared<pf::Bitmap>(bmp, true);
        pic->setName("picture");
        // Backgrounds are stretched to the design size of their direction; icons become squares of
        // the requested size.
        if (_background) {
          pic->setWidth(_horizontal ? 780 : 300);
          pic->setHeight(_horizontal ? 300 : 780);
        } else {
          pic->setWidth(_size);
          pic->setHeight(_size);
        }
        into->addChild(pic);
      },
      [address](const std::string& why) {
        pf::devLog("[LumiRoute] Error: " + lumi::clipForLog(why, 160));
      },
      limits);
}
