#include "app/registry.h"

#include "app/ButtonClips.h"
#include "app/Main.h"
#include "app/SelectUI.h"
#include "canvas/DrawUI.h"
#include "canvas/TipBar.h"
#include "platform/art/symbol_library.h"

void registerGameClasses() {
  auto& lib = pf::SymbolLibrary::instance();
  lib.registerClass("DrawUI", [] { return std::make_shared<DrawUI>(); });
  lib.registerClass("SelectUI", [] { return std::make_shared<SelectUI>(); });
  lib.registerClass("TipBar", [] { return std::make_shared<TipBar>(); });
  registerButtonClips();
}
