// Parsers for the small languages inside SVG attributes: numbers and lengths, path data,
// transform lists, colours and paints, and style declarations. Pure functions, no logging:
// callers know the file and element and log the returned error.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/display/graphics.h"
#include "platform/geom.h"

namespace pf::svg {

struct ParseError {
  size_t offset = 0;  // byte offset into the parsed text
  std::string message;
};

// --- numbers and lengths

// A whole string that is exactly one number (surrounding spaces allowed).
std::optional<double> parseNumber(std::string_view s);
// A list of numbers separated by spaces and/or commas ("10,20 30 40"); nullopt on garbage.
std::optional<std::vector<double>> parseNumberList(std::string_view s);

struct Length {
  enum class Unit { None, Px, Pt, Pc, Mm, Cm, In, Em, Ex, Percent };
  double value = 0;
  Unit unit = Unit::None;
  // In user units; `percentOf` is what 100% means here, `fontSize` what 1em means.
  double resolve(double percentOf, double fontSize = 16) const;
};
std::optional<Length> parseLength(std::string_view s);

// --- path data

// The largest coordinate art may use, in user units. Far beyond any drawing, and small enough
// that sums, differences and bounds of coordinates stay finite.
constexpr double kMaxCoordinate = 1e12;
// Whether every number of the commands is finite and within kMaxCoordinate.
bool withinRange(const std::vector<PathCommand>& cmds, size_t from = 0);

// Parses SVG path data into absolute commands (quadratics stay Curve, arcs become Cubic).
// On an error the commands before the faulty segment are kept (as SVG renders them) and the
// error says where parsing stopped.
std::optional<ParseError> parsePath(std::string_view d, std::vector<PathCommand>& out);

// Appends the cubic curves of an SVG elliptical arc from (x1, y1) to (x2, y2); a straight line
// where the numbers give no finite arc.
void arcToCubics(double x1, double y1, double rx, double ry, double xAxisRotationDeg, bool largeArc,
                 bool sweep, double x2, double y2, std::vector<PathCommand>& out);

// Bounds of the geometry alone (no stroke), with the exact extrema of the curves; what SVG
// calls the object bounding box.
Rect pathBounds(const std::vector<PathCommand>& cmds);

// --- transforms

// A transform list ("translate(10 20) rotate(45, 5, 5) matrix(...)"). An empty or blank string
// is the identity.
std::optional<Matrix> parseTransform(std::string_view s, ParseError* err = nullptr);

// --- colours and paints

struct Color {
  uint32_t rgb = 0;
  double alpha = 1;
  bool operator==(const Color&) const = default;
};
// "#rgb", "#rgba", "#rrggbb", "#rrggbbaa", "rgb()", "rgba()", "hsl()", "hsla()", CSS named
// colours and "transparent". Not "none" or "currentColor" (those are paints).
std::optional<Color> parseColor(std::string_view s);

struct Paint {
  enum class Kind { None, Color, CurrentColor, Url } kind = Kind::None;
  Color color;
  std::string url;  // id without '#' (Kind::Url)
  // What to use when the reference does not resolve (Url only).
  std::optional<Kind> fallbackKind;
  Color fallbackColor;
  bool operator==(const Paint&) const = default;
};
std::optional<Paint> parsePaint(std::string_view s);

// --- style=""

// "fill:red; stroke : blue" -> {{"fill","red"}, {"stroke","blue"}}; names lower-cased, values
// trimmed, "!important" dropped, comments removed.
// `important`, when given, gets one flag per declaration: whether it was marked "!important".
std::vector<std::pair<std::string, std::string>> parseStyleDeclarations(
    std::string_view s, std::vector<bool>* important = nullptr);

std::string_view trim(std::string_view s);

}  // namespace pf::svg
