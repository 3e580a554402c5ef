#include "app/LoadingMsg.h"

#include "app/Main.h"
#include "localization/LocalizationGAMETITLE.h"
#include "platform/art/symbol_library.h"
#include "platform/text/text_field.h"

std::shared_ptr<LoadingMsg> LoadingMsg::create() {
  auto m = std::make_shared<LoadingMsg>();
  m->setName("loadingMsg");
  pf::SymbolLibrary::instance().build("WaitMc", *m);
  if (auto* st = Main::STAGE.get()) m->setPosition(st->stageWidth() / 2.0, st->stageHeight() / 2.0);
  m->setMouseEnabled(false);
  m->setMouseChildren(false);
  m->setVisible(false);
  return m;
}

void LoadingMsg::show(bool v) {
  setVisible(v);
  if (v) {
    if (auto* st = Main::STAGE.get()) st->addChild(shared_from_this());  // topmost
    if (auto* txt = child<pf::TextField>("txt"))
      txt->setText(LocalizationGAMETITLE::txtOr(LocalizationGAMETITLE::IDS_TR_LOADING, "Loading") +
                   "...");
  } else if (parent()) {
    parent()->removeChild(this);
  }
}
