// Named records of keys and values that outlive a run (the game's settings and small state).
//
// Each record is one JSON file in the game's private storage folder. Values stay in memory
// until `flush()` writes the whole record at once (to a temporary file that is then renamed
// over the old one, so a crash never leaves half a record). A file that is not a record (broken
// JSON, not an object, larger than kMaxRecordBytes) is taken as an empty record, with one log
// line. A file that exists but cannot be read (permissions, an I/O error) is left alone: the
// record starts empty and is not written in this run, so the stored values survive.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace pf {

// The game's private storage folder: "colouring" under storageRoot() (the XDG data home, or
// the root a run redirected with `--data DIR`).
std::filesystem::path privateStorageDir();

// Records are a few hundred bytes; anything larger is not one of ours.
constexpr size_t kMaxRecordBytes = 64 * 1024;

// The values of a record file's bytes; none (with the reason in `why`) when they are not a
// record: too large, not JSON, nested too deep, not an object.
std::optional<nlohmann::json> parseRecord(std::string_view bytes, std::string* why = nullptr);

class LocalRecord {
 public:
  // The record of this name. While someone holds it, every call gives the same object; once
  // nobody does, the next call reads the file again.
  static std::shared_ptr<LocalRecord> getLocal(const std::string& name);

  const std::string& name() const { return name_; }
  const std::filesystem::path& file() const { return file_; }

  // The values; change them freely, then flush.
  nlohmann::json& data() { return data_; }
  const nlohmann::json& data() const { return data_; }

  // The string stored under `key`; none when absent or not a string.
  std::optional<std::string> getString(const std::string& key) const;
  void setString(const std::string& key, const std::string& value) { data_[key] = value; }

  // Writes the record to its file (atomically). False, with a log line, when it cannot (and
  // always for a record whose file could not be read).
  bool flush();
  // Empties the record and removes its file (the file stays when it could not be read).
  void clear();
  // The file exists but could not be read; it is left untouched in this run.
  bool unreadable() const { return unreadable_; }

  explicit LocalRecord(std::string name);

 private:
  void load();
  std::string name_;
  std::filesystem::path file_;
  nlohmann::json data_ = nlohmann::json::object();
  bool unreadable_ = false;
};

}  // namespace pf
