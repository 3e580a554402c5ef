// The consent bar along the bottom of the screen: a message about cookies ending in a
// "Learn More" link, and a button that records the player's agreement. The privacy policy
// screen makes the one bar and shows it when its consent-zone check asks for it.
#pragma once

#include <optional>
#include <string>

#include "platform/display/clip.h"

namespace pf {
class TextField;
}

class PrivacyBottomBar : public pf::MovieClip {
 public:
  static constexpr int WIDTH_MARGIN = 0;
  static constexpr uint32_t LINK_COLOR = 0xFF9715;
  static constexpr const char* LINK_EVENT = "event:hndShowPrivacy";
  static constexpr const char* DEFAULT_MESSAGE =
      "By continuing to browse our website, you consent to use cookies. We use both internal "
      "and third party cookies to improve, analyze and share your informations in order to "
      "show ads and social medias tools. Click on Learn More to know your options.";

  // The longest texts the bar takes from the server, in characters; the rest is left out
  // (logged). The bar's own message is 311 characters.
  static constexpr size_t MAX_MESSAGE_CHARS = 600;
  static constexpr size_t MAX_LABEL_CHARS = 60;
  // The smallest text size the fitting goes down to (art units, for a stage 768 high): a text
  // that does not fit there is shortened and ends with an ellipsis.
  static constexpr int MIN_TEXT_SIZE = 16;

  // Made from the art McPrivacyBottomBar, wired, not shown.
  static std::shared_ptr<PrivacyBottomBar> create();
  PrivacyBottomBar();

  // Shows the bar at the bottom of the stage of `parent`. Empty texts keep the bar's own (the
  // service's last ones, else the bar's defaults in the player's language); a button label
  // that was not given at all is "Okay" in the player's language.
  void show(pf::DisplayObject* parent, int height = 150, const std::string& message = "",
            const std::string& learnMore = "", const std::string& learnMoreLink = "",
            std::optional<std::string> okayButton = std::nullopt);

  // The bar's height in art units; writing it lays the bar out again.
  int height() const { return _height; }
  void setHeight(int h);

  // Fits a text into the field: bold, shrunk one size a try (from `startSize`, -1 for the
  // field's own size) until it fits in `maxLines` lines, at most 100 tries.
  void writeInArea(pf::TextField* tf, const std::string& text, int maxLines = 1, int startSize = -1,
                   bool recenter = true);

  // What the bar shows (plain texts; they are escaped where they become HTML).
  const std::string& message() const { return _message; }
  const std::string& learnMore() const { return _learnMore; }
  const std::optional<std::string>& learnMoreLink() const { return _learnMoreLink; }

  // Learn more: opens the policy and requests the learn-more address (https only).
  void hndShowPrivacy();
  // The agreement: saved, and the bar leaves for the rest of the run.
  void hndOk();

 private:
  void wire();
  // Breaks the field's text into lines that fit its width; the number of lines (a word wider
  // than a line counts 1000 more). Stops once there are more than `maxLines`.
  int claclLen(pf::TextField* tf, int maxLines);
  // Lays the invisible touch area over the label that starts at byte `labelStart`.
  // The fitting of writeInArea, keeping `tail` whole at the end of a shortened text.
  void fitText(pf::TextField* tf, const std::string& text, const std::string& tail, int maxLines,
               int startSize, bool recenter);
  void placeLink(pf::DisplayObject& link, const pf::TextField& tf, int labelStart);

  int _height = 200;
  int _stageHeight = 0;
  std::string _message = DEFAULT_MESSAGE;
  std::string _learnMore = "Learn More";
  // The service gave the message / the label once: they stay over the bar's own defaults.
  bool _messageGiven = false;
  bool _learnMoreGiven = false;
  std::optional<std::string> _learnMoreLink;
  double _dSclX = 1;
};
