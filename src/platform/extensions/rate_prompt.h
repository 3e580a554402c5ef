// The rate-prompt extension: asks the player to rate the game in the store, when its counting
// conditions are met. It counts launches and events, keeps the dates and the player's answers
// across runs, shows its own prompt and visits the store. The game's RatePrompt drives it
// through the extension registry by RatePromptExtension::ID; the desktop build registers an
// in-game stand-in (rate_prompt_desktop.h), tests register scripted fakes.
#pragma once

#include <memory>
#include <string>

#include "platform/extensions/extension.h"

namespace pf {

// The five texts of the prompt.
struct RatePromptTexts {
  std::string title, message, rateNow, later, never;
};

// The prompt's set-up: the store identifier (none on Android: the package is used), the texts,
// and the four counting values.
struct RatePromptSetup {
  std::string appId;
  RatePromptTexts texts;
  int numberBeforeRating = 2;             // launches before the first prompt
  int numberTimeAfterTriggerEvent = 1;    // events before the first prompt
  int numberDayBeforeRating = 0;          // days after the first launch
  int numberDayBeforeRatingAskAgain = 1;  // days after "not now" before asking again
};

// What the extension counts and remembers, for the driver's dump.
struct RatePromptState {
  int launches = 0;
  int events = 0;
  long days = 0;  // days since the first counted launch
  bool showing = false;
  bool rated = false;  // the current version was rated
  bool never = false;  // "don't ask again" was chosen
};

class RatePromptExtension : public ExtensionContext {
 public:
  static constexpr const char* ID = "com.colouring.RatePrompt";

  // Outcome events (plain events), delivered on the game's thread.
  static constexpr const char* DID_RATE = "rateDidRate";
  static constexpr const char* DECLINED_TO_RATE = "rateDeclinedToRate";
  static constexpr const char* WILL_NEVER_RATE = "rateWillNeverRate";
  static constexpr const char* RATE_NOT_DISPLAYED = "rateNotDisplayed";  // network unavailable
  static constexpr const char* RATE_DISPLAYED = "rateDisplayed";

  // The extension of this device, or null when it has none.
  static std::shared_ptr<RatePromptExtension> open();

  virtual bool isSupported() = 0;
  virtual void create(const RatePromptSetup& setup) = 0;
  // Automatic prompting shows the prompt by itself when a launch or an event meets the
  // conditions; off, it shows only when asked.
  virtual void setAutoPrompt(bool on) = 0;
  virtual void incrementLaunchCounter() = 0;
  virtual void useAmazonStore() = 0;
  virtual void setInlineStoreView(bool on) = 0;
  virtual bool areRatingConditionsMet() = 0;
  virtual void incrementEventCounter() = 0;
  // The texts given here replace those of create().
  virtual void showRatingDialog(const RatePromptTexts& texts) = 0;
  // Remembered across runs.
  virtual bool didRateCurrentVersion() = 0;
  virtual void goToRatingPage() = 0;
  virtual void resetConditions() = 0;
  virtual RatePromptState state() = 0;

  // The operations above by name, for callers that hold only an ExtensionContext.
  nlohmann::json call(const std::string& name, const nlohmann::json& args = {}) override;
};

}  // namespace pf
