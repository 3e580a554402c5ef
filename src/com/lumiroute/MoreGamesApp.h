// The more-games list: the entries known in this run, their order on screen, the file cache
// shared with the publisher's other games, and the icon downloads.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "com/lumiroute/GameInfo.h"

namespace pf {
class DisplayObject;
class ImageLoader;
class Sprite;
}  // namespace pf

class View;

class MoreGamesApp {
 public:
  static constexpr const char* DIRECTORY = "lumiroutemoreApps";
  static constexpr int ICON_LOADER_DELAY = 30;  // the download back-off step, in frame ticks
  // Icons larger than this, or files over 2 MiB, are refused.
  static constexpr int ICON_MAX_SIZE = 1024;

  using ClickFn = std::function<void(const GameInfo&)>;
  // Makes the (hidden) screen, restores the cached list and starts the download queue.
  MoreGamesApp(std::string key, ClickFn click);
  ~MoreGamesApp();
  MoreGamesApp(const MoreGamesApp&) = delete;
  MoreGamesApp& operator=(const MoreGamesApp&) = delete;

  // A more-games list from the server (already checked: `games` a list, `total` an integer).
  void newGamesListFromServer(const nlohmann::json& list);
  // The entry at this index of the rows' order, or null.
  std::shared_ptr<GameInfo> getGameInfo(int index) const;
  void show(pf::DisplayObject* clip);
  // Hides the screen; whether it was shown.
  bool hide();

  View& view() { return *_view; }
  const std::vector<std::string>& viewList() const { return _viewList; }
  const std::map<std::string, std::shared_ptr<GameInfo>>& dicList() const { return _dicList; }
  size_t queueSize() const { return _iconLoaderNeedArr.size(); }
  size_t loadsInProgress() const { return _iconLoaderLoadingNowDic.size(); }
  bool externalWrite() const { return _externalWrite; }
  // The cache folder, and an entry's folder in it.
  std::filesystem::path cacheDir() const;
  std::filesystem::path entryDir(const GameInfo& gi) const;
  std::filesystem::path listFile() const;

 private:
  void restoreCache();
  void onTick();
  void queueDownload(const std::shared_ptr<GameInfo>& gi);
  void unqueue(const GameInfo* gi);
  void startDownload(const std::shared_ptr<GameInfo>& gi);
  void downloaded(const std::shared_ptr<GameInfo>& gi, std::shared_ptr<pf::BitmapData> bmp);
  void loadIconFromCache(const std::shared_ptr<GameInfo>& gi);
  void forgetLoader(const GameInfo* gi);
  pf::ImageLoader& loaderFor(const GameInfo* gi);
  void writeList(const std::vector<std::string>& keys);

  std::string _key;
  ClickFn _click;
  bool _externalWrite = false;
  std::unique_ptr<View> _view;
  std::map<std::string, std::shared_ptr<GameInfo>> _dicList;
  std::vector<std::string> _viewList;
  std::vector<std::shared_ptr<GameInfo>> _iconLoaderNeedArr;
  // Cache decodes and downloads in progress, each noted against its entry.
  std::map<const GameInfo*, std::unique_ptr<pf::ImageLoader>> _iconLoaderLoadingNowDic;
  std::shared_ptr<pf::Sprite> _ticker;  // hears the frame tick
  std::shared_ptr<bool> _alive;
};
