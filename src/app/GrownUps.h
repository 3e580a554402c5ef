// What the grown-ups' settings do in the game: the shell's side of src/settings/. It loads the
// settings at the start of a run, acts on every change at once (links, services, full screen,
// kept slots, one-switch scanning), wires the corner's quiet button on the start screen, and
// says on screen when a button was switched off.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

namespace pf {
class MovieClip;
class ScriptLanguage;
}  // namespace pf

namespace grownups {

// A new root is a new run: the settings are read again (files, the corner's record, the run's
// flags) and what they switch in the platform is set.
void startRun();
// One-switch scanning as the run starts: --scan SECONDS, else the setting.
void startScan();
// The start screen: the quiet button (hidden with `corner` off).
void wireStartScreen(pf::MovieClip& root);
// The save slots of the run, filled from the kept ones when the setting is on.
void restoreSlots();
// Slot `i` was just stored or overwritten: kept for the next start when the setting is on.
void slotStored(int i);
// The screen's short note (ScreenNote) with the text of `key` (`fallback` without a catalogue).
void showNote(pf::MovieClip& root, const std::string& key, const std::string& fallback);

bool printAllowed();
bool cameraAllowed();
bool noQuit();

void addDumpState(nlohmann::json& dump);
void addScriptCommands(pf::ScriptLanguage& language);

}  // namespace grownups
