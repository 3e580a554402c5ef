// Colours and paints: named colours, #hex, rgb() and hsl(), currentColor, none and url(#id).

#include "platform/art/svg_parse.h"

// Index of this file:
// [SECTION] Named colours and colour functions
// [SECTION] Colours and paints

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <unordered_map>

#include "platform/art/svg_parse_internal.h"

namespace pf::svg {

using namespace lexing;

//-----------------------------------------------------------------------------
// [SECTION] Named colours and colour functions
//-----------------------------------------------------------------------------

namespace {

// Keys are lower case, so a name must be lowered before the lookup. Values are packed as 0xRRGGBB
// without alpha. Alternative spellings such as "gray" and "grey" have entries of their own.
const std::unordered_map<std::string, uint32_t>& namedColors() {
  static const std::unordered_map<std::string, uint32_t> m = {
      {"aliceblue", 0xf0f8ff},
      {"antiquewhite", 0xfaebd7},
      {"aqua", 0x00ffff},
      {"aquamarine", 0x7fffd4},
      {"azure", 0xf0ffff},
      {"beige", 0xf5f5dc},
      {"bisque", 0xffe4c4},
      {"black", 0x000000},
      {"blanchedalmond", 0xffebcd},
      {"blue", 0x0000ff},
      {"blueviolet", 0x8a2be2},
      {"brown", 0xa52a2a},
      {"burlywood", 0xdeb887},
      {"cadetblue", 0x5f9ea0},
      {"chartreuse", 0x7fff00},
      {"chocolate", 0xd2691e},
      {"coral", 0xff7f50},
      {"cornflowerblue", 0x6495ed},
      {"cornsilk", 0xfff8dc},
      {"crimson", 0xdc143c},
      {"cyan", 0x00ffff},
      {"darkblue", 0x00008b},
      {"darkcyan", 0x008b8b},
      {"darkgoldenrod", 0xb8860b},
      {"darkgray", 0xa9a9a9},
      {"darkgreen", 0x006400},
      {"darkgrey", 0xa9a9a9},
      {"darkkhaki", 0xbdb76b},
      {"darkmagenta", 0x8b008b},
      {"darkolivegreen", 0x556b2f},
      {"darkorange", 0xff8c00},
      {"darkorchid", 0x9932cc},
      {"darkred", 0x8b0000},
      {"darksalmon", 0xe9967a},
      {"darkseagreen", 0x8fbc8f},
      {"darkslateblue", 0x483d8b},
      {"darkslategray", 0x2f4f4f},
      {"darkslategrey", 0x2f4f4f},
      {"darkturquoise", 0x00ced1},
      {"darkviolet", 0x9400d3},
      {"deeppink", 0xff1493},
      {"deepskyblue", 0x00bfff},
      {"dimgray", 0x696969},
      {"dimgrey", 0x696969},
      {"dodgerblue", 0x1e90ff},
      {"firebrick", 0xb22222},
      {"floralwhite", 0xfffaf0},
      {"forestgreen", 0x228b22},
      {"fuchsia", 0xff00ff},
      {"gainsboro", 0xdcdcdc},
      {"ghostwhite", 0xf8f8ff},
      {"gold", 0xffd700},
      {"goldenrod", 0xdaa520},
      {"gray", 0x808080},
      {"grey", 0x808080},
      {"green", 0x008000},
      {"greenyellow", 0xadff2f},
      {"honeydew", 0xf0fff0},
      {"hotpink", 0xff69b4},
      {"indianred", 0xcd5c5c},
      {"indigo", 0x4b0082},
      {"ivory", 0xfffff0},
      {"khaki", 0xf0e68c},
      {"lavender", 0xe6e6fa},
      {"lavenderblush", 0xfff0f5},
      {"lawngreen", 0x7cfc00},
      {"lemonchiffon", 0xfffacd},
      {"lightblue", 0xadd8e6},
      {"lightcoral", 0xf08080},
      {"lightcyan", 0xe0ffff},
      {"lightgoldenrodyellow", 0xfafad2},
      {"lightgray", 0xd3d3d3},
      {"lightgreen", 0x90ee90},
      {"lightgrey", 0xd3d3d3},
      {"lightpink", 0xffb6c1},
      {"lightsalmon", 0xffa07a},
      {"lightseagreen", 0x20b2aa},
      {"lightskyblue", 0x87cefa},
      {"lightslategray", 0x778899},
      {"lightslategrey", 0x778899},
      {"lightsteelblue", 0xb0c4de},
      {"lightyellow", 0xffffe0},
      {"lime", 0x00ff00},
      {"limegreen", 0x32cd32},
      {"linen", 0xfaf0e6},
      {"magenta", 0xff00ff},
      {"maroon", 0x800000},
      {"mediumaquamarine", 0x66cdaa},
      {"mediumblue", 0x0000cd},
      {"mediumorchid", 0xba55d3},
      {"mediumpurple", 0x9370db},
      {"mediumseagreen", 0x3cb371},
      {"mediumslateblue", 0x7b68ee},
      {"mediumspringgreen", 0x00fa9a},
      {"mediumturquoise", 0x48d1cc},
      {"mediumvioletred", 0xc71585},
      {"midnightblue", 0x191970},
      {"mintcream", 0xf5fffa},
      {"mistyrose", 0xffe4e1},
      {"moccasin", 0xffe4b5},
      {"navajowhite", 0xffdead},
      {"navy", 0x000080},
      {"oldlace", 0xfdf5e6},
      {"olive", 0x808000},
      {"olivedrab", 0x6b8e23},
      {"orange", 0xffa500},
      {"orangered", 0xff4500},
      {"orchid", 0xda70d6},
      {"palegoldenrod", 0xeee8aa},
      {"palegreen", 0x98fb98},
      {"paleturquoise", 0xafeeee},
      {"palevioletred", 0xdb7093},
      {"papayawhip", 0xffefd5},
      {"peachpuff", 0xffdab9},
      {"peru", 0xcd853f},
      {"pink", 0xffc0cb},
      {"plum", 0xdda0dd},
      {"powderblue", 0xb0e0e6},
      {"purple", 0x800080},
      {"rebeccapurple", 0x663399},
      {"red", 0xff0000},
      {"rosybrown", 0xbc8f8f},
      {"royalblue", 0x4169e1},
      {"saddlebrown", 0x8b4513},
      {"salmon", 0xfa8072},
      {"sandybrown", 0xf4a460},
      {"seagreen", 0x2e8b57},
      {"seashell", 0xfff5ee},
      {"sienna", 0xa0522d},
      {"silver", 0xc0c0c0},
      {"skyblue", 0x87ceeb},
      {"slateblue", 0x6a5acd},
      {"slategray", 0x708090},
      {"slategrey", 0x708090},
      {"snow", 0xfffafa},
      {"springgreen", 0x00ff7f},
      {"steelblue", 0x4682b4},
      {"tan", 0xd2b48c},
      {"teal", 0x008080},
      {"thistle", 0xd8bfd8},
      {"tomato", 0xff6347},
      {"turquoise", 0x40e0d0},
      {"violet", 0xee82ee},
      {"wheat", 0xf5deb3},
      {"white", 0xffffff},
      {"whitesmoke", 0xf5f5f5},
      {"yellow", 0xffff00},
      {"yellowgreen", 0x9acd32},
  };
  return m;
}

// Returns 0 to 15, or -1 for a character that is not a hexadecimal digit; parseColor uses the -1
// to reject the whole string.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

uint8_t clampByte(double v) { return uint8_t(std::lround(std::clamp(v, 0.0, 255.0))); }

// The arguments of rgb()/hsl(): numbers or percentages, separated by commas or spaces, with an
// optional "/ alpha".
struct FuncArg {
  double value;
  // Kept beside the number because its meaning depends on the function: 50% is half of 255 in
  // rgb() but 0.5 for alpha.
  bool percent;
};
// Returns none as soon as something is not a number. An empty body gives an empty list, which the
// caller's count check turns away.
std::optional<std::vector<FuncArg>> funcArgs(std::string_view body) {
  Lexer lx{body};
  std::vector<FuncArg> out;
  lx.skipWsp();
  while (!lx.atEnd()) {
    if (!out.empty()) {
      lx.skipWsp();
      // At most one separator is consumed between two values, and it may be missing altogether. A
      // slash is treated like a comma, so its position is not checked: the fourth value is the
      // alpha whichever separator precedes it.
      if (lx.peek() == ',' || lx.peek() == '/') {
        ++lx.pos;
        lx.skipWsp();
      }
    }
    auto v = lx.number();
    if (!v) return std::nullopt;
    bool pct = false;
    if (lx.peek() == '%') {
      pct = true;
      ++lx.pos;
    } else if (lx.s.substr(lx.pos, 3) == "deg") {
      // Degrees are the default unit, so "120deg" and "120" give the same value. Other units are
      // not skipped and make the next read fail.
      lx.pos += 3;
    }
    out.push_back({*v, pct});
    lx.skipWsp();
  }
  return out;
}

// Gives one channel of an HSL colour, where p is the lowest and q the highest level a channel can
// take. Around the hue circle the channel climbs from p to q in the first sixth, stays at q until
// one half, falls back by two thirds and then rests at p.
double hueToRgb(double p, double q, double t) {
  // One wrap is enough, because the caller's hue lies in [0, 1) and is shifted by a third at most.
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1.0 / 6) return p + (q - p) * 6 * t;
  if (t < 1.0 / 2) return q;
  if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
  return p;
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Colours and paints
//-----------------------------------------------------------------------------

std::optional<Color> parseColor(std::string_view in) {
  std::string_view s = trim(in);
  if (s.empty()) return std::nullopt;
  if (s[0] == '#') {
    auto hex = s.substr(1);
    // Checking the digits first means the helper below never has to deal with -1. A lone "#"
    // passes this loop and fails on its length further down.
    for (char c : hex)
      if (hexDigit(c) < 0) return std::nullopt;
    auto h = [&](size_t i) { return hexDigit(hex[i]); };
    if (hex.size() == 3 || hex.size() == 4) {
      // A short digit stands for the same digit twice, and d * 16 + d is d * 17: "#f80" gives 255,
      // 136 and 0, the same as "#ff8800".
      uint32_t r = h(0) * 17, g = h(1) * 17, b = h(2) * 17;
      double a = hex.size() == 4 ? h(3) * 17 / 255.0 : 1.0;
      return Color{(r << 16) | (g << 8) | b, a};
    }
    if (hex.size() == 6 || hex.size() == 8) {
      // Two digits make one byte, so "#ff8000" gives 255, 128 and 0. The optional fourth pair is
      // scaled from 0..255 to an alpha of 0..1.
      uint32_t r = h(0) * 16 + h(1), g = h(2) * 16 + h(3), b = h(4) * 16 + h(5);
      double a = hex.size() == 8 ? (h(6) * 16 + h(7)) / 255.0 : 1.0;
      return Color{(r << 16) | (g << 8) | b, a};
    }
    return std::nullopt;
  }
  // Function and colour names are matched without regard to case. The views taken below point into
  // this copy, which therefore has to outlive them.
  std::string low = lower(s);
  auto open = low.find('(');
  if (open != std::string::npos) {
    if (low.back() != ')') return std::nullopt;
    std::string fn(trim(std::string_view(low).substr(0, open)));
    // Since the last character is known to be ")", the opening bracket sits at least one place
    // before it and the length cannot go below zero.
    auto args = funcArgs(std::string_view(low).substr(open + 1, low.size() - open - 2));
    if (!args || (args->size() != 3 && args->size() != 4)) return std::nullopt;
    auto& a = *args;
    double alpha = 1;
    // The fourth value may be a fraction or a percentage, so 0.5 and 50% both give 0.5; values
    // outside 0..1 are clamped. The count of values decides whether there is an alpha, not the "a"
    // in the function's name.
    if (a.size() == 4) alpha = std::clamp(a[3].percent ? a[3].value / 100 : a[3].value, 0.0, 1.0);
    if (fn == "rgb" || fn == "rgba") {
      uint32_t rgb = 0;
      for (int i = 0; i < 3; ++i) {
        // Each channel is converted on its own, so numbers and percentages may be mixed. 50%
        // becomes 127.5 and then 128.
        double v = a[i].percent ? a[i].value * 255 / 100 : a[i].value;
        // Shifting before adding leaves red in the top byte: 255, 128 and 0 build up to 0xff8000.
        rgb = (rgb << 8) | clampByte(v);
      }
      return Color{rgb, alpha};
    }
    if (fn == "hsl" || fn == "hsla") {
      // The hue must be a plain number, and saturation and lightness must be percentages.
      if (a[0].percent || !a[1].percent || !a[2].percent) return std::nullopt;
      // The second fmod brings negative hues into range: -120 stays -120, becomes 240 after the
      // addition, and ends as 240 / 360. A hue of 360 comes out as 0.
      double hh = std::fmod(std::fmod(a[0].value, 360) + 360, 360) / 360;
      double ss = std::clamp(a[1].value / 100, 0.0, 1.0),
             ll = std::clamp(a[2].value / 100, 0.0, 1.0);
      double r, g, b;
      if (ss == 0) {
        r = g = b = ll;
      } else {
        // For hsl(120, 100%, 50%) q is 0.5 + 1 - 0.5 = 1 and p is 0. Red and blue then rest at 0
        // while green is at 1, which packs to 0x00ff00.
        double q = ll < 0.5 ? ll * (1 + ss) : ll + ss - ll * ss;
        double p = 2 * ll - q;
        r = hueToRgb(p, q, hh + 1.0 / 3);
        g = hueToRgb(p, q, hh);
        b = hueToRgb(p, q, hh - 1.0 / 3);
      }
      return Color{(uint32_t(clampByte(r * 255)) << 16) | (uint32_t(clampByte(g * 255)) << 8) |
                       clampByte(b * 255),
                   alpha};
    }
    return std::nullopt;
  }
  // Handled apart from the table because its alpha is 0, while table names come back fully opaque.
  if (low == "transparent") return Color{0, 0};
  auto& names = namedColors();
  auto it = names.find(low);
  if (it == names.end()) return std::nullopt;
  return Color{it->second, 1};
}

// Tries the keywords and url() first and leaves the rest to parseColor. "none" is a successful
// result with its own kind; an empty optional means that the text could not be read.
std::optional<Paint> parsePaint(std::string_view in) {
  std::string_view s = trim(in);
  std::string low = lower(s);
  Paint p;
  if (low == "none") {
    p.kind = Paint::Kind::None;
    return p;
  }
  if (low == "currentcolor") {
    // Just the kind is recorded, so whoever uses the paint must supply the current colour.
    p.kind = Paint::Kind::CurrentColor;
    return p;
  }
  if (low.rfind("url(", 0) == 0) {
    auto close = s.find(')');
    if (close == std::string_view::npos) return std::nullopt;
    // The reference is cut from the original text and not from the lowered copy, because ids are
    // case-sensitive. The 4 is the length of "url(".
    std::string_view ref = trim(s.substr(4, close - 4));
    // Only a matching pair of quotes is removed; a stray one stays and fails the "#" test that
    // follows.
    if (ref.size() >= 2 && (ref[0] == '\'' || ref[0] == '"') && ref.back() == ref[0])
      ref = ref.substr(1, ref.size() - 2);
    if (ref.empty() || ref[0] != '#') return std::nullopt;
    p.kind = Paint::Kind::Url;
    p.url = std::string(ref.substr(1));
    std::string_view rest = trim(s.substr(close + 1));
    if (!rest.empty()) {
      // What follows the bracket is a fallback paint, so "url(#a) red" keeps the id "a" and red
      // beside it. A fallback that is unreadable or is itself a url() makes the whole paint fail.
      auto fb = parsePaint(rest);
      if (!fb || fb->kind == Paint::Kind::Url) return std::nullopt;
      p.fallbackKind = fb->kind;
      p.fallbackColor = fb->color;
    }
    return p;
  }
  auto c = parseColor(s);
  if (!c) return std::nullopt;
  p.kind = Paint::Kind::Color;
  p.color = *c;
  return p;
}

}  // namespace pf::svg
