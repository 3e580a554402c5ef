// The publisher's games that have run on this device. The list lives in the game's private
// storage, in the user's documents and home folders (shared by all the publisher's games, when
// they can be written) and in a local storage record; each start merges them all and adds this
// game's key.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

class StorageInstalledGames {
 public:
  static constexpr const char* DIRECTORY = "lumirouteinstalledList";
  static constexpr const char* FILE_NAME = "installedGames.str";
  static constexpr int DIR_APP = 0;
  static constexpr int DIR_DOC = 1;
  static constexpr int DIR_USER = 2;

  // Loads and merges every place, then adds `key` (saving only when it was missing).
  explicit StorageInstalledGames(const std::string& key);

  // The keys joined by ","; empty for an empty list.
  std::string istalledGames() const;
  const std::vector<std::string>& list() const { return _istalledGames; }
  bool externalWrite() const { return _externalWrite; }

  // The file of a place (DIR_APP, DIR_DOC, DIR_USER).
  static std::filesystem::path placeFile(int dir);
  // The game-key form: 32 lowercase hexadecimal characters.
  static bool isGameKey(const std::string& s);

 private:
  void load();
  void merge(const std::string& text);
  std::string readPlace(int dir);
  void save();

  bool _externalWrite = false;
  std::vector<std::string> _istalledGames;
  // Places whose file exists but could not be read: they are never written over.
  std::array<bool, 3> _unreadable{};
};
