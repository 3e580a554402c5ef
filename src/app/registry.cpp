/*
 * Fills the single shared symbol library with factories, keyed by symbol name, each returning a
 * new shared instance of its class. Some entries are added here directly; the rest come from three
 * registration functions called in between.
 */
#include "app/registry.h"

#include "app/ButtonClips.h"
#include "app/LeaveUi.h"
#include "app/Main.h"
#include "app/SaveUI.h"
#include "app/SelectUI.h"
#include "canvas/ColorBar.h"
#include "canvas/DrawUI.h"
#include "canvas/PenBar.h"
#include "canvas/SeBar.h"
#include "canvas/TipBar.h"
#include "com/lumiroute/BannerSlot.h"
#include "localization/McComboBox.h"
#include "platform/art/symbol_library.h"

void registerGameClasses() {
  auto& lib = pf::SymbolLibrary::instance();
  // The string is the lookup key and the compiler doesn't check it against the class: renaming the
  // class must leave the string alone.
  lib.registerClass("DrawUI", [] { return std::make_shared<DrawUI>(); });
  lib.registerClass("SelectUI", [] { return std::make_shared<SelectUI>(); });
  lib.registerClass("SaveUI", [] { return std::make_shared<SaveUI>(); });
  lib.registerClass("ColorBar", [] { return std::make_shared<ColorBar>(); });
  lib.registerClass("SeBar", [] { return std::make_shared<SeBar>(); });
  lib.registerClass("PenBar", [] { return std::make_shared<PenBar>(); });
  lib.registerClass("TipBar", [] { return std::make_shared<TipBar>(); });
  registerButtonClips();
  registerLumirouteClasses();
  registerLeaveUiClips();
  lib.registerClass("LangBoxHolder", [] { return std::make_shared<LangBoxHolder>(); });
}
