/*
 * Keeps drawing slots on disk, one CBOR file per slot, and turns them back into records. Writing
 * encodes a record and replaces its file, or removes the file when there is nothing to keep.
 * Reading treats the file as untrusted input: size, structure, colours and snapshot are checked
 * before a record is made, so a caller gets a complete record or null.
 */
#include "app/SlotStore.h"

#include <nlohmann/json.hpp>

#include "canvas/PublicData.h"
#include "platform/log.h"
#include "platform/media/image_decode.h"
#include "platform/media/image_encode.h"
#include "platform/storage/files.h"
#include "platform/storage/local_store.h"

namespace slotstore {

namespace {

constexpr const char* kLog = "[Slots] ";
constexpr int kSnapshotSide = 655;
// Numbers 0 to 9 stand for pictures of the game; 10 itself is the mark of a family's page and
// demands a `page` key.
constexpr int kPictures = 10;
// A slot is a snapshot PNG (well under 2 MB) and a few hundred colours.
constexpr size_t kMaxSlotBytes = 4 << 20;

// The content key of a family's page: lower-case hex, as the page library makes it.
bool isPageKey(const std::string& key) {
  // Capital letters fail as well, so a key has a single spelling.
  return !key.empty() && key.size() <= 64 &&
         key.find_first_not_of("0123456789abcdef") == std::string::npos;
}

}  // namespace

std::filesystem::path slotFile(int slot) {
  return pf::privateStorageDir() / "slots" / ("slot-" + std::to_string(slot) + ".cbor");
}

std::string encode(const SlotRecord& rec) {
  using nlohmann::json;
  // The empty string means "nothing to keep", which `write` turns into removing the file.
  if (!rec.btData || !rec.curDrawId) return {};
  json j = json::object();
  // A family's page is kept by its content key: its place on the strip may change by the
  // next run, its content not.
  j["picture"] = rec.page.empty() ? *rec.curDrawId : kPictures;
  if (!rec.page.empty()) j["page"] = rec.page;
  // An entry without a colour is stored as null rather than left out, so the entries after it keep
  // their index.
  json colours = json::array();
  if (rec.colorArr)
    for (const auto& c : *rec.colorArr) colours.push_back(c ? json(*c) : json(nullptr));
  j["colors"] = colours;
  j["snapshot"] = json::binary(pf::encodePng(*rec.btData));
  std::vector<uint8_t> bytes = json::to_cbor(j);
  return std::string(bytes.begin(), bytes.end());
}

std::shared_ptr<SlotRecord> decode(const std::string& bytes, const std::string& source) {
  using nlohmann::json;
  auto refuse = [&](const std::string& why) {
    pf::devLog(std::string(kLog) + source + " is not a kept slot (" + why + "): the slot is empty");
    return nullptr;
  };
  // The two flags demand that the input ends with the value, and make a parse error a discarded
  // value instead of an exception.
  json j = json::from_cbor(bytes, true, false);
  if (j.is_discarded() || !j.is_object()) return refuse("not CBOR of a slot");
  auto picture = j.find("picture");
  if (picture == j.end() || !picture->is_number_integer() || picture->get<int64_t>() < 0 ||
      picture->get<int64_t>() > kPictures)
    return refuse("no picture number");
  std::string page;
  if (picture->get<int64_t>() == kPictures) {
    auto key = j.find("page");
    if (key == j.end() || !key->is_string() || !isPageKey(key->get<std::string>()))
      return refuse("no page key");
    page = key->get<std::string>();
  }
  auto colours = j.find("colors");
  if (colours == j.end() || !colours->is_array() || colours->size() > 100000)
    return refuse("no colours");
  auto snapshot = j.find("snapshot");
  if (snapshot == j.end() || !snapshot->is_binary()) return refuse("no snapshot");
  std::vector<std::optional<uint32_t>> arr;
  for (const json& c : *colours) {
    // The value is compared at 64 bits before it is narrowed, so 0x100000000 is refused instead of
    // turning into 0. Negative numbers and fractions are refused too.
    if (c.is_null()) {
      arr.push_back(std::nullopt);
    } else if (c.is_number_unsigned() && c.get<uint64_t>() <= 0xFFFFFF) {
      arr.push_back(uint32_t(c.get<uint64_t>()));
    } else {
      return refuse("a colour out of range");
    }
  }
  const auto& png = snapshot->get_binary();
  std::string error;
  pf::ImageLimits limits;
  limits.maxBytes = kMaxSlotBytes;
  pf::BitmapDataPtr image = pf::decodeImage(std::string(png.begin(), png.end()), limits, &error);
  if (!image) return refuse("snapshot: " + error);
  // The decoder accepts other dimensions, so the fixed side is tested here.
  if (image->width() != kSnapshotSide || image->height() != kSnapshotSide)
    return refuse("a snapshot of the wrong size");
  auto rec = std::make_shared<SlotRecord>();
  rec->curDrawId = int(picture->get<int64_t>());
  rec->page = std::move(page);
  rec->colorArr = std::move(arr);
  rec->btData = image;
  return rec;
}

bool write(int slot, const SlotRecord& rec) {
  std::filesystem::path file = slotFile(slot);
  std::string bytes = encode(rec);
  if (bytes.empty()) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
    // Removing a file that is not there sets no error, so writing an empty record to an empty slot
    // succeeds.
    return !ec;
  }
  return pf::writeFileAtomic(file, bytes, kLog);
}

std::shared_ptr<SlotRecord> read(int slot) {
  std::filesystem::path file = slotFile(slot);
  pf::ReadResult r = pf::readFile(file, kMaxSlotBytes);
  switch (r.status) {
    // No log line here: a missing file is the ordinary state of an unused slot.
    case pf::ReadStatus::Missing:
      return nullptr;
    case pf::ReadStatus::Unreadable:
      pf::devLog(std::string(kLog) + file.string() + " cannot be read: the slot is empty");
      return nullptr;
    case pf::ReadStatus::TooLarge:
      pf::devLog(std::string(kLog) + file.string() + " is too large for a slot: the slot is empty");
      return nullptr;
    case pf::ReadStatus::Ok:
      break;
  }
  return decode(r.bytes, file.string());
}

void removeAll() {
  std::error_code ec;
  std::filesystem::path dir = pf::privateStorageDir() / "slots";
  // Each call sets `ec` anew, so a failure at one slot does not stop the others.
  for (int i = 0; i < kSlots; ++i) std::filesystem::remove(slotFile(i), ec);
  // Temporaries of writes that were cut short go too.
  for (auto it = std::filesystem::directory_iterator(dir, ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
    if (it->path().filename().string().rfind("slot-", 0) == 0)
      std::filesystem::remove(it->path(), ec);
  // This removes the folder only when it is empty; a file with another name in it keeps it in
  // place.
  std::filesystem::remove(dir, ec);
}

}  // namespace slotstore
