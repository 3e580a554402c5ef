/*
 * Converts whole strings between cases through one helper over GLib.
 */
#include "platform/text/text_case.h"

#include <glib.h>

namespace pf::text {
namespace {

std::string mapped(const std::string& in, bool up) {
  // GLib's case functions require valid UTF-8, so this check comes first.
  if (!g_utf8_validate(in.data(), gssize(in.size()), nullptr)) return in;
  gchar* r = up ? g_utf8_strup(in.data(), gssize(in.size()))
                : g_utf8_strdown(in.data(), gssize(in.size()));
  // Copied because GLib's buffer must be freed here.
  std::string out = r ? r : in;
  g_free(r);
  return out;
}

}  // namespace

std::string upperCase(const std::string& utf8) { return mapped(utf8, true); }
std::string lowerCase(const std::string& utf8) { return mapped(utf8, false); }

}  // namespace pf::text
