// Asks the player to rate the game in the store of the build. Drives the device's rate-prompt
// extension: creates its prompt with the five texts and the counting values, feeds it
// launches and events, and shows it when the shell asks. Counts, dates and the player's
// answers belong to the extension; the game stores nothing for the prompt and does nothing
// with the answer.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/events/event.h"

namespace pf {
class RatePromptExtension;
}

class RatePrompt {
 public:
  // The last manager whose creation completed (none before).
  static RatePrompt* ins;

  explicit RatePrompt(std::optional<std::string> appId = std::nullopt,
                      std::string titleLabel = "RATE US",
                      std::string messageCustom = "Rate and/or Comment this game if you like it!",
                      std::string labelRateNow = "Rate Now", std::string askMeLater = "Not Now",
                      std::string neverAskAgain = "Don't ask again", int numberBeforeRating = 2,
                      int numberTimeAfterTriggerEvent = 1, int numberDayBeforeRating = 0,
                      int numberDayBeforeRatingAskAgain = 1);
  ~RatePrompt();
  RatePrompt(const RatePrompt&) = delete;
  RatePrompt& operator=(const RatePrompt&) = delete;

  // Without an extension every question answers false and every step does nothing.
  bool areRatingConditionsMet();
  bool didRateCurrentVersion();
  void showRatingDialog();
  void incrementEventCounter();
  void enableInlineStoreView();
  void disableInlineStoreView();
  void setAutoPrompt(bool on);
  void goToRatingPage();
  void resetConditions();

  // Whether the device has the extension (the manager stays empty without it).
  bool supported() const { return ext_ != nullptr; }
  pf::RatePromptExtension* extension() const { return ext_.get(); }

  // The five texts, fixed at creation.
  std::string Title, Message, LabelRate, AskMeLater, NeverAskAgain;

 private:
  std::shared_ptr<pf::RatePromptExtension> ext_;
  pf::ListenerId activateId_ = 0;
};
