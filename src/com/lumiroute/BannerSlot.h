// The banner slot clip, "Lumiroute" in the art: a designer places it on a screen and sizes it;
// it measures itself and asks the promotion client for a banner of its size. Its design
// constants come in two sets, by the orientation's prefix: "h" (wider than high) and "v".
//
// The device-identity extension wrapper has the same name; it lives in
// com::lumiroute::extension (com/lumiroute/extension/Lumiroute.h).
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/display/clip.h"

class Lumiroute : public pf::MovieClip {
 public:
  struct Design {
    double _b_w, _b_h, _c_x, _c_y, _c_w, _c_h, _t_s;
  };
  static constexpr Design H{780, 300, 20, 20, 742, 264, 242};
  static constexpr Design V{300, 780, 18, 28, 264, 742, 242};
  // A design constant by name and prefix ("h_b_w", "v_t_s").
  static double constant(const std::string& prefixedName);

  Lumiroute();
  ~Lumiroute() override;

  // Measures again and asks for a new banner.
  void show();
  // Takes the banner down (ignoring any error).
  static void hide();
  // The slot registered under this clip's instance name, or null.
  static Lumiroute* getInstance(pf::DisplayObject* clip);

  const std::string& type() const { return _type; }

 private:
  void onStage(bool subscribe);
  std::string _type = "horizontal";
  double _w = 0, _h = 0;
  bool _measured = false;
  static std::map<std::string, std::weak_ptr<Lumiroute>> _registry;
};

// Registers the promotion client's clips with the symbol library.
void registerLumirouteClasses();
