#include "platform/storage/local_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/log.h"
#include "platform/storage/paths.h"

namespace pf {
namespace {

// Record names become file names: letters, digits, '-', '_' and inner dots stay; everything
// else (and a leading dot) is written as %XX, so that no name can leave the folder.
std::string fileNameOf(const std::string& name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    bool plain = std::isalnum(c) || c == '-' || c == '_' || (c == '.' && i > 0);
    if (plain) {
      out += char(c);
    } else {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  if (out.empty()) out = "%00";
  return out + ".json";
}

std::map<std::filesystem::path, std::weak_ptr<LocalRecord>>& openRecords() {
  static std::map<std::filesystem::path, std::weak_ptr<LocalRecord>> records;
  return records;
}

}  // namespace

std::filesystem::path privateStorageDir() { return storageRoot() / "colouring"; }

std::shared_ptr<LocalRecord> LocalRecord::getLocal(const std::string& name) {
  std::filesystem::path file = privateStorageDir() / "records" / fileNameOf(name);
  auto& open = openRecords();
  if (auto it = open.find(file); it != open.end()) {
    if (auto r = it->second.lock()) return r;
  }
  auto r = std::make_shared<LocalRecord>(name);
  open[file] = r;
  return r;
}

LocalRecord::LocalRecord(std::string name)
    : name_(std::move(name)), file_(privateStorageDir() / "records" / fileNameOf(name_)) {
  load();
}

void LocalRecord::load() {
  std::error_code ec;
  if (!std::filesystem::exists(file_, ec)) return;
  std::ifstream in(file_, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  if (!in.good() && !in.eof()) {
    devLog("[Storage] record '" + name_ + "': cannot read " + file_.string() + "; starting empty");
    return;
  }
  nlohmann::json j = nlohmann::json::parse(ss.str(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    devLog("[Storage] record '" + name_ + "': " + file_.string() +
           " is not a record (broken JSON); starting empty");
    return;
  }
  data_ = std::move(j);
}

std::optional<std::string> LocalRecord::getString(const std::string& key) const {
  auto it = data_.find(key);
  if (it == data_.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

bool LocalRecord::flush() {
  std::error_code ec;
  std::filesystem::create_directories(file_.parent_path(), ec);
  if (ec) {
    devLog("[Storage] record '" + name_ + "': cannot make " + file_.parent_path().string() + ": " +
           ec.message());
    return false;
  }
  std::string body = data_.dump(1) + "\n";
  std::filesystem::path tmp = file_;
  tmp += ".tmp-" + std::to_string(::getpid());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    devLog("[Storage] record '" + name_ + "': cannot write " + tmp.string());
    return false;
  }
  size_t done = 0;
  bool ok = true;
  while (done < body.size()) {
    ssize_t n = ::write(fd, body.data() + done, body.size() - done);
    if (n <= 0) {
      ok = false;
      break;
    }
    done += size_t(n);
  }
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (ok) {
    std::filesystem::rename(tmp, file_, ec);
    ok = !ec;
  }
  if (!ok) {
    devLog("[Storage] record '" + name_ + "': writing " + file_.string() + " failed");
    std::filesystem::remove(tmp, ec);
  }
  return ok;
}

void LocalRecord::clear() {
  data_ = nlohmann::json::object();
  std::error_code ec;
  std::filesystem::remove(file_, ec);
}

}  // namespace pf
