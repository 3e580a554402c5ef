/*
 * Builds the loading panel from the library art. The constructor registers a script for frame 1
 * that stops the clip and fills its two text lines from the localisation; create then builds the
 * art into the new object.
 */
#include "ads/Loading.h"

#include "localization/LocalizationGAMETITLE.h"
#include "platform/art/symbol_library.h"
#include "platform/text/text_field.h"

Loading::Loading() {
  addFrameScript(1, [this] {
    stop();
    LocalizationGAMETITLE::locTx(child<pf::TextField>("loading"),
                                 LocalizationGAMETITLE::IDS_TR_LOADING, 1, "caseUp");
    LocalizationGAMETITLE::locTx(child<pf::TextField>("wait"),
                                 LocalizationGAMETITLE::IDS_TR_PLEASE_WAIT, 1, "caseNo");
  });
}

std::shared_ptr<Loading> Loading::create() {
  auto m = std::make_shared<Loading>();
  pf::SymbolLibrary::instance().build("Loading", *m);
  return m;
}
