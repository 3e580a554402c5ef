// The rate prompt of the shell: made once at start where the advert manager reports support
// (no advert network, no rate prompt either), asked each time the start screen is entered.
#include "ads/AdMobManager.h"
#include "ads/Market.h"
#include "ads/RatePrompt.h"
#include "app/Main.h"
#include "config/BuildSettings.h"
#include "platform/net/web.h"

void Main::createRatePrompt() {
  if (!adMob || !adMob->isSupported() || ratePrompt) return;
  if (Market::getInstance().getCurrentMarket() != Market::APPSTORE) {
    ratePrompt = std::make_shared<RatePrompt>();
    return;
  }
  // On iOS the prompt needs the game's App Store number, and the store opens inside the game.
  ratePrompt = std::make_shared<RatePrompt>(config::setting("appStoreId"));
  ratePrompt->enableInlineStoreView();
}

void Main::askRatePrompt() {
  if (!adMob || !adMob->isSupported() || !ratePrompt) return;
  // The prompt leads to the store: not while links out of the game are off.
  if (!pf::net::outsideLinks()) return;
  if (ratePrompt->areRatingConditionsMet() && !ratePrompt->didRateCurrentVersion())
    ratePrompt->showRatingDialog();
  // Counted after the test: the entry that shows the prompt counts only afterwards.
  ratePrompt->incrementEventCounter();
}
