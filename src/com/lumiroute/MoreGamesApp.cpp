/*
 * Holds the more-games list in memory and on disk, and fetches the icons that go with it. The
 * constructor restores the cached list, newGamesListFromServer() merges each server answer into
 * it, and both end by redrawing the view. Records live in _dicList under a campaign_game key,
 * while _viewList holds the same keys in display order. An icon comes from the disk cache when it
 * can; otherwise the record waits in a queue that the frame tick works through, and downloaded()
 * writes the result back to the cache.
 */
#include "com/lumiroute/MoreGamesApp.h"

#include <algorithm>
#include <set>

#include "com/lumiroute/LumiRoute.h"
#include "com/lumiroute/View.h"
#include "platform/display/display_object.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/media/image_decode.h"
#include "platform/media/image_encode.h"
#include "platform/net/web.h"
#include "platform/runtime.h"
#include "platform/storage/files.h"

namespace {
constexpr const char* kLog = "[LumiRoute] ";

void logLine(const std::string& s) { pf::devLog(kLog + s); }

pf::ImageLimits iconLimits() {
  pf::ImageLimits l;
  l.maxWidth = l.maxHeight = MoreGamesApp::ICON_MAX_SIZE;
  l.maxBytes = 2 << 20;
  return l;
}

// A name that can be part of a file name: the game key is ours, but it is checked anyway.
bool fileNameSafe(const std::string& s) {
  // With dots and slashes refused, the key cannot lead the path out of the cache folder.
  return !s.empty() && s.size() <= 64 && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
           c == '_';
  });
}

// Empty parts are kept: "1_2," gives "1_2" and "", and an empty text gives one empty part, so the
// caller has to check each piece.
std::vector<std::string> splitComma(const std::string& text) {
  std::vector<std::string> out;
  size_t from = 0;
  while (true) {
    size_t c = text.find(',', from);
    out.push_back(text.substr(from, c == std::string::npos ? std::string::npos : c - from));
    if (c == std::string::npos) break;
    from = c + 1;
  }
  return out;
}
}  // namespace

MoreGamesApp::MoreGamesApp(std::string key, ClickFn click)
    : _key(std::move(key)), _click(std::move(click)), _alive(std::make_shared<bool>(true)) {
  _view = std::make_unique<View>(this, _click);
  // Writing an empty file tests whether Documents takes writes; the result picks the root in
  // cacheDir(). It has to come before restoreCache(), which already builds paths from it, and the
  // view must exist by then too, because restoring ends in a redraw.
  _externalWrite = pf::writeFileAtomic(
      pf::placePath(pf::Place::Documents, std::filesystem::path(DIRECTORY) / "support.tss"), "",
      kLog);
  restoreCache();
  _ticker = std::make_shared<pf::Sprite>();
  _ticker->addEventListener(pf::ev::ENTER_FRAME, [this](pf::Event&) { onTick(); });
}

MoreGamesApp::~MoreGamesApp() {
  *_alive = false;
  _iconLoaderLoadingNowDic.clear();
}

std::filesystem::path MoreGamesApp::cacheDir() const {
  return pf::placePath(_externalWrite ? pf::Place::Documents : pf::Place::App, DIRECTORY);
}

std::filesystem::path MoreGamesApp::entryDir(const GameInfo& gi) const {
  // Campaign 12, game 7 lives in 12/7 under the cache folder. restoreCache() builds the same path
  // by splitting the key "12_7", so the two must change together.
  return cacheDir() / std::to_string(gi.campaign_id) / std::to_string(gi.id_game);
}

std::filesystem::path MoreGamesApp::listFile() const {
  // An empty path means "no list file"; restoreCache() and writeList() both test for it. Only the
  // list is kept per game key: the entry folders below cacheDir() do not depend on it.
  if (!fileNameSafe(_key)) return {};
  return cacheDir() / ("list_" + _key + ".jsn");
}

// ------------------------------------------------------------------ the cached list

void MoreGamesApp::restoreCache() {
  std::filesystem::path file = listFile();
  if (file.empty()) {
    logLine("the game key cannot name a cache file; no list is cached");
    return;
  }
  pf::ReadResult r = pf::readStringFile(file);
  // A missing or empty file ends here silently; only a file that is there but cannot be read is
  // logged.
  if (r.status != pf::ReadStatus::Ok || r.bytes.empty()) {
    if (r.status == pf::ReadStatus::Unreadable || r.status == pf::ReadStatus::TooLarge)
      logLine("the cached list cannot be read; it is ignored");
    return;
  }
  for (const std::string& key : splitComma(r.bytes)) {
    if (!isEntryKey(key)) {
      logLine("cached list: skipped the key '" + lumi::clipForLog(key, 40) + "'");
      continue;
    }
    // The first mention of a key wins, which keeps _viewList free of duplicates.
    if (_dicList.count(key)) continue;
    size_t us = key.find('_');
    std::filesystem::path info = cacheDir() / key.substr(0, us) / key.substr(us + 1) / "info.jsn";
    pf::ReadResult ir = pf::readStringFile(info);
    if (ir.status != pf::ReadStatus::Ok || ir.bytes.empty()) continue;
    // This default is the reason logged when the text parses but fromRecord() still refuses it.
    std::string why = "not a JSON object";
    nlohmann::json rec = pf::json::parse(ir.bytes, &why);
    auto gi = GameInfo::fromRecord(rec, true);
    if (!gi) {
      logLine("cached entry " + key + ": its info file is " + why + "; skipped");
      continue;
    }
    // The folder names the entry: an info file that says otherwise is not trusted.
    if (gi->key() != key) {
      logLine("cached entry " + key + ": its info file names another entry; skipped");
      continue;
    }
    _dicList[key] = gi;
    _viewList.push_back(key);
    if (gi->icon_loaded)
      loadIconFromCache(gi);
    else
      queueDownload(gi);
  }
  LumiRoute::moreGamesEnable = !_viewList.empty();
  _view->redraw(_viewList);
}

// Writes the keys as "1_2,3_4", the form splitComma() takes apart. No keys gives an empty file,
// which restoreCache() treats as no list.
void MoreGamesApp::writeList(const std::vector<std::string>& keys) {
  std::filesystem::path file = listFile();
  if (file.empty()) return;
  std::string text;
  for (size_t i = 0; i < keys.size(); ++i) text += (i ? "," : "") + keys[i];
  pf::writeStringFile(file, text, kLog);
}

// Merges a server list into the current one. Entries the server no longer names stay in _dicList
// and _viewList for this run, but the written file leaves them out, so the next start does not
// restore them.
void MoreGamesApp::newGamesListFromServer(const nlohmann::json& list) {
  if (!list.is_object() || !list.contains("games") || !list["games"].is_array()) return;
  const auto& games = list["games"];
  long long total =
      lumi::isInteger(list.value("total", nlohmann::json())) ? list["total"].get<long long>() : 0;
  // With 3 entries sent, a total of 5 reads 3 and a total of 2 reads 2. A total that is absent,
  // negative or not an integer reads none.
  size_t count = total > 0 ? size_t(std::min<long long>(total, (long long)games.size())) : 0;
  if (total > (long long)games.size())
    logLine("more-games list: total " + std::to_string(total) + " but " +
            std::to_string(games.size()) + " entries; reading those");
  bool changed = false;
  std::vector<std::string> keys;
  for (size_t i = 0; i < count; ++i) {
    auto gi = GameInfo::fromRecord(games[i], false);
    if (!gi) {
      logLine("more-games list: entry " + std::to_string(i) + " is not an object; skipped");
      continue;
    }
    // Ids name the cache folders: a text, a fraction or a number past 32 bits would be read
    // as another entry's number (two entries sharing one folder), so such an entry is skipped.
    const nlohmann::json& e = games[i];
    for (const char* id : {"campaign_id", "id_game"}) {
      if (!lumi::int32Of(e.value(id, nlohmann::json()))) {
        logLine("more-games list: entry " + std::to_string(i) + ": " + id + " " +
                lumi::clipForLog(e.value(id, nlohmann::json()).dump(), 40) +
                " is not a 32-bit integer; skipped");
        // The null record carries the refusal out of this inner loop, where a continue would only
        // move on to the next id.
        gi = nullptr;
        break;
      }
    }
    if (!gi) continue;
    std::string key = gi->key();
    if (!isEntryKey(key)) {
      logLine("more-games list: entry " + key + " has a negative number; skipped");
      continue;
    }
    if (std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
    keys.push_back(key);
    auto it = _dicList.find(key);
    if (it == _dicList.end()) {
      changed = true;
      _dicList[key] = gi;
      // Set ahead of the disk attempt because loadIconFromCache() only ever lowers the flag: on
      // failure it clears it and queues a download.
      gi->icon_loaded = true;
      loadIconFromCache(gi);
    } else if (iconVersionNewer(gi->icon_last_update, it->second->icon_last_update) ||
               gi->featured != it->second->featured) {
      changed = true;
      // The queue and the loader map find a record by its address, so the old record must be
      // removed from both before it is replaced. A change of featured alone also takes this path;
      // with neither change the old record stays, bitmap included.
      unqueue(it->second.get());
      forgetLoader(it->second.get());
      it->second = gi;
      queueDownload(gi);
    }
  }
  // An entry that dropped out also counts as a change, or the file would go on naming it.
  for (auto& [key, gi] : _dicList)
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) changed = true;
  if (changed) writeList(keys);
  // New keys go to the end and known ones keep their place, so the display order can differ from
  // the server's order, which is the one saved.
  for (const std::string& key : keys)
    if (std::find(_viewList.begin(), _viewList.end(), key) == _viewList.end())
      _viewList.push_back(key);
  _view->redraw(_viewList);
}

// Gives null for an index out of range, so callers must check the result.
std::shared_ptr<GameInfo> MoreGamesApp::getGameInfo(int index) const {
  if (index < 0 || size_t(index) >= _viewList.size()) return nullptr;
  auto it = _dicList.find(_viewList[size_t(index)]);
  return it != _dicList.end() ? it->second : nullptr;
}

void MoreGamesApp::show(pf::DisplayObject* clip) { _view->show(clip); }

bool MoreGamesApp::hide() {
  bool was = _view->visible();
  // Raised before the view is hidden, so listeners run while the screen still counts as visible.
  // Nothing is raised if it was hidden already.
  if (was) LumiRoute::DISPACHER.dispatchEvent(pf::Event(LumiRoute::MOREAPPS_DISMISSED));
  _view->setVisible(false);
  return was;
}

// ------------------------------------------------------------------ icons

pf::ImageLoader& MoreGamesApp::loaderFor(const GameInfo* gi) {
  auto& slot = _iconLoaderLoadingNowDic[gi];
  if (!slot) slot = std::make_unique<pf::ImageLoader>();
  return *slot;
}

void MoreGamesApp::forgetLoader(const GameInfo* gi) {
  auto it = _iconLoaderLoadingNowDic.find(gi);
  if (it == _iconLoaderLoadingNowDic.end()) return;
  // The loader may be the one whose callback runs now: it is dropped after the callback.
  // Destroying it drops anything it still had on its way.
  std::shared_ptr<pf::ImageLoader> loader(std::move(it->second));
  _iconLoaderLoadingNowDic.erase(it);
  pf::Runtime::instance().post([loader] {});
}

void MoreGamesApp::loadIconFromCache(const std::shared_ptr<GameInfo>& gi) {
  pf::ReadResult r = pf::readFile(entryDir(*gi) / "ico.ibm", 2 << 20);
  if (r.status != pf::ReadStatus::Ok || r.bytes.empty()) {
    // The flag must be cleared first: queueDownload() returns at once for a record marked as
    // loaded.
    gi->icon_loaded = false;
    queueDownload(gi);
    return;
  }
  std::weak_ptr<bool> alive = _alive;
  loaderFor(gi.get()).loadBytes(
      std::move(r.bytes),
      [this, alive, gi](pf::BitmapDataPtr bmp) {
        // The callback may run after this object is gone, so the weak pointer is tested before any
        // member is touched.
        if (alive.expired()) return;
        forgetLoader(gi.get());
        if (bmp) {
          gi->icon_bmp = bmp;
          _view->redraw(_viewList);
        } else {
          gi->icon_loaded = false;
          queueDownload(gi);
        }
      },
      [this, alive, gi](const std::string& why) {
        if (alive.expired()) return;
        forgetLoader(gi.get());
        logLine("cached icon of " + gi->key() + " does not decode (" + why + "); fetching it");
        gi->icon_loaded = false;
        queueDownload(gi);
      },
      iconLimits());
}

void MoreGamesApp::queueDownload(const std::shared_ptr<GameInfo>& gi) {
  if (gi->icon_loaded) return;
  if (std::find(_iconLoaderNeedArr.begin(), _iconLoaderNeedArr.end(), gi) !=
      _iconLoaderNeedArr.end())
    return;
  // A refused address leaves the entry in the list, just without a download.
  if (!pf::net::secureAddress(gi->icon_url)) {
    logLine("icon of " + gi->key() + ": the address '" + lumi::clipForLog(gi->icon_url, 80) +
            "' is not https; not fetched");
    return;
  }
  _iconLoaderNeedArr.push_back(gi);
  // Staggers the first attempts, counted in frames. The size already includes this entry, so the
  // first waits 1 x ICON_LOADER_DELAY, the second 1.5 x and the third 2 x.
  gi->icon_load_timer = int32_t((1 + _iconLoaderNeedArr.size()) * ICON_LOADER_DELAY * 0.5);
}

void MoreGamesApp::unqueue(const GameInfo* gi) {
  _iconLoaderNeedArr.erase(std::remove_if(_iconLoaderNeedArr.begin(), _iconLoaderNeedArr.end(),
                                          [gi](const auto& e) { return e.get() == gi; }),
                           _iconLoaderNeedArr.end());
}

void MoreGamesApp::onTick() {
  _view->tick();
  // Walking backwards lets an erase leave the unvisited indexes in place. The bound is tested
  // again because a download that finishes inside startDownload() would shrink the queue.
  for (size_t i = _iconLoaderNeedArr.size(); i-- > 0;) {
    if (i >= _iconLoaderNeedArr.size()) continue;
    auto gi = _iconLoaderNeedArr[i];
    if (gi->icon_loaded) {
      _iconLoaderNeedArr.erase(_iconLoaderNeedArr.begin() + long(i));
      continue;
    }
    if (--gi->icon_load_timer <= 0) {
      // The wait grows with each attempt: after the first, the retries come 1, 3 and 6 delays
      // later. The entry stays queued meanwhile, so a failed load needs no requeueing.
      ++gi->icon_load_try;
      gi->icon_load_timer = gi->icon_load_try * ICON_LOADER_DELAY;
      startDownload(gi);
    }
  }
}

void MoreGamesApp::startDownload(const std::shared_ptr<GameInfo>& gi) {
  std::weak_ptr<bool> alive = _alive;
  loaderFor(gi.get()).loadUrl(
      gi->icon_url,
      [this, alive, gi](pf::BitmapDataPtr bmp) {
        if (alive.expired()) return;
        forgetLoader(gi.get());
        if (!bmp) return;  // an attempt that failed: the next one comes with the timer
        downloaded(gi, bmp);
      },
      [this, alive, gi](const std::string& why) {
        if (alive.expired()) return;
        forgetLoader(gi.get());
        logLine("icon of " + gi->key() + " (attempt " + std::to_string(gi->icon_load_try) +
                "): " + lumi::clipForLog(why, 120));
      },
      iconLimits());
}

void MoreGamesApp::downloaded(const std::shared_ptr<GameInfo>& gi, pf::BitmapDataPtr bmp) {
  // Done before the checks below, so even a record that has been replaced leaves the queue and is
  // not fetched again.
  unqueue(gi.get());
  if (gi->icon_loaded) return;
  // A newer record may have replaced this entry while its icon was on its way.
  auto it = _dicList.find(gi->key());
  // Compares the record itself, not just the key: old and new share one folder, and a late icon
  // would overwrite the newer entry's files.
  if (it == _dicList.end() || it->second != gi) return;
  // Set before toJson() so the saved record is written in its loaded state. If the picture below
  // then fails to be written, the next start finds no icon file and downloads it again.
  gi->icon_loaded = true;
  std::filesystem::path dir = entryDir(*gi);
  pf::writeStringFile(dir / "info.jsn", gi->toJson().dump(), kLog);
  gi->icon_bmp = bmp;
  _view->redraw(_viewList);
  // The icon is stored re-encoded as PNG, whatever format arrived, despite the file's extension.
  std::vector<uint8_t> png = pf::encodePng(*bmp);
  if (!png.empty()) pf::writeFileAtomic(dir / "ico.ibm", std::string(png.begin(), png.end()), kLog);
}
