/*
 * Wraps the rating extension: the constructor opens it, picks the texts, sets the thresholds and
 * counts a launch, and the other methods pass their calls on. Without a supported extension ext_
 * stays null, the condition queries answer false and the remaining calls do nothing. Launches are
 * counted again whenever the application is activated. Showing the dialog and counting events are
 * left to the caller.
 */
#include "ads/RatePrompt.h"

#include "ads/Market.h"
#include "localization/LocalizationGAMETITLE.h"
#include "platform/extensions/rate_prompt.h"
#include "platform/log.h"
#include "platform/runtime.h"

// Set as the constructor's last step, so it stays null when the extension is not supported.
RatePrompt* RatePrompt::ins = nullptr;

namespace {
void log(const std::string& line) { pf::devLog("[RatePrompt] " + line); }

// The catalogue's text for the key, or the English default when it has none.
std::string catalogueText(const char* key, const std::string& fallback) {
  auto* loc = LocalizationGAMETITLE::instance;
  if (!loc) return fallback;
  auto t = loc->getTxt(key);
  // An empty catalogue entry counts as missing, so the dialog does not get a blank label from it.
  return t && !t->empty() ? *t : fallback;
}
}  // namespace

RatePrompt::RatePrompt(std::optional<std::string> appId, std::string titleLabel,
                       std::string messageCustom, std::string labelRateNow, std::string askMeLater,
                       std::string neverAskAgain, int numberBeforeRating,
                       int numberTimeAfterTriggerEvent, int numberDayBeforeRating,
                       int numberDayBeforeRatingAskAgain) {
  ext_ = pf::RatePromptExtension::open();
  if (!ext_ || !ext_->isSupported()) {
    // Dropping the extension here lets the other methods test the pointer alone. The early return
    // also leaves the dialog texts unset and adds no listeners.
    ext_.reset();
    log("the rate prompt is not supported on this device");
    return;
  }
  Title = catalogueText(LocalizationGAMETITLE::IDS_TR_RATE_US, titleLabel);
  Message = catalogueText(LocalizationGAMETITLE::IDS_TR_RATE_AND_COMMENT, messageCustom);
  LabelRate = catalogueText(LocalizationGAMETITLE::IDS_TR_RATE_NOW, labelRateNow);
  AskMeLater = catalogueText(LocalizationGAMETITLE::IDS_TR_NOT_NOW, askMeLater);
  NeverAskAgain = catalogueText(LocalizationGAMETITLE::IDS_TR_DO_NOT_ASK_AGAIN, neverAskAgain);

  // The prompt is made with the English defaults; showRatingDialog hands it the texts above.
  pf::RatePromptSetup setup;
  setup.appId = appId.value_or("");
  setup.texts = {titleLabel, messageCustom, labelRateNow, askMeLater, neverAskAgain};
  setup.numberBeforeRating = numberBeforeRating;
  setup.numberTimeAfterTriggerEvent = numberTimeAfterTriggerEvent;
  setup.numberDayBeforeRating = numberDayBeforeRating;
  setup.numberDayBeforeRatingAskAgain = numberDayBeforeRatingAskAgain;
  // The setup has to be complete by this point, because the thresholds and default texts are
  // handed over in this one call.
  ext_->create(setup);
  // The prompt shows only when the shell asks for it.
  ext_->setAutoPrompt(false);
  // Counts the start itself; the listener below adds one for each later activation, so a start
  // followed by two activations adds three.
  ext_->incrementLaunchCounter();
  if (pf::Runtime::exists())
    activateId_ = pf::Runtime::instance().application().addEventListener(
        pf::ev::ACTIVATE, [this](pf::Event&) {
          if (ext_) ext_->incrementLaunchCounter();
        });
  if (Market::getInstance().getCurrentMarket() == Market::AMAZON) ext_->useAmazonStore();

  using X = pf::RatePromptExtension;
  // These handlers only log and capture nothing, so unlike the activation listener they need no
  // removal in the destructor.
  ext_->addEventListener(X::DID_RATE, [](pf::Event&) { log("the player chose to rate"); });
  ext_->addEventListener(X::DECLINED_TO_RATE,
                         [](pf::Event&) { log("the player chose to rate later"); });
  ext_->addEventListener(X::WILL_NEVER_RATE,
                         [](pf::Event&) { log("the player chose never to rate"); });
  ext_->addEventListener(X::RATE_NOT_DISPLAYED,
                         [](pf::Event&) { log("the prompt could not show: network unavailable"); });
  ext_->addEventListener(X::RATE_DISPLAYED, [](pf::Event&) { log("the prompt is showing"); });
  ins = this;
}

// The activation listener captures this and must go before the object does. Its id is set only if
// a runtime existed at construction, and the runtime may be gone by now, so both are checked.
RatePrompt::~RatePrompt() {
  if (activateId_ && pf::Runtime::exists())
    pf::Runtime::instance().application().removeEventListener(activateId_);
  // A newer prompt may have taken over ins, and destroying an older one must not clear it.
  if (ins == this) ins = nullptr;
}

bool RatePrompt::areRatingConditionsMet() { return ext_ && ext_->areRatingConditionsMet(); }
bool RatePrompt::didRateCurrentVersion() { return ext_ && ext_->didRateCurrentVersion(); }

void RatePrompt::showRatingDialog() {
  // Sends the catalogue texts chosen at construction, so a language change after that does not
  // reach the dialog through this object.
  if (ext_) ext_->showRatingDialog({Title, Message, LabelRate, AskMeLater, NeverAskAgain});
}

void RatePrompt::incrementEventCounter() {
  if (ext_) ext_->incrementEventCounter();
}
void RatePrompt::enableInlineStoreView() {
  if (ext_) ext_->setInlineStoreView(true);
}
void RatePrompt::disableInlineStoreView() {
  if (ext_) ext_->setInlineStoreView(false);
}
void RatePrompt::setAutoPrompt(bool on) {
  if (ext_) ext_->setAutoPrompt(on);
}
void RatePrompt::goToRatingPage() {
  if (ext_) ext_->goToRatingPage();
}
void RatePrompt::resetConditions() {
  if (ext_) ext_->resetConditions();
}
