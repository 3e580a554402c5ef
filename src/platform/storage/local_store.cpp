/*
 * Keeps named JSON records in memory and writes each back to its own file as a whole. getLocal
 * turns a name into a path and shares one object per path through a map of weak pointers; a new
 * object first sweeps old temporaries, then loads its file. Changes to data() reach the disk only
 * through flush. load decides what flush may do later: an unreadable file blocks writing, while
 * one that is missing, too large or malformed just leaves an empty record that the next flush
 * writes out.
 */
#include "platform/storage/local_store.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <system_error>

#include "platform/json.h"
#include "platform/log.h"
#include "platform/storage/paths.h"

namespace pf {
namespace {

// Record names become file names: letters, digits, '-', '_' and inner dots stay; everything
// else (and a leading dot) is written as %XX, so that no name can leave the folder.
std::string fileNameOf(const std::string& name) {
  // '%' itself is escaped too, so an escape cannot be confused with a literal name. "../x" becomes
  // "%2E.%2Fx.json": the leading dot and the slash are written as codes, the inner dot stays.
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

// Removes the temporaries ("NAME.json.tmp-PID") that a run killed while writing left behind:
// those of processes that are gone, and any under our own process id (a previous process that
// had it; this one writes none before the sweep). Once per folder and process.
void sweepStaleTemporaries(const std::filesystem::path& dir) {
  static std::set<std::filesystem::path> swept;
  if (!swept.insert(dir).second) return;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string n = it->path().filename().string();
    size_t at = n.rfind(".tmp-");
    if (at == std::string::npos || at + 5 >= n.size()) continue;
    std::string digits = n.substr(at + 5);
    // Nine digits at most keep stol and the pid_t conversion in range; a suffix that is not all
    // digits is not a process id, and that file stays.
    if (digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), ::isdigit)) continue;
    pid_t pid = pid_t(std::stol(digits));
    // Signal 0 sends nothing and only asks whether the process exists. EPERM means that it does
    // but belongs to another user, so its temporary may still be in use.
    bool alive = pid > 0 && pid != ::getpid() && (::kill(pid, 0) == 0 || errno == EPERM);
    if (alive) continue;
    std::error_code rm;
    if (std::filesystem::remove(it->path(), rm))
      devLog("[Storage] removed a temporary left by an interrupted write: " + it->path().string());
  }
}

// Weak pointers let a record die with its last holder. The key is the full path, so after the
// storage root changes the same name leads to a different record.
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
    // An entry whose record is gone fails to lock and is overwritten below by the fresh one.
    if (auto r = it->second.lock()) return r;
  }
  auto r = std::make_shared<LocalRecord>(name);
  open[file] = r;
  return r;
}

std::optional<nlohmann::json> parseRecord(std::string_view bytes, std::string* why) {
  std::string reason;
  if (!why) why = &reason;
  // Exactly 65,536 bytes still pass. The comma expression stores the reason and then yields the
  // empty result.
  if (bytes.size() > kMaxRecordBytes)
    return *why = "larger than " + std::to_string(kMaxRecordBytes / 1024) + " KB", std::nullopt;
  *why = "broken JSON";
  nlohmann::json j = pf::json::parse(bytes, why);
  if (j.is_discarded()) return std::nullopt;
  // Valid JSON such as [1, 2] is refused here, because setString indexes data_ by key, which an
  // array does not allow.
  if (!j.is_object()) return *why = "not an object", std::nullopt;
  return j;
}

// file_ is built from name_, not from the moved-out parameter, which relies on name_ being
// declared first in the class. The sweep has to come before any flush of this process in the
// folder, as it takes temporaries under our own id for leftovers.
LocalRecord::LocalRecord(std::string name)
    : name_(std::move(name)), file_(privateStorageDir() / "records" / fileNameOf(name_)) {
  sweepStaleTemporaries(file_.parent_path());
  load();
}

void LocalRecord::load() {
  // O_NONBLOCK keeps the open from hanging if the path is a pipe without a writer; the
  // regular-file check below then turns it away.
  int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  int err = errno;
  if (fd < 0) {
    if (err == ENOENT || err == ENOTDIR) return;  // no record yet
    unreadable_ = true;
  }
  std::string bytes;
  bool tooLarge = false;
  if (fd >= 0) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      err = S_ISREG(st.st_mode) ? errno : EINVAL;
      unreadable_ = true;
    } else if (size_t(st.st_size) > kMaxRecordBytes) {
      tooLarge = true;
    } else {
      // Read at most one byte past the limit: a file that grew meanwhile is still caught.
      char buf[8192];
      // A pass starts only at 65,536 bytes or fewer and adds at most 8,192, so the buffer never
      // exceeds 73,728 bytes.
      while (bytes.size() <= kMaxRecordBytes) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
          err = errno;
          unreadable_ = true;
          break;
        }
        if (n == 0) break;
        bytes.append(buf, size_t(n));
      }
      tooLarge = !unreadable_ && bytes.size() > kMaxRecordBytes;
    }
    ::close(fd);
  }
  if (unreadable_) {
    devLog("[Storage] record '" + name_ + "': cannot read " + file_.string() + " (" +
           std::strerror(err) + "); it is left untouched and not written in this run");
    return;
  }
  // unreadable_ stays false here and for malformed JSON below, so the next flush replaces that
  // file.
  if (tooLarge) {
    devLog("[Storage] record '" + name_ + "': " + file_.string() + " is larger than " +
           std::to_string(kMaxRecordBytes / 1024) + " KB, not a record; starting empty");
    return;
  }
  std::string why;
  auto j = parseRecord(bytes, &why);
  if (!j) {
    devLog("[Storage] record '" + name_ + "': " + file_.string() + " is not a record (" + why +
           "); starting empty");
    return;
  }
  data_ = std::move(*j);
}

std::optional<std::string> LocalRecord::getString(const std::string& key) const {
  auto it = data_.find(key);
  // Nothing is converted: a number stored under the key gives none, just like an absent key.
  if (it == data_.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

bool LocalRecord::flush() {
  if (unreadable_) {
    devLog("[Storage] record '" + name_ + "': not written, its file could not be read");
    return false;
  }
  std::error_code ec;
  std::filesystem::create_directories(file_.parent_path(), ec);
  if (ec) {
    devLog("[Storage] record '" + name_ + "': cannot make " + file_.parent_path().string() + ": " +
           ec.message());
    return false;
  }
  std::string body = data_.dump(1) + "\n";
  std::filesystem::path tmp = file_;
  // The process id keeps two running games from writing to the same temporary, and it is what the
  // sweep reads to tell whether the writer still lives.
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
  // The data is flushed before the rename gives it the record's name. After any failure up to
  // there the old file is still whole, and only the temporary is removed.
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
  // The values in memory are already gone at this point; only the file is spared.
  if (unreadable_) return;
  std::error_code ec;
  std::filesystem::remove(file_, ec);
}

}  // namespace pf
