#include "platform/text/text_direction.h"

#include <pango/pango.h>

#include "platform/text/pango_text.h"

namespace pf::text {

Direction baseDirection(const std::string& utf8) {
  if (utf8.empty() || !g_utf8_validate(utf8.data(), gssize(utf8.size()), nullptr))
    return Direction::Neutral;
  // A weak base gives way to the text's first strong letter, as a page with dir="auto".
  PangoDirection dir = PANGO_DIRECTION_WEAK_LTR;
  guint8* levels = pango_log2vis_get_embedding_levels(utf8.data(), int(utf8.size()), &dir);
  g_free(levels);
  switch (dir) {
    case PANGO_DIRECTION_RTL:
      return Direction::RightToLeft;
    case PANGO_DIRECTION_LTR:
      return Direction::LeftToRight;
    default:
      return Direction::Neutral;
  }
}

bool rightToLeftLanguage(const std::string& lang) { return isRightToLeft(lang); }

}  // namespace pf::text
