// The small languages inside SVG attributes: the first byte picks the parser, the rest is the
// attribute's text (or, for arcs, the numbers).
#include "fuzz_util.h"
#include "platform/art/svg_parse.h"

// Each input runs one parser, picked by the first byte's remainder by 9: 20 gives 2 and parses a
// length, 17 gives 8 and builds an arc.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quietLog();
  fuzz::Input in(data, size);
  uint8_t which = in.byte();
  // Arcs are split off before rest() because they read seven numbers and a flag byte, not text.
  if (which % 9 == 8) {
    double v[7];
    for (double& d : v) d = in.number();
    uint8_t flags = in.byte();
    std::vector<pf::PathCommand> out;
    pf::svg::arcToCubics(v[0], v[1], v[2], v[3], v[4], flags & 1, flags & 2, v[5], v[6], out);
    pf::svg::pathBounds(out);
    return 0;
  }
  std::string s = in.rest();
  switch (which % 9) {
    case 0:
      pf::svg::parseNumber(s);
      break;
    case 1:
      pf::svg::parseNumberList(s);
      break;
    case 2:
      if (auto l = pf::svg::parseLength(s)) l->resolve(100, 16);
      break;
    case 3: {
      std::vector<pf::PathCommand> cmds;
      pf::svg::parsePath(s, cmds);
      // The bounds are taken whatever parsePath returns, so any commands left by a failed parse
      // are measured too.
      pf::svg::pathBounds(cmds);
      break;
    }
    case 4: {
      pf::svg::ParseError err;
      if (auto m = pf::svg::parseTransform(s, &err)) m->inverted();
      break;
    }
    case 5:
      pf::svg::parseColor(s);
      break;
    case 6:
      pf::svg::parsePaint(s);
      break;
    case 7:
      pf::svg::parseStyleDeclarations(s);
      break;
  }
  return 0;
}
