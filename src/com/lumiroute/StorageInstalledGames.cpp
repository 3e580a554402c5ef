/*
 * Gathers game keys from up to four places into one list without duplicates: the app's own folder,
 * the documents and home folders, and a local record. The constructor does all the work in a fixed
 * order: it probes the documents folder, loads, and saves only when the given key was missing. The
 * probe's result decides whether the two shared folders are read and written at all. A place that
 * proves unreadable while loading is flagged, and saving passes over it.
 */
#include "com/lumiroute/StorageInstalledGames.h"

#include <algorithm>

#include "platform/log.h"
#include "platform/storage/files.h"
#include "platform/storage/local_store.h"

namespace {
constexpr const char* kLog = "[LumiRoute] ";
constexpr const char* kRecordField = "list";

pf::Place placeOf(int dir) {
  return dir == StorageInstalledGames::DIR_DOC    ? pf::Place::Documents
         : dir == StorageInstalledGames::DIR_USER ? pf::Place::Home
                                                  : pf::Place::App;
}
}  // namespace

std::filesystem::path StorageInstalledGames::placeFile(int dir) {
  return pf::placePath(placeOf(dir), std::filesystem::path(DIRECTORY) / FILE_NAME);
}

// A valid key holds no comma, so the joined text splits back into the same keys.
bool StorageInstalledGames::isGameKey(const std::string& s) {
  return s.size() == 32 && std::all_of(s.begin(), s.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

StorageInstalledGames::StorageInstalledGames(const std::string& key) {
  // Earlier versions kept the shared copies in the home and documents folders: moved once.
  pf::adoptLegacyFolder(pf::Place::Documents, DIRECTORY);
  pf::adoptLegacyFolder(pf::Place::Home, DIRECTORY);
  // Probe the shared places: can this game write the documents folder?
  _externalWrite = pf::writeFileAtomic(
      pf::placePath(pf::Place::Documents, std::filesystem::path(DIRECTORY) / "support.tss"), "",
      kLog);
  // load() reads _externalWrite, so the probe has to come first.
  load();
  if (std::find(_istalledGames.begin(), _istalledGames.end(), key) != _istalledGames.end()) return;
  _istalledGames.push_back(key);
  save();
}

std::string StorageInstalledGames::istalledGames() const {
  std::string out;
  for (size_t i = 0; i < _istalledGames.size(); ++i) {
    if (i) out += ',';
    out += _istalledGames[i];
  }
  return out;
}

// A missing file counts as an empty list, and save() may create it. Any other failure sets the
// flag, because writing then would replace keys that were never merged. `dir` is also the index
// into _unreadable, so it must be 0 to 2.
std::string StorageInstalledGames::readPlace(int dir) {
  pf::ReadResult r = pf::readStringFile(placeFile(dir));
  if (r.status == pf::ReadStatus::Ok) return r.bytes;
  if (r.status != pf::ReadStatus::Missing) {
    _unreadable[size_t(dir)] = true;
    pf::devLog(std::string(kLog) + "installed-games file of place " + std::to_string(dir) +
               " cannot be read; it is left as it is");
  }
  return {};
}

void StorageInstalledGames::load() {
  _istalledGames.clear();
  merge(readPlace(DIR_APP));
  if (_externalWrite) {
    merge(readPlace(DIR_DOC));
    merge(readPlace(DIR_USER));
  }
  auto rec = pf::LocalRecord::getLocal(DIRECTORY);
  if (auto s = rec->getString(kRecordField)) merge(*s);
}

// Keys already listed keep their position. With letters for keys, merging "a,b" and then "c,b"
// gives b, a, c.
void StorageInstalledGames::merge(const std::string& text) {
  if (text.empty()) return;
  std::vector<std::string> items;
  size_t from = 0;
  while (true) {
    size_t comma = text.find(',', from);
    items.push_back(
        text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
    // An empty item, as after a trailing comma, is dropped later by isGameKey().
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  // From the last item to the first; only game keys, each once.
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (!isGameKey(*it)) continue;
    if (std::find(_istalledGames.begin(), _istalledGames.end(), *it) == _istalledGames.end())
      _istalledGames.push_back(*it);
  }
}

void StorageInstalledGames::save() {
  std::string text = istalledGames();
  auto write = [&](int dir) {
    if (_unreadable[size_t(dir)]) return;
    // A failed write is only logged, so the remaining places still get the list.
    if (!pf::writeStringFile(placeFile(dir), text, kLog))
      pf::devLog(std::string(kLog) + "ERROR in StorageInstalledGames function saveStringFile");
  };
  write(DIR_APP);
  if (_externalWrite) {
    write(DIR_DOC);
    write(DIR_USER);
  }
  auto rec = pf::LocalRecord::getLocal(DIRECTORY);
  rec->setString(kRecordField, text);
  rec->flush();
}
