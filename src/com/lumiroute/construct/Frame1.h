// One banner thumbnail: a promoted game's icon, with what a tap on it reports and opens.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/display/clip.h"

class LoadThumb;

class Frame1 : public pf::MovieClip {
 public:
  // Makes the thumbnail and starts loading its picture (the image base address + `picture`).
  static std::shared_ptr<Frame1> create(const std::string& game_id, const std::string& picture,
                                        const std::string& udid, const std::string& campaign_id,
                                        const std::string& market, int32_t master_id, double size);
  Frame1();
  ~Frame1() override;

  const std::string& game_id() const { return _game_id; }
  const std::string& campaign_id() const { return _campaign_id; }
  const std::string& udid() const { return _udid; }
  const std::string& market() const { return _market; }
  int32_t master_id() const { return _master_id; }
  double size() const { return _size; }
  // Whether its picture has arrived.
  bool loaded() const { return _loaded; }
  void pictureArrived() { _loaded = true; }
  // The picture's holder.
  pf::Sprite* thumb() const { return _thumb.get(); }

 private:
  std::string _game_id, _udid, _market, _campaign_id;
  int32_t _master_id = 0;
  double _size = 0;
  bool _loaded = false;
  std::shared_ptr<pf::Sprite> _thumb;
  std::unique_ptr<LoadThumb> _loader;
};
