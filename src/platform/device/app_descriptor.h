// What the installed package says about the application (its descriptor, an XML manifest
// shipped with the build) and what the device says about itself (its manufacturer text).
#pragma once

#include <optional>
#include <string>

namespace pf {

// The application descriptor's text: the build's own copy (made by CMake from
// assets/application.xml with the store of the build applied), else the one in the assets
// folder; "" when neither can be read (logged once).
std::string applicationDescriptorXml();
// Tests replace the descriptor; none restores the build's.
void setApplicationDescriptorOverride(std::optional<std::string> xml);

// The descriptor's application identifier (its root's `id` child, "com.example.game"), ""
// when it has none.
std::string applicationId();
// Its version (`versionNumber`), "" when it has none.
std::string applicationVersion();

// The device's manufacturer text ("Linux 6.1.0 x86_64" on a desktop; a phone build answers
// its platform's, which on iOS contains "iOS").
std::string deviceManufacturer();
// Tests pretend another device; "" restores the real one.
void setDeviceManufacturerOverride(const std::string& text);

}  // namespace pf
