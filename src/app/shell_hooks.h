// Calls of the shell into parts of the game that arrive in later steps (sound, localisation,
// adverts, promotion, privacy, save slots, the pencil layer, the palette, pan and zoom). Each
// does nothing until its part is there; none pretends to a result.
#pragma once

#include <string>

namespace pf {
class TextField;
class DisplayObject;
}  // namespace pf

namespace shell {

// Writes a catalogue text into a field; until localisation is there the field keeps its
// designed (English) text.
void locTx(pf::TextField* field, const std::string& key, int maxLines, const std::string& caseMode);
// The text of a key in the current language, or `fallback` while there is no catalogue.
std::string getTxt(const std::string& key, const std::string& fallback);

void initSoundButton(pf::DisplayObject* soundBtn);
void showPrivacyPolicy(pf::DisplayObject* parent);
void hidePrivacyBar();
void initPalette();
void openMoreGames();

}  // namespace shell
