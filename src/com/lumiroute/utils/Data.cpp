/*
 * Opens the named record anew on each call, so nothing is cached here; save() flushes at once.
 */
#include "com/lumiroute/utils/Data.h"

#include "platform/storage/local_store.h"

void Data::save(const std::string& key, const nlohmann::json& value) {
  auto rec = pf::LocalRecord::getLocal(NAME);
  rec->data()[key] = value;
  rec->flush();
}

nlohmann::json Data::load(const std::string& key) {
  auto rec = pf::LocalRecord::getLocal(NAME);
  const auto& d = rec->data();
  // A record whose root is no object reads as empty.
  if (!d.is_object()) return nullptr;
  auto it = d.find(key);
  return it != d.end() ? *it : nlohmann::json();
}

void Data::clear() { pf::LocalRecord::getLocal(NAME)->clear(); }
