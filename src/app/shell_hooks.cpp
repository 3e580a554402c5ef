#include "app/shell_hooks.h"

// Each of these is filled in by the step that brings its part of the game.
namespace shell {

void locTx(pf::TextField*, const std::string&, int, const std::string&) {}
std::string getTxt(const std::string&, const std::string& fallback) { return fallback; }
void initSoundButton(pf::DisplayObject*) {}
void showPrivacyPolicy(pf::DisplayObject*) {}
void hidePrivacyBar() {}
void initPalette() {}
void openMoreGames() {}

}  // namespace shell
