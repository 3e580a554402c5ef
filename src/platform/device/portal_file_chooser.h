// The desktop portal's save dialog: org.freedesktop.portal.FileChooser on the session bus
// (GDBus). Desktops that run the portal (GNOME, KDE and others, sandboxed or not) show their own
// dialog this way, with nothing else installed.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace pf {

struct PortalAnswer {
  enum Kind {
    NotShown,   // no session bus, no portal, or it failed: the caller tries something else
    Chosen,     // the user chose `path`
    Cancelled,  // the user closed the dialog
  } kind = NotShown;
  std::filesystem::path path;
};

// Asks where to save a file, suggesting `name` in `folder`; blocks until the user answers.
// Why a dialog was not shown goes to the log ("[Save] ...").
PortalAnswer askPortalSaveFile(const std::string& title, const std::string& name,
                               const std::filesystem::path& folder);

// Asks for files to open (several may be chosen), showing those that match `patterns`
// ("*.png") under the filter's name; blocks until the user answers.
struct PortalFiles {
  PortalAnswer::Kind kind = PortalAnswer::NotShown;
  std::vector<std::filesystem::path> files;
};
PortalFiles askPortalOpenFiles(const std::string& title, const std::string& filterName,
                               const std::vector<std::string>& patterns);

// What the window does while a save dialog is open, about every kDialogIdleMs: it answers the
// desktop (which would otherwise call it frozen) and shows its picture again. Saving blocks the
// game until the dialog closes; an empty function (the default, and headless) does nothing.
inline constexpr int kDialogIdleMs = 50;
void setDialogIdle(std::function<void()> idle);
void dialogIdle();

// The session bus address: $DBUS_SESSION_BUS_ADDRESS, else the user bus socket
// ($XDG_RUNTIME_DIR/bus) when it exists; empty when there is none. Never starts a bus.
std::string sessionBusAddress();

}  // namespace pf
