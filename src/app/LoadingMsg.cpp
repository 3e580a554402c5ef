#include "app/LoadingMsg.h"

#include "localization/LocalizationGAMETITLE.h"
#include "platform/art/symbol_library.h"
#include "platform/text/text_field.h"

std::shared_ptr<LoadingMsg> LoadingMsg::create(pf::Stage* stage) {
  auto m = std::make_shared<LoadingMsg>();
  if (stage) m->stage_ = std::static_pointer_cast<pf::Stage>(stage->shared_from_this());
  m->setName("loadingMsg");
  pf::SymbolLibrary::instance().build("WaitMc", *m);
  if (auto* st = stage) m->setPosition(st->stageWidth() / 2.0, st->stageHeight() / 2.0);
  m->setMouseEnabled(false);
  m->setMouseChildren(false);
  m->setVisible(false);
  return m;
}

void LoadingMsg::show(bool v) {
  setVisible(v);
  if (v) {
    if (auto st = stage_.lock()) st->addChild(shared_from_this());  // topmost
    if (auto* txt = child<pf::TextField>("txt")) {
      // Measured by the designed family's line box, so that the Arabic face's taller one does
      // not push the message down in its pill.
      txt->setLabelLineBox(true);
      txt->setText(LocalizationGAMETITLE::txtOr(LocalizationGAMETITLE::IDS_TR_LOADING, "Loading") +
                   "...");
    }
  } else if (parent()) {
    parent()->removeChild(this);
  }
}
