/*
 * Checks the symbol library from SVG text to display tree: small art files are written to a
 * temporary folder, loaded, and turned into clips whose names, frames, matrices, styles and texts
 * are compared with what the markup says. The fixture owns one folder and one library per test,
 * while the log is shared by the whole process and so is cleared before a test starts. Most tests
 * load first, register classes if they need them, then create a clip and move it between frames,
 * because children of a later frame come into being when that frame is entered. Faulty art is
 * judged by its log lines as much as by its tree, so the wording of the messages is part of what
 * is tested.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/art/symbol_library.h"
#include "platform/backend/temp_dir.h"
#include "platform/display/bitmap.h"
#include "platform/display/graphics.h"
#include "platform/log.h"
#include "platform/text/text_field.h"

using namespace pf;

namespace {

// Opens the root element and leaves it open. svgDoc adds the closing tag; the broken.svg case uses
// the head alone to get a document that breaks off. The delimiter ~ lets a body contain )" without
// ending the raw string.
const char* kHead =
    R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )~"
    R"~(xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width="200" height="100">)~";

std::string svgDoc(const std::string& body) { return std::string(kHead) + body + "</svg>"; }

// GoogleTest makes a new fixture object for every test, so no symbol, registered class or file
// carries over from one test to the next.
class ArtTest : public ::testing::Test {
 protected:
  // Several tests expect an exact number of log lines, some of them zero, so lines left by an
  // earlier test would make them fail.
  void SetUp() override {
    setLogEcho(false);
    clearLog();
  }
  void TearDown() override { setLogEcho(true); }

  // Missing parent folders are made first, which lets a name such as "art/sub/b.svg" work in an
  // empty folder. The stream is a temporary that closes at the end of its statement, so the file
  // is complete by the time the path is returned.
  std::string write(const std::string& name, const std::string& text) {
    auto p = dir / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  // Expects loadFile to succeed even when the body holds elements that get logged and skipped: a
  // bad element does not make the file fail. The path is returned for tests that go on to delete
  // the file or use it again.
  std::string load(const std::string& name, const std::string& body) {
    auto p = write(name, svgDoc(body));
    EXPECT_TRUE(lib.loadFile(p));
    return p;
  }
  // Counts lines, not occurrences: a line that holds the fragment twice counts once.
  int logCount(const std::string& fragment) {
    int n = 0;
    for (auto& l : logLines())
      if (l.find(fragment) != std::string::npos) ++n;
    return n;
  }
  // Meant to be streamed into a failing expectation, so that the report shows what was logged
  // instead.
  std::string allLog() {
    std::string s;
    for (auto& l : logLines()) s += l + "\n";
    return s;
  }

  // Declared before the library and therefore destroyed after it.
  pf::testing::TempDir dir;
  SymbolLibrary lib;
};

// Names come in the order of the display list, so comparisons check stacking order as well as
// presence. A child without a name gives "".
std::vector<std::string> childNames(const DisplayObjectContainer& c) {
  std::vector<std::string> out;
  for (auto& ch : c.children()) out.push_back(ch->name());
  return out;
}

// Takes what getChildByName returns, null included: the cast of a null pointer is null and is
// reported as a failure. The static empty path gives the failing case something to refer to, since
// the function returns a reference. On success the reference points into the shape, so the clip
// must stay alive while it is used.
const GraphicsPath& onlyPath(const DisplayObject* o) {
  auto* s = dynamic_cast<const Shape*>(o);
  EXPECT_NE(s, nullptr);
  static GraphicsPath none;
  if (!s || s->graphics().paths().size() != 1) {
    ADD_FAILURE() << "expected one path";
    return none;
  }
  return s->graphics().paths()[0];
}

// ---------------------------------------------------------------------------------------------

TEST_F(ArtTest, FramesSpansAndLabelsBecomeTheTimeline) {
  // Which child is on which frame: bg on all five, a on 1, mc on 2, twoThree on 2 and 3, four on
  // 4. Frame 5 has no content of its own and exists because of data-totalframes. A data-frame
  // group dissolves and its children join the clip directly, while an element with data-frames is
  // itself the child.
  load("holder.svg", R"~(
    <g data-symbol="Holder" data-totalframes="5">
      <rect id="bg" width="10" height="10"/>
      <g data-frame="1" data-label="start"><rect id="a" width="5" height="5"/></g>
      <g data-frame="2" data-label="play" style="display:none">
        <g data-clip="" inkscape:label="mc"><rect width="5" height="5"/></g>
      </g>
      <g id="twoThree" data-frames="2-3" style="display:none"><rect width="3" height="3"/></g>
      <rect id="four" data-frames="4" width="1" height="1"/>
    </g>)~");
  auto clip = lib.createClip("Holder");
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->totalFrames(), 5);
  EXPECT_EQ(clip->frameOfLabel("start"), 1);
  EXPECT_EQ(clip->frameOfLabel("play"), 2);
  EXPECT_EQ(clip->currentFrame(), 1);
  // The clip starts on frame 1 with document order kept: bg comes before a because it is written
  // first.
  EXPECT_EQ(childNames(*clip), (std::vector<std::string>{"bg", "a"}));

  clip->gotoAndStop(2);
  EXPECT_EQ(childNames(*clip), (std::vector<std::string>{"bg", "mc", "twoThree"}));
  auto* mc = clip->child<MovieClip>("mc");
  ASSERT_NE(mc, nullptr) << "a data-clip group is a clip";
  EXPECT_TRUE(mc->visible()) << "display on frame groups only tells viewers the frame";
  // Holding a shared pointer keeps this object alive after its frame is left. The later check that
  // a different object was made needs this: had the first been freed, a new one could land at the
  // same address and look the same.
  DisplayObjectPtr first = clip->childPtr(clip->getChildByName("twoThree"));
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->visible()) << "display on spanned children is ignored too";
  EXPECT_NE(dynamic_cast<Sprite*>(first.get()), nullptr);
  EXPECT_EQ(dynamic_cast<MovieClip*>(first.get()), nullptr) << "a plain group is no clip";
  DisplayObject* bg = clip->getChildByName("bg");

  // Frames 2 and 3 both lie in the span 2-3, so moving between them must not rebuild twoThree, or
  // any state set on it would be lost. mc belongs to frame 2 alone and goes.
  clip->gotoAndStop(3);
  EXPECT_EQ(clip->getChildByName("twoThree"), first.get()) << "kept within its span";
  EXPECT_EQ(clip->getChildByName("mc"), nullptr);
  EXPECT_EQ(clip->getChildByName("bg"), bg) << "children on every frame stay";

  // Frame 1 is outside the span, so the object is dropped here, and coming back to frame 2 has to
  // build another.
  clip->gotoAndStop(1);
  EXPECT_EQ(clip->getChildByName("twoThree"), nullptr);
  clip->gotoAndStop(2);
  DisplayObject* again = clip->getChildByName("twoThree");
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, first.get()) << "entering the span from outside makes a new object";

  // The label play leads to frame 2, where the clip already stands. Going on to frame 4 then takes
  // mc and twoThree off together and adds four.
  clip->gotoAndStop("play");
  clip->gotoAndStop(4);
  EXPECT_EQ(childNames(*clip), (std::vector<std::string>{"bg", "four"}));
}

TEST_F(ArtTest, InstanceNamesComeFromLabelsThenIds) {
  // An inkscape:label wins over an id, so rect12 and rect13 are both called btn and the repeated
  // name is kept as it is. An element with neither gets an empty name but still takes its place
  // among the children.
  load("names.svg", R"~(
    <g data-symbol="Names">
      <rect id="rect12" inkscape:label="btn" width="1" height="1"/>
      <rect id="rect13" inkscape:label="btn" width="1" height="1"/>
      <rect id="plain" width="1" height="1"/>
      <g id="g7" inkscape:label="txt" data-textfield="">
        <rect width="50" height="20" fill="none"/><text x="2" y="15">Hi</text>
      </g>
      <rect width="1" height="1"/>
    </g>)~");
  auto clip = lib.createClip("Names");
  EXPECT_EQ(childNames(*clip), (std::vector<std::string>{"btn", "btn", "plain", "txt", ""}));
  EXPECT_NE(clip->child<TextField>("txt"), nullptr);
}

// A game class linked to a symbol: counts its frame-1 script runs.
class Linked : public MovieClip {
 public:
  // The script is added in the constructor, before the library has put any children in, and first
  // runs when the library starts the clip's timeline. The counter is held by pointer, so it must
  // outlive the clip.
  explicit Linked(int* runs) {
    addFrameScript(1, [runs] { ++*runs; });
  }
};

TEST_F(ArtTest, RegisteredClassesMakeInstancesEverywhere) {
  // Region is defined in one file and placed by another: a library looks symbols up across all the
  // files loaded into it. Star sits in defs, which does not stop it from being a symbol.
  load("parts.svg", R"~(
    <g data-symbol="Region"><rect id="fillArea" width="4" height="4"/></g>)~");
  load("picture.svg", R"~(
    <defs><g id="starDef" data-symbol="Star"><circle r="2"/></g></defs>
    <g data-symbol="Picture">
      <g data-instance="Region" inkscape:label="r1" transform="translate(5,6)"/>
      <g inkscape:label="lines"><g data-instance="Region" inkscape:label="r2"/></g>
      <use xlink:href="#starDef" inkscape:label="u1" x="3"/>
      <g data-frame="2"><g data-instance="Region" inkscape:label="r3"/></g>
    </g>)~");
  // made counts calls of the Region factory and the other two count frame-1 scripts, so a clip
  // that was made but never started, or started twice, would show as a difference between them.
  int regionRuns = 0, starRuns = 0, made = 0;
  // The factory returns a bare object; the library then fills it with the symbol's children, which
  // is why fillArea is found inside r1 further down.
  lib.registerClass("Region", [&] {
    ++made;
    return std::make_shared<Linked>(&regionRuns);
  });
  lib.registerClass("Star", [&] { return std::make_shared<Linked>(&starRuns); });

  auto pic = lib.createClip("Picture");
  auto* r1 = pic->child<Linked>("r1");
  ASSERT_NE(r1, nullptr) << "nested data-instance made by the factory";
  EXPECT_EQ(r1->matrix().tx, 5);
  EXPECT_EQ(r1->matrix().ty, 6);
  EXPECT_NE(r1->getChildByName("fillArea"), nullptr) << "and populated";
  auto* lines = pic->child<Sprite>("lines");
  ASSERT_NE(lines, nullptr);
  EXPECT_NE(lines->child<Linked>("r2"), nullptr) << "inside a plain group too";
  auto* u1 = pic->child<Linked>("u1");
  ASSERT_NE(u1, nullptr) << "<use> of a symbol is an instance of it";
  EXPECT_EQ(u1->matrix().tx, 3);
  // Frame 1 needs r1 and r2. The third Region, r3, stands on frame 2 and must not have been made
  // yet.
  EXPECT_EQ(made, 2);
  EXPECT_EQ(regionRuns, 2) << "each instance starts its timeline once";
  EXPECT_EQ(starRuns, 1);

  // Entering the frame goes through the registered factory too, so r3 is a Linked and brings the
  // count of runs from 2 to 3.
  pic->gotoAndStop(2);
  EXPECT_NE(pic->child<Linked>("r3"), nullptr);
  EXPECT_EQ(regionRuns, 3);

  auto direct = lib.create("Region");
  EXPECT_NE(dynamic_cast<Linked*>(direct.get()), nullptr);
  EXPECT_EQ(regionRuns, 4);

  // Registering nullptr takes the class off again: Region can still be created, but as an object
  // that is no Linked.
  lib.registerClass("Region", nullptr);
  auto plain = lib.create("Region");
  EXPECT_EQ(dynamic_cast<Linked*>(plain.get()), nullptr);
}

// A game class that gets its children from the library itself.
class Picture : public MovieClip {
 public:
  // Runs while the object is still being constructed, before make_shared has handed out a pointer
  // to it, so build has to work through the plain reference. The symbol must be loaded before a
  // Picture is made.
  explicit Picture(SymbolLibrary& lib) { lib.build("Pic", *this); }
};

TEST_F(ArtTest, BuildFillsAnExistingClip) {
  load("pic.svg", R"~(
    <g data-symbol="Pic" opacity="0.5">
      <g data-clip="" inkscape:label="baseMC"><rect width="1" height="1"/></g>
      <g data-frame="2"><rect id="later" width="1" height="1"/></g>
    </g>)~");
  auto p = std::make_shared<Picture>(lib);
  // No data-totalframes is given here, so the length follows from the highest frame used, which is
  // 2.
  EXPECT_EQ(p->totalFrames(), 2);
  EXPECT_NE(p->child<MovieClip>("baseMC"), nullptr);
  EXPECT_DOUBLE_EQ(p->alpha(), 0.5) << "the symbol's opacity is part of its look";
  p->gotoAndStop(2);
  EXPECT_NE(p->getChildByName("later"), nullptr);
}

TEST_F(ArtTest, UnknownSymbolLogsAndGivesAnEmptyClip) {
  // An unknown name gives an empty MovieClip rather than null, so callers can go on using the
  // result; the log line is the sign that something was wrong. The substitute is not entered as a
  // symbol, so has still answers false.
  auto o = lib.create("Nope");
  auto* clip = dynamic_cast<MovieClip*>(o.get());
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->numChildren(), 0);
  EXPECT_TRUE(logContains("[Art] unknown symbol Nope")) << allLog();
  EXPECT_FALSE(lib.has("Nope"));
}

TEST_F(ArtTest, CreatingNeverReadsTheFileAgain) {
  // Ten frames holding ten pictures of forty regions each, built from memory.
  std::string regions;
  // Forty clips named r0 to r39; finding r39 later shows that a picture was filled to its end.
  for (int i = 0; i < 40; ++i)
    regions += "<g data-clip=\"\" inkscape:label=\"r" + std::to_string(i) +
               "\"><path d=\"M0 0h10v10h-10z\" fill=\"#fff\" stroke=\"#000\"/></g>";
  std::string body;
  for (int p = 0; p < 10; ++p)
    body += "<g data-symbol=\"P" + std::to_string(p) + "\">" + regions + "</g>";
  body += "<g data-symbol=\"Holder\">";
  // Frames count from 1 and pictures from 0, so frame 1 places P0 and frame 10 places P9. Each
  // picture has the same instance name, pic.
  for (int f = 1; f <= 10; ++f)
    body += "<g data-frame=\"" + std::to_string(f) + "\"><g data-instance=\"P" +
            std::to_string(f - 1) + "\" inkscape:label=\"pic\"/></g>";
  body += "</g>";
  auto path = load("many.svg", body);
  // With the file gone, anything built from here on has to come from memory. Another attempt to
  // read it would log "cannot read the file", as the missing.svg case shows, and the count of zero
  // at the end would catch that.
  std::filesystem::remove(path);

  auto holder = lib.createClip("Holder");
  for (int f = 1; f <= 10; ++f) {
    holder->gotoAndStop(f);
    auto* pic = holder->child<MovieClip>("pic");
    ASSERT_NE(pic, nullptr) << "frame " << f;
    ASSERT_EQ(pic->numChildren(), 40);
    EXPECT_NE(pic->child<MovieClip>("r39"), nullptr);
  }
  EXPECT_EQ(logCount("[Art]"), 0) << allLog();
}

TEST_F(ArtTest, StylesCascadeAsSvgDoes) {
  // The group S sets a red fill, a stroke width of 3, a current colour of #00ff00 and an opacity
  // of 0.5; its children inherit or override these. The first three are inherited properties,
  // while opacity applies once to the group as a whole.
  load("styles.svg", R"~(
    <linearGradient id="base"><stop offset="0" stop-color="#f00"/>
      <stop offset="1" style="stop-color:blue;stop-opacity:0.5"/></linearGradient>
    <linearGradient id="lg" xlink:href="#base" x2="0" y2="1"/>
    <radialGradient id="rg" gradientUnits="userSpaceOnUse" cx="50" cy="40" r="10" fx="45"
        gradientTransform="translate(1,2)" spreadMethod="reflect" xlink:href="#base"/>
    <linearGradient id="one"><stop offset="0.3" stop-color="lime"/></linearGradient>
    <g data-symbol="S" fill="red" stroke-width="3" style="color:#00ff00" opacity="0.5">
      <rect id="inherits" width="10" height="10"/>
      <rect id="styleWins" fill="blue" style="fill:#123456" width="10" height="10"/>
      <rect id="cur" fill="currentColor" stroke="currentColor" width="10" height="10"/>
      <path id="stroked" d="M0 0L10 10" fill="none" stroke="black" stroke-linecap="round"
            stroke-linejoin="bevel" stroke-miterlimit="7" stroke-opacity="0.25"/>
      <rect id="faded" opacity="0.5" fill-opacity="0.5" fill-rule="evenodd" width="1" height="1"/>
      <rect id="hiddenRect" style="display:none" width="1" height="1"/>
      <g id="inv" visibility="hidden">
        <rect id="shows" visibility="visible" width="1" height="1"/>
        <rect id="stays" width="1" height="1"/>
      </g>
      <g id="grp" opacity="0.4"><rect width="1" height="1"/></g>
      <rect id="lin" x="10" y="20" width="100" height="50" fill="url(#lg)" fill-opacity="0.5"/>
      <rect id="rad" width="100" height="50" fill="url(#rg)"/>
      <rect id="single" width="1" height="1" fill="url(#one)"/>
      <rect id="missing" width="1" height="1" fill="url(#nothere) #00f"/>
      <line id="ln" x2="10" stroke="red"/>
      <rect id="zero" width="1" height="1" stroke="red" stroke-width="0"/>
    </g>)~");
  auto s = lib.createClip("S");
  EXPECT_DOUBLE_EQ(s->alpha(), 0.5);
  // Returns a copy of the fill, not a reference into the shape.
  auto fill = [&](const char* n) { return onlyPath(s->getChildByName(n)).fill; };

  ASSERT_TRUE(fill("inherits"));
  EXPECT_EQ(fill("inherits")->rgb, 0xff0000u);
  // A style declaration beats the attribute of the same name, so #123456 wins over blue.
  EXPECT_EQ(fill("styleWins")->rgb, 0x123456u);
  EXPECT_EQ(fill("cur")->rgb, 0x00ff00u);
  EXPECT_EQ(onlyPath(s->getChildByName("cur")).line->rgb, 0x00ff00u);
  // The width comes from the group S; cur itself names only a stroke colour.
  EXPECT_DOUBLE_EQ(onlyPath(s->getChildByName("cur")).line->thickness, 3);

  const GraphicsPath& st = onlyPath(s->getChildByName("stroked"));
  EXPECT_FALSE(st.fill);
  // fill="none" must override the inherited red and leave no fill at all, not a transparent one.
  ASSERT_TRUE(st.line);
  EXPECT_EQ(st.line->caps, CapsStyle::Round);
  EXPECT_EQ(st.line->joints, JointStyle::Bevel);
  EXPECT_DOUBLE_EQ(st.line->miterLimit, 7);
  EXPECT_DOUBLE_EQ(st.line->alpha, 0.25);
  // cur sets no cap, join or limit and neither does its group, so these are the initial values of
  // SVG.
  EXPECT_EQ(onlyPath(s->getChildByName("cur")).line->caps, CapsStyle::None) << "SVG: butt";
  EXPECT_EQ(onlyPath(s->getChildByName("cur")).line->joints, JointStyle::Miter);
  EXPECT_DOUBLE_EQ(onlyPath(s->getChildByName("cur")).line->miterLimit, 4);

  // The path opacity is 0.5, not 0.25: the 0.5 of S sits on the clip's alpha and is not multiplied
  // in again here. fill-opacity stays apart as the alpha of the fill, and the shape's own alpha
  // remains 1 so that its opacity is not applied twice.
  const GraphicsPath& fd = onlyPath(s->getChildByName("faded"));
  EXPECT_DOUBLE_EQ(fd.opacity, 0.5) << "a shape's opacity is its path opacity";
  EXPECT_DOUBLE_EQ(fd.fill->alpha, 0.5);
  EXPECT_EQ(fd.fill->rule, FillRule::EvenOdd);
  EXPECT_DOUBLE_EQ(s->getChildByName("faded")->alpha(), 1);
  EXPECT_DOUBLE_EQ(s->getChildByName("grp")->alpha(), 0.4) << "a group's opacity is its alpha";

  // Outside the frame groups display:none does count: the element is still made and can be found
  // by name, but starts invisible.
  EXPECT_FALSE(s->getChildByName("hiddenRect")->visible());
  // visibility is inherited and a child may turn it back on, so it has to land on the leaves. Were
  // the group itself made invisible, shows would vanish with it.
  auto* inv = s->child<Sprite>("inv");
  ASSERT_NE(inv, nullptr);
  EXPECT_TRUE(inv->visible());
  EXPECT_TRUE(inv->getChildByName("shows")->visible());
  EXPECT_FALSE(inv->getChildByName("stays")->visible());

  auto lin = fill("lin");
  ASSERT_TRUE(lin);
  ASSERT_EQ(lin->kind, FillStyle::Kind::Gradient);
  const Gradient& lg = *lin->gradient;
  EXPECT_EQ(lg.type, Gradient::Type::Linear);
  EXPECT_EQ((std::vector<double>{lg.x1, lg.y1, lg.x2, lg.y2}), (std::vector<double>{0, 0, 0, 1}));
  // The box of the rectangle is 100 by 50 at (10, 20), and the matrix maps the unit square onto
  // it. The gradient line from (0, 0) to (0, 1) thus runs from (10, 20) to (10, 70), top to
  // bottom.
  EXPECT_EQ(lg.matrix, (Matrix{100, 0, 0, 50, 10, 20})) << "bounding box units";
  ASSERT_EQ(lg.stops.size(), 2u) << "stops come through the href";
  // The rectangle's fill-opacity is 0.5 and the stops have opacities 1 and 0.5, which gives 1 x
  // 0.5 = 0.5 and 0.5 x 0.5 = 0.25.
  EXPECT_EQ(lg.stops[0].rgb, 0xff0000u);
  EXPECT_DOUBLE_EQ(lg.stops[0].alpha, 0.5) << "fill-opacity folds into the stops";
  EXPECT_EQ(lg.stops[1].rgb, 0x0000ffu);
  EXPECT_DOUBLE_EQ(lg.stops[1].alpha, 0.25);

  const Gradient& rg = *fill("rad")->gradient;
  EXPECT_EQ(rg.type, Gradient::Type::Radial);
  // The gradient gives fx but no fy, so the focus takes its y from cy: (45, 40).
  EXPECT_EQ((std::vector<double>{rg.x1, rg.y1, rg.r, rg.fx, rg.fy}),
            (std::vector<double>{50, 40, 10, 45, 40}));
  // In user space units no bounding box comes in, so the matrix is the gradientTransform alone.
  EXPECT_EQ(rg.matrix, (Matrix{1, 0, 0, 1, 1, 2}));
  EXPECT_EQ(rg.spread, Gradient::Spread::Reflect);

  // A gradient with a single stop has nothing to blend and becomes a plain fill in that stop's
  // colour.
  ASSERT_EQ(fill("single")->kind, FillStyle::Kind::Solid);
  EXPECT_EQ(fill("single")->rgb, 0x00ff00u);
  EXPECT_EQ(fill("missing")->rgb, 0x0000ffu) << "the fallback colour";

  const GraphicsPath& ln = onlyPath(s->getChildByName("ln"));
  // The fill would be the red inherited from S, so the line has to drop it by its own rule.
  EXPECT_FALSE(ln.fill) << "a line has no inside";
  EXPECT_TRUE(ln.line);
  EXPECT_FALSE(onlyPath(s->getChildByName("zero")).line) << "stroke-width 0 draws no stroke";
}

// What the comparison with librsvg cannot show: rules this loader does not read are skipped
// with one line (the rest of the sheet still applies), a dash pattern far finer than its line
// draws solid, and a switch's language test follows the game's language.
TEST_F(ArtTest, SheetsSwitchesAndDashesKeepToWhatTheyCanDraw) {
  // setTextLanguage takes a pointer, so this string has to live until the former pointer is put
  // back.
  std::string lang = "fr";
  const std::string* before = setTextLanguage(&lang);
  // The unsupported rules would all paint red: three by their selectors, plus the @media block,
  // which make up the 4 in the expected line. The one supported rule paints green, so a red r
  // would mean that a skipped rule had been applied.
  load("sheets.svg", R"~(
    <style>
      rect[width] { fill: #ff0000 }  .a:hover { fill: #ff0000 }  a + rect { fill: #ff0000 }
      @media print { .a { fill: #ff0000 } }
      .a { fill: #00ff00 }
    </style>
    <g data-symbol="S">
      <rect id="r" class="a" width="10" height="10"/>
      <path id="fine" d="M0 0h100000" stroke="black" stroke-dasharray="0.001"/>
      <path id="coarse" d="M0 0h100" stroke="black" stroke-dasharray="4 2" stroke-dashoffset="1"/>
      <switch id="sw">
        <rect id="en" systemLanguage="en" width="1" height="1"/>
        <rect id="fr" systemLanguage="de, fr-CA" width="1" height="1"/>
        <rect id="other" width="1" height="1"/>
      </switch>
    </g>)~");
  // Restored before the clip is created, yet the French child is still expected below: the switch
  // has to be decided while the file is loaded, not when an instance is made.
  setTextLanguage(before);
  auto s = lib.createClip("S");
  EXPECT_EQ(onlyPath(s->getChildByName("r")).fill->rgb, 0x00ff00u);
  EXPECT_EQ(logCount("4 style rule(s) with selectors not supported, skipped"), 1) << allLog();
  EXPECT_TRUE(onlyPath(s->getChildByName("fine")).line->dashes.empty());
  EXPECT_EQ(logCount("far finer than the line, drawn solid"), 1);
  const LineStyle& coarse = *onlyPath(s->getChildByName("coarse")).line;
  EXPECT_EQ(coarse.dashes, (std::vector<double>{4, 2}));
  EXPECT_DOUBLE_EQ(coarse.dashOffset, 1);
  auto* sw = s->child<Sprite>("sw");
  ASSERT_NE(sw, nullptr);
  // A switch keeps the first child that passes. en fails, fr passes through the second entry of
  // its list, and other, which has no test and would pass, is never reached.
  EXPECT_EQ(sw->numChildren(), 1);
  EXPECT_NE(sw->getChildByName("fr"), nullptr) << "fr-CA is French";
}

TEST_F(ArtTest, UseInheritsFromTheUseAndPlacesTheTarget) {
  load("use.svg", R"~(
    <defs><path id="dot" d="M0 0h2v2h-2z"/>
      <symbol id="sym"><rect id="inSym" width="1" height="1"/></symbol></defs>
    <g data-symbol="U">
      <use id="u1" xlink:href="#dot" fill="#0000ff" x="10" y="20" transform="scale(2)"/>
      <use id="u2" href="#sym" opacity="0.5"/>
      <use id="u3" href="#nowhere"/>
    </g>)~");
  auto u = lib.createClip("U");
  // u3 points at nothing but still appears under its name, so code that looks it up finds an
  // object.
  EXPECT_EQ(childNames(*u), (std::vector<std::string>{"u1", "u2", "u3"}));
  auto* u1 = u->getChildByName("u1");
  EXPECT_EQ(onlyPath(u1).fill->rgb, 0x0000ffu);
  // The x and y of a use apply inside its transform: (10, 20) is moved first and then doubled,
  // giving (20, 40). In the other order the offset would have stayed (10, 20).
  EXPECT_EQ(u1->matrix(), (Matrix{2, 0, 0, 2, 20, 40}));
  // An SVG symbol element is reached by id like any other target and gives a Sprite here; it has
  // nothing to do with data-symbol.
  auto* u2 = u->child<Sprite>("u2");
  ASSERT_NE(u2, nullptr);
  EXPECT_DOUBLE_EQ(u2->alpha(), 0.5);
  EXPECT_NE(u2->getChildByName("inSym"), nullptr);
  EXPECT_TRUE(logContains("use.svg: <use id=u3>: #nowhere not found")) << allLog();
}

TEST_F(ArtTest, DocumentMapsTheViewBoxAndShowsFrameOne) {
  auto path = write("doc.svg", R"~(<svg xmlns="http://www.w3.org/2000/svg" width="200mm"
      height="100mm" viewBox="0 0 100 50">
    <rect id="r" x="10" y="10" width="5" height="5"/>
    <defs><rect id="notShown" width="5" height="5"/></defs>
    <g data-symbol="Clip" transform="translate(1,1)">
      <g data-frame="1"><rect id="f1" width="1" height="1"/></g>
      <g data-frame="2" style="display:none"><rect id="f2" width="1" height="1"/></g>
    </g></svg>)~");
  auto doc = lib.createDocument(path);
  auto size = lib.documentSize(path);
  ASSERT_TRUE(size);
  // An inch is 25.4 mm and 96 pixels, so 200 mm come to about 755.9 pixels and 100 mm to about
  // 378.
  EXPECT_NEAR(size->width, 200 * 96 / 25.4, 1e-9);
  EXPECT_NEAR(size->height, 100 * 96 / 25.4, 1e-9);
  // The second child is the Clip group, which has neither label nor id. The rectangle in defs is
  // not drawn and so is absent.
  EXPECT_EQ(childNames(*doc), (std::vector<std::string>{"r", ""}));
  // Pixels per viewBox unit: 755.9 / 100, about 7.56. The height gives the same, 378 / 50, so a
  // and d are equal. The scale is found in the matrix of the child itself.
  double k = 200 * 96 / 25.4 / 100;
  Matrix m = doc->getChildByName("r")->matrix();
  EXPECT_NEAR(m.a, k, 1e-9);
  EXPECT_NEAR(m.d, k, 1e-9);
  auto* clip = dynamic_cast<MovieClip*>(doc->getChildAt(1));
  ASSERT_NE(clip, nullptr);
  // The group's translate(1,1) is in viewBox units, so on the page it becomes 1 x k pixels.
  EXPECT_NEAR(clip->matrix().tx, k, 1e-9) << "a symbol stands where the page has it";
  EXPECT_EQ(childNames(*clip), (std::vector<std::string>{"f1"}));
  EXPECT_TRUE(lib.has("Clip"));
  EXPECT_EQ(lib.createClip("Clip")->matrix(), Matrix{}) << "the page position is not the symbol's";
}

TEST_F(ArtTest, TextFieldsTakeBoxFormatAndDesignedText) {
  // In the second field the line break falls inside the tspan tag, not in the text. With
  // xml:space="preserve" a break between the elements would become part of the field's text and
  // spoil the comparison with "One\nTwo".
  load("text.svg", R"~(
    <g data-symbol="T">
      <g data-textfield="" inkscape:label="title" transform="translate(5,0)">
        <rect x="10" y="20" width="200" height="40" fill="none"/>
        <text x="110" y="50" style="font-family:'DejaVu Sans';font-size:20px;font-weight:bold;
              font-style:italic;fill:#ff0000;text-anchor:middle">Hello <tspan>there</tspan></text>
      </g>
      <g data-textfield="" inkscape:label="two">
        <rect width="100" height="60" fill="none"/>
        <text xml:space="preserve" style="font-size:10px;font-family:Noto Sans"><tspan
          x="2" y="12">One</tspan><tspan x="2" y="30">Two</tspan></text>
      </g>
    </g>)~");
  auto t = lib.createClip("T");
  auto* f = t->child<TextField>("title");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->text(), "Hello there");
  EXPECT_EQ(f->boxWidth(), 200);
  EXPECT_EQ(f->boxHeight(), 40);
  const TextFormat& fmt = f->defaultTextFormat();
  EXPECT_EQ(fmt.font, "DejaVu Sans");
  EXPECT_EQ(fmt.size, 20);
  EXPECT_TRUE(fmt.bold);
  EXPECT_TRUE(fmt.italic);
  EXPECT_EQ(fmt.color, 0xff0000u);
  EXPECT_EQ(fmt.align, TextAlign::Center);
  // Centred on x = 110 inside the group: the box's middle lies there.
  EXPECT_NEAR(f->matrix().tx, 5 + 110 - 100, 1e-9);
  // The baseline at y = 50: below the field's top by the gutter and the font's ascent.
  double top = f->matrix().ty;
  // For a 20 unit font the ascent is taken to lie between 12 and 24 units. A range is used because
  // the exact value depends on the font that is found.
  EXPECT_GT(50 - top, TextField::kGutter + 20 * 0.6);
  EXPECT_LT(50 - top, TextField::kGutter + 20 * 1.2);

  auto* two = t->child<TextField>("two");
  ASSERT_NE(two, nullptr);
  // The two tspans have a y of their own, 12 and 30, and so become two lines of one field.
  EXPECT_EQ(two->text(), "One\nTwo");
  EXPECT_EQ(two->numLines(), 2);
  EXPECT_EQ(two->defaultTextFormat().align, TextAlign::Left);
  EXPECT_NEAR(two->matrix().tx, 0, 1e-9) << "text at x=2 starts at the gutter";
  // The second line sits 18 units below the first, as designed.
  auto c0 = two->getCharBoundaries(0), c1 = two->getCharBoundaries(4);
  // Character 4 is the T of "Two": O, n, e and the line break take 0 to 3. The baselines at 30 and
  // 12 ask for a distance of 18, and half a unit is allowed for rounding.
  ASSERT_TRUE(c0 && c1);
  EXPECT_NEAR(c1->y - c0->y, 18, 0.5);
}

// ---------------------------------------------------------------------------------------------
// Bad input: every case logs a line naming the file (and element) and loading goes on.

TEST_F(ArtTest, BadInputLogsAndLoadsTheRest) {
  // One bad file and what must come of it. Because empty content means that no file is written,
  // the empty.svg case holds a single space instead.
  struct Case {
    const char* name;
    std::string content;  // empty: the file does not exist
    std::string expectedLog;
    std::string symbolThatLoads;  // still usable afterwards ("" for none)
  };
  // Put before the faulty part in most cases, so that finding Ok afterwards shows that the good
  // part of the file survived.
  const std::string okSymbol = R"~(<g data-symbol="Ok"><rect width="1" height="1"/></g>)~";
  // The position in the path.svg case counts from 0: "M 0 0 L 10 10 L 5" has 17 characters, so 17
  // is the end of the data, where the y of the last point is wanted. rotate(1,2) is bad because
  // rotate takes one number or three.
  const Case cases[] = {
      {"missing.svg", "", "[Art] missing.svg: cannot read the file", ""},
      {"broken.svg", std::string(kHead) + okSymbol + "<g><rect",
       "[Art] broken.svg: malformed XML at line", "Ok"},
      {"notsvg.svg", "<html><body/></html>", "[Art] notsvg.svg: the root element is <html>", ""},
      {"empty.svg", " ", "[Art] empty.svg: malformed XML", ""},
      {"colour.svg", svgDoc(okSymbol + R"~(<rect id="r" fill="blurple" width="1" height="1"/>)~"),
       "[Art] colour.svg: <rect id=r>: bad colour 'blurple' for fill", "Ok"},
      {"number.svg", svgDoc(okSymbol + R"~(<rect id="r" width="abc" height="1"/>)~"),
       "[Art] number.svg: <rect id=r>: bad number 'abc' in width", "Ok"},
      {"frame.svg",
       svgDoc(
           R"~(<g data-symbol="Ok"><g id="f" data-frame="two"><rect width="1" height="1"/></g></g>)~"),
       "[Art] frame.svg: <g id=f>: bad number 'two' in data-frame", "Ok"},
      {"path.svg", svgDoc(okSymbol + R"~(<path id="x" d="M 0 0 L 10 10 L 5"/>)~"),
       "[Art] path.svg: <path id=x>: bad path data at 17", "Ok"},
      {"transform.svg", svgDoc(okSymbol + R"~(<rect id="t" transform="rotate(1,2)"/>)~"),
       "[Art] transform.svg: <rect id=t>: bad transform 'rotate(1,2)'", "Ok"},
      {"unknown.svg", svgDoc(okSymbol + "<blink/><blink/><marquee/>"),
       "[Art] unknown.svg: <blink line 1>: unknown element, skipped", "Ok"},
      {"image.svg",
       svgDoc(okSymbol + R"~(<image id="i" href="nothere.png" width="5" height="5"/>)~"),
       "[Art] image.svg: <image id=i>: cannot load image: image file not found", "Ok"},
      {"use.svg", svgDoc(okSymbol + R"~(<use id="u" href="#gone"/>)~"),
       "[Art] use.svg: <use id=u>: #gone not found", "Ok"},
      {"loop.svg", svgDoc(R"~(<g data-symbol="Ok"><g id="i" data-instance="Ok"/></g>)~"),
       "symbol Ok contains itself", "Ok"},
      {"useloop.svg", svgDoc(okSymbol + R"~(<g id="a"><use id="back" href="#a"/></g>)~"),
       "#a contains this use", "Ok"},
      {"duplicate.svg", svgDoc(okSymbol + R"~(<g id="d" data-symbol="Ok"/>)~"),
       "[Art] duplicate.svg: <g id=d>: symbol Ok is defined twice", "Ok"},
      {"stops.svg",
       svgDoc(okSymbol + R"~(<linearGradient id="g"><stop offset="x" stop-color="nope"/>)~"
                         R"~(<stop offset="1"/></linearGradient><rect fill="url(#g)"/>)~"),
       "[Art] stops.svg: <stop line 1>: bad number 'x' in offset", "Ok"},
      {"points.svg", svgDoc(okSymbol + R"~(<polygon id="p" points="0,0 10,0 10,x"/>)~"),
       "[Art] points.svg: <polygon id=p>: bad points", "Ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearLog();
    // A library per case: nearly all of them define Ok, and in a shared one the later files would
    // log a clash with the earlier.
    SymbolLibrary l;
    std::string path = (dir / c.name).string();
    if (!c.content.empty()) write(c.name, c.content);
    // The result is not checked, since some cases, such as the missing file, cannot load at all.
    l.loadFile(path);
    auto doc = l.createDocument(path);  // builds every element of the file
    // A document is returned even for a file that was never read, so callers get an object in
    // every case.
    ASSERT_TRUE(doc);
    EXPECT_TRUE(logContains(c.expectedLog)) << "log was:\n" << allLog();
    if (!c.symbolThatLoads.empty()) {
      EXPECT_TRUE(l.has(c.symbolThatLoads));
      auto clip = l.createClip(c.symbolThatLoads);
      // In loop.svg the sole child of Ok is the instance of itself. It is refused, but an object
      // has to remain in its place for this to hold.
      EXPECT_GT(clip->numChildren(), 0);
    }
  }
}

TEST_F(ArtTest, UnknownElementsLogOncePerFileAndName) {
  // blink occurs three times, once inside a group, and must give one line. clipPath is a known
  // element that is not drawn, so it gets another message than a made-up name.
  load("u.svg", "<blink/><blink/><g><blink/></g><marquee/><clipPath id=\"c\"/>");
  // The names already reported are kept per file, so blink is reported again here.
  load("v.svg", "<blink/>");
  EXPECT_EQ(logCount("u.svg: <blink"), 1) << allLog();
  EXPECT_EQ(logCount("u.svg: <marquee"), 1);
  EXPECT_EQ(logCount("u.svg: <clipPath id=c>: element not supported"), 1);
  EXPECT_EQ(logCount("v.svg: <blink"), 1);
}

TEST_F(ArtTest, BadPathKeepsThePartThatParsed) {
  load("p.svg", R"~(<g data-symbol="P"><path id="x" d="M 0 0 L 10 10 L 20 0 L 5"/></g>)~");
  auto p = lib.createClip("P");
  const GraphicsPath& gp = onlyPath(p->getChildByName("x"));
  // The move and the two complete lines are kept; the last L has one number where it needs two and
  // is dropped.
  EXPECT_EQ(gp.commands.size(), 3u);
}

TEST_F(ArtTest, LoadDirectoryReadsSubfoldersAndNamesFilesByRelativePath) {
  write("art/a.svg", svgDoc(R"~(<g data-symbol="A"/>)~"));
  write("art/sub/b.svg", svgDoc(R"~(<g data-symbol="B"/><rect fill="nope"/>)~"));
  write("art/sub/readme.txt", "not art");
  // A is taken already, yet the file still counts as read. The message expected below needs a.svg
  // to be loaded before sub/dup.svg, otherwise the clash would be reported against the other file.
  write("art/sub/dup.svg", svgDoc(R"~(<g id="again" data-symbol="A"/>)~"));
  // a.svg, sub/b.svg and sub/dup.svg; the text file is passed over.
  EXPECT_EQ(lib.loadDirectory((dir / "art").string()), 3);
  EXPECT_TRUE(lib.has("A"));
  EXPECT_TRUE(lib.has("B"));
  EXPECT_TRUE(logContains("[Art] sub/b.svg: <rect line 1>: bad colour 'nope'")) << allLog();
  EXPECT_TRUE(logContains("[Art] sub/dup.svg: <g id=again>: symbol A is already defined in a.svg"));
  // A folder that cannot be read gives 0 and a log line instead of an exception.
  EXPECT_EQ(lib.loadDirectory((dir / "none").string()), 0);
  EXPECT_TRUE(logContains("[Art] cannot read the folder"));
}

TEST_F(ArtTest, ReloadingAFileReplacesItsSymbols) {
  auto p = write("r.svg", svgDoc(R"~(<g data-symbol="Old"/>)~"));
  lib.loadFile(p);
  // The same path with new content: the second load has to drop Old before adding New. The empty
  // log at the end also shows that a reload is not taken for a second definition.
  write("r.svg", svgDoc(R"~(<g data-symbol="New"/>)~"));
  lib.loadFile(p);
  EXPECT_FALSE(lib.has("Old"));
  EXPECT_TRUE(lib.has("New"));
  EXPECT_EQ(logCount("[Art]"), 0) << allLog();
}

TEST_F(ArtTest, ImagesBecomeBitmaps) {
  // A 2 x 1 PNG: a red and a transparent pixel.
  auto src = std::make_shared<BitmapData>(2, 1, true, 0);
  // Pixels are written as alpha, red, green, blue, so this is opaque red. The other pixel keeps
  // the transparent 0 it was created with.
  src->setPixel32(0, 0, 0xFFFF0000);
  // The PNG goes next to the SVG because its href is a bare file name, looked up from the folder
  // of the SVG.
  cairo_surface_write_to_png(src->surface(), (dir / "two.png").c_str());
  load("img.svg", R"~(<g data-symbol="I">
      <image id="file" href="two.png" x="3" y="4" width="20" height="10"/>
      <image id="fit" xlink:href="two.png" width="20" height="20"/></g>)~");
  auto clip = lib.createClip("I");
  auto* b = clip->child<Bitmap>("file");
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(b->bitmapData());
  EXPECT_EQ(b->bitmapData()->width(), 2);
  EXPECT_EQ(b->bitmapData()->getPixel32(0, 0), 0xFFFF0000u);
  // Only the alpha is compared, since the colour of a fully transparent pixel carries no meaning.
  EXPECT_EQ(b->bitmapData()->getPixel32(1, 0) >> 24, 0u);
  // The picture is 2 x 1 pixels and the box 20 x 10 units, so both scales are 10: 20 / 2 and 10 /
  // 1. The size given in the markup ends up in the matrix while the bitmap data keeps its own
  // pixels.
  EXPECT_EQ(b->matrix(), (Matrix{10, 0, 0, 10, 3, 4}));
  // preserveAspectRatio xMidYMid meet: 2:1 into a square, centred vertically.
  EXPECT_EQ(clip->child<Bitmap>("fit")->matrix(), (Matrix{10, 0, 0, 10, 0, 5}));
}

}  // namespace
