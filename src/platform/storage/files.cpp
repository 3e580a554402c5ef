/*
 * Maps the three storage places to folders, and reads and writes files in them. placePath refuses
 * relative names that could leave a place and appends the others to placeDir; the read and write
 * functions take any path and do not check the place. The single-string file is a layer on top:
 * writeStringFile checks and frames a text for writeFileAtomic, and readStringFile unpacks what
 * readFile returns. adoptLegacyFolder has to run before code that expects the old files in their
 * new place. The only state kept between calls is its set of folders already tried.
 */
#include "platform/storage/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <system_error>

#include "platform/log.h"
#include "platform/storage/local_store.h"
#include "platform/storage/paths.h"

namespace pf {
namespace {

std::filesystem::path homeDir() {
  // A relative HOME is passed over like a missing one: paths built on it would shift with the
  // working folder.
  if (const char* h = std::getenv("HOME"); h && h[0] == '/') return h;
  devLog("[Storage] HOME is not set; using the current folder as home");
  return std::filesystem::current_path();
}

// The documents folder as xdg-user-dir finds it: $XDG_DOCUMENTS_DIR, then the line
// XDG_DOCUMENTS_DIR="..." of user-dirs.dirs (a path under $HOME, or absolute), then ~/Documents.
std::filesystem::path documentsDir() {
  if (const char* d = std::getenv("XDG_DOCUMENTS_DIR"); d && d[0] == '/') return d;
  std::filesystem::path home = homeDir();
  std::filesystem::path configHome = home / ".config";
  if (const char* c = std::getenv("XDG_CONFIG_HOME"); c && c[0] == '/') configHome = c;
  std::ifstream in(configHome / "user-dirs.dirs");
  std::string line;
  // The first line that starts with the key decides; indented or commented lines do not match at
  // position 0. Without the file getline fails at once and ~/Documents is the answer.
  while (std::getline(in, line)) {
    const std::string key = "XDG_DOCUMENTS_DIR=\"";
    if (line.rfind(key, 0) != 0) continue;
    size_t end = line.find('"', key.size());
    if (end == std::string::npos) break;
    std::string value = line.substr(key.size(), end - key.size());
    // "$HOME/" is six characters, so "$HOME/Papers" gives home / "Papers". No other variable is
    // expanded: such a value ends at ~/Documents.
    if (value.rfind("$HOME/", 0) == 0) return home / value.substr(6);
    if (value == "$HOME") break;  // documents in home itself means "no documents folder"
    if (!value.empty() && value[0] == '/') return value;
    break;
  }
  return home / "Documents";
}

// Decodes each sequence to its code point, because the bit patterns of the bytes alone do not show
// an overlong form. E2 82 AC gives 0x2, 0x82, then 0x20AC, which is at least 0x800 and passes; C0
// 80 gives 0, below 0x80, and fails. An empty text is valid.
bool validUtf8(const std::string& s) {
  size_t i = 0, n = s.size();
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int extra;
    uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // The last continuation byte sits at i + extra and must exist before the loop below reads it;
    // a text cut inside a character fails here.
    if (i + extra >= n) return false;
    for (int k = 1; k <= extra; ++k) {
      unsigned char d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    static const uint32_t least[] = {0, 0x80, 0x800, 0x10000};
    if (cp < least[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

}  // namespace

std::filesystem::path placeDir(Place place) {
  auto root = storageRootOverride();
  switch (place) {
    case Place::App:
      return privateStorageDir();
    case Place::Documents:
      // Without a redirected root Documents and Home are one folder, so the same relative name in
      // both is the same file; under a redirected root they are apart.
      return root ? *root / "Documents" : storageRoot() / kSharedFolderName;
    case Place::Home:
      return root ? *root / "home" : storageRoot() / kSharedFolderName;
  }
  return privateStorageDir();
}

std::vector<std::filesystem::path> legacyPlaceDirs(Place place) {
  // With no legacy folders to visit, adoptLegacyFolder leaves the real home and documents alone in
  // a redirected run.
  if (storageRootOverride()) return {};
  switch (place) {
    case Place::Documents:
      return {documentsDir()};
    case Place::Home:
      return {homeDir()};
    case Place::App:
      break;
  }
  return {};
}

int adoptLegacyFolder(Place place, const std::filesystem::path& relative) {
  namespace fs = std::filesystem;
  fs::path target = placePath(place, relative);
  if (target.empty()) return 0;
  static std::set<std::string> done;
  int moved = 0;
  for (const fs::path& legacy : legacyPlaceDirs(place)) {
    fs::path old = legacy / relative;
    // Marked before any work, so a folder that is absent or fails now is not tried again until the
    // next run.
    if (!done.insert(old.string()).second) continue;
    std::error_code ec;
    // If both paths lead to one directory, say through a link, every file would count as already
    // present and remove_all would then delete them.
    if (!fs::is_directory(old, ec) || fs::equivalent(old, target, ec)) continue;
    fs::create_directories(target, ec);
    // Paths are gathered before the first move, since renaming files out of a tree during the walk
    // could disturb the iterator.
    std::vector<fs::path> files;
    for (fs::recursive_directory_iterator it(old, ec), end; !ec && it != end; it.increment(ec))
      if (it->is_regular_file(ec)) files.push_back(it->path());
    int failed = 0;
    for (const fs::path& f : files) {
      fs::path to = target / fs::relative(f, old, ec);
      std::error_code e2;
      if (fs::exists(to, e2)) continue;  // the new place's own file wins
      fs::create_directories(to.parent_path(), e2);
      fs::rename(f, to, e2);
      if (e2) {  // another file system: copy, then remove
        e2.clear();
        fs::copy_file(f, to, e2);
        if (!e2) fs::remove(f, e2);
      }
      if (!e2)
        ++moved;
      else
        ++failed;
    }
    if (failed) {
      devLog("[Storage] " + std::to_string(failed) + " file(s) of " + old.string() +
             " could not be moved; the old folder stays");
      continue;
    }
    // What is left (files the new place already had, empty folders) goes with the old folder.
    std::error_code e3;
    fs::remove_all(old, e3);
    devLog("[Storage] moved " + std::to_string(moved) + " file(s) from " + old.string() + " to " +
           target.string());
  }
  return moved;
}

std::filesystem::path placePath(Place place, const std::filesystem::path& relative) {
  if (relative.empty() || relative.is_absolute() || relative.has_root_name()) return {};
  // Whole components are compared: "a..b" passes, while "a/../b" is refused even though it would
  // stay inside.
  for (const auto& part : relative)
    if (part == "..") return {};
  return placeDir(place) / relative;
}

bool writeFileAtomic(const std::filesystem::path& file, const std::string& bytes,
                     const std::string& logPrefix) {
  if (file.empty() || !file.has_filename()) {
    devLog(logPrefix + "no file name to write");
    return false;
  }
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) {
    devLog(logPrefix + "cannot create the folder of " + file.string() + ": " + ec.message());
    return false;
  }
  // The temporary sits in the target's own folder because rename cannot cross file systems.
  // mkstemp fills in the X's in place, so tmpl then holds the real name for rename and unlink.
  std::string tmpl = file.string() + ".tmp-XXXXXX";
  int fd = ::mkstemp(tmpl.data());
  if (fd < 0) {
    devLog(logPrefix + "cannot write " + file.string() + ": " + std::strerror(errno));
    return false;
  }
  bool ok = true;
  size_t done = 0;
  // write may take only part of the bytes, so done advances by what it took. A result of 0 counts
  // as failure, which keeps the loop from spinning.
  while (ok && done < bytes.size()) {
    ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0)
      ok = false;
    else
      done += size_t(w);
  }
  int err = ok ? 0 : errno;
  // Flushed before the rename, so that a crash cannot leave the final name on contents that never
  // reached the disk. err holds the first failure, because close and unlink may change errno.
  if (ok && ::fsync(fd) != 0) ok = false, err = errno;
  // Files of ours are the player's only: readable by them alone (mkstemp's 0600 stays).
  if (::close(fd) != 0 && ok) ok = false, err = errno;
  if (ok && ::rename(tmpl.c_str(), file.c_str()) != 0) ok = false, err = errno;
  if (!ok) {
    ::unlink(tmpl.c_str());
    devLog(logPrefix + "cannot write " + file.string() + ": " + std::strerror(err));
  }
  return ok;
}

ReadResult readFile(const std::filesystem::path& file, size_t maxBytes) {
  ReadResult r;
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) {
    r.status = errno == ENOENT || errno == ENOTDIR ? ReadStatus::Missing : ReadStatus::Unreadable;
    return r;
  }
  if (!S_ISREG(st.st_mode)) {
    r.status = ReadStatus::Unreadable;
    return r;
  }
  if (size_t(st.st_size) > maxBytes) {
    r.status = ReadStatus::TooLarge;
    return r;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    r.status = ReadStatus::Unreadable;
    return r;
  }
  // Read to the end, but never past the cap (the file may have grown since stat).
  std::string bytes;
  char buf[64 * 1024];
  // A short last block makes read fail yet still leaves bytes, hence the gcount test: 70,000 bytes
  // arrive as 65,536 and then 4,464, and the third read gets none and ends the loop.
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    bytes.append(buf, size_t(in.gcount()));
    if (bytes.size() > maxBytes) {
      r.status = ReadStatus::TooLarge;
      return r;
    }
  }
  if (in.bad()) {
    r.status = ReadStatus::Unreadable;
    return r;
  }
  r.status = ReadStatus::Ok;
  r.bytes = std::move(bytes);
  return r;
}

bool writeStringFile(const std::filesystem::path& file, const std::string& text,
                     const std::string& logPrefix) {
  if (text.size() > kMaxStringFileBytes) {
    devLog(logPrefix + "text of " + std::to_string(text.size()) + " bytes refused for " +
           file.string() + ": a string file holds at most 65535 bytes");
    return false;
  }
  if (!validUtf8(text)) {
    devLog(logPrefix + "text refused for " + file.string() + ": not UTF-8");
    return false;
  }
  std::string bytes;
  bytes.reserve(2 + text.size());
  // High byte first: 300 bytes is 0x012C, stored as 01 2C. The size check above keeps the count
  // within these two bytes.
  bytes += char((text.size() >> 8) & 0xFF);
  bytes += char(text.size() & 0xFF);
  bytes += text;
  return writeFileAtomic(file, bytes, logPrefix);
}

ReadResult readStringFile(const std::filesystem::path& file) {
  ReadResult r = readFile(file, 2 + kMaxStringFileBytes + 1);
  if (r.status == ReadStatus::TooLarge) {
    // Longer than any string file can be; whatever it is, it is not one.
    r.status = ReadStatus::Unreadable;
    return r;
  }
  if (r.status != ReadStatus::Ok) return r;
  const std::string& b = r.bytes;
  if (b.size() < 2) {
    r.status = ReadStatus::Unreadable;
    r.bytes.clear();
    return r;
  }
  size_t count = (size_t(static_cast<unsigned char>(b[0])) << 8) | static_cast<unsigned char>(b[1]);
  // Only a file shorter than its count is refused; bytes after the counted text are ignored.
  if (b.size() < 2 + count) {
    r.status = ReadStatus::Unreadable;
    r.bytes.clear();
    return r;
  }
  // A copy of its own, since b refers to r.bytes, which is replaced below.
  std::string text = b.substr(2, count);
  if (!validUtf8(text)) {
    r.status = ReadStatus::Unreadable;
    r.bytes.clear();
    return r;
  }
  r.bytes = std::move(text);
  return r;
}

}  // namespace pf
