// The desktop portal's file dialogs: org.freedesktop.portal.FileChooser on the session bus
// (GDBus). Desktops that run the portal (GNOME, KDE and others, sandboxed or not) show their own
// dialog this way, with nothing else installed.
#pragma once

#include <string>

#include "platform/device/file_dialog.h"

namespace pf {

// Asks the portal (SaveFile or OpenFile, after the request's mode) and waits, on the calling
// thread, for the request's "Response" signal; the calling thread's GLib context is its own
// meanwhile. `parentWindow` is the portal's parent window ("x11:HEX", or empty). Why no dialog
// was shown goes to the log ("[Dialog] ...") and the answer is NotShown.
FileDialogAnswer askPortal(const FileDialogRequest& request, const std::string& parentWindow);

// The session bus address: $DBUS_SESSION_BUS_ADDRESS, else the user bus socket
// ($XDG_RUNTIME_DIR/bus) when it exists; empty when there is none. Never starts a bus.
std::string sessionBusAddress();

}  // namespace pf
