/*
 * Finds the application's XML descriptor and reads single values from its root, and builds a text
 * describing the device. Both answers look first at an override kept in a function-local static.
 * Nothing parsed is cached, so a changed override shows in the next call.
 */
#include "platform/device/app_descriptor.h"

#include <sys/utsname.h>

#include "platform/data/xml.h"
#include "platform/log.h"
#include "platform/storage/files.h"
#include "platform/storage/paths.h"

namespace pf {

namespace {
std::optional<std::string>& descriptorOverride() {
  static std::optional<std::string> o;
  return o;
}
std::string& manufacturerOverride() {
  static std::string o;
  return o;
}
}  // namespace

std::string applicationDescriptorXml() {
  // Tests whether an override is set, not its content: an empty string still counts and hides the
  // files.
  if (descriptorOverride()) return *descriptorOverride();
  std::vector<std::filesystem::path> places;
#ifdef COLOURING_APP_DESCRIPTOR
  places.emplace_back(COLOURING_APP_DESCRIPTOR);
#endif
  places.push_back(assetsDirectory() / "application.xml");
  for (const auto& file : places) {
    ReadResult r = readFile(file, 1 << 20);
    if (r.status == ReadStatus::Ok) return r.bytes;
  }
  static bool logged = false;
  if (!logged) devLog("[Descriptor] no application descriptor could be read");
  logged = true;
  return "";
}

void setApplicationDescriptorOverride(std::optional<std::string> xml) {
  descriptorOverride() = std::move(xml);
}

namespace {
// Searches in the root's own namespace, whatever its URI, so a descriptor with another namespace
// URI still works. Malformed XML and a missing child both give "".
std::string descriptorChild(const std::string& name) {
  auto doc = xml::Document::parse(applicationDescriptorXml());
  if (!doc) return "";
  xml::Node root = doc->root();
  return root.child(name, root.namespaceUri()).text();
}
}  // namespace

std::string applicationId() { return descriptorChild("id"); }
std::string applicationVersion() { return descriptorChild("versionNumber"); }

std::string deviceManufacturer() {
  if (!manufacturerOverride().empty()) return manufacturerOverride();
  struct utsname u {};
  if (uname(&u) != 0) return "Linux";
  return std::string(u.sysname) + " " + u.release + " " + u.machine;
}

void setDeviceManufacturerOverride(const std::string& text) { manufacturerOverride() = text; }

}  // namespace pf
