// The HTML subset, style sheets, links and hostile input of text fields.
#include <glib.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>

#include "platform/display/bitmap.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "platform/text/text_field.h"

namespace pf {
namespace {

// Builds fields from markup, style sheets and plain text and checks their text, line counts, run
// formats, link events and log lines. The field helper sets language, box and sheet first and the
// markup last, so the sheet is there when the text arrives. Other helpers turn a word of the
// resulting text into a byte range or a stage point, and taps go through the stage as pointer
// presses. Hostile input ends in one shared routine that measures, probes and draws the field. The
// log and its echo are shared by the whole program, so tests clear the log before they search it
// and turn the echo back on at the end.
std::shared_ptr<TextField> htmlField(const std::string& html,
                                     std::shared_ptr<StyleSheet> sheet = nullptr) {
  auto f = std::make_shared<TextField>();
  f->setLanguage("en");
  f->setBoxSize(1000, 300);
  if (sheet) f->setStyleSheet(sheet);
  f->setHtmlText(html);
  return f;
}

// Takes the first occurrence of the word, so a test's text must not hold the same letters earlier.
// The range is in bytes of the plain text, not of the markup, and its end is exclusive.
TextFormat formatOf(const TextField& f, const std::string& word) {
  size_t at = f.text().find(word);
  EXPECT_NE(at, std::string::npos) << word << " not in " << f.text();
  return f.getTextFormat(int(at), int(at + word.size()));
}

// ------------------------------------------------------------------ text and lines

TEST(TextHtml, PlainTextAndLines) {
  struct Case {
    const char* html;
    // Line breaks come out as "\n". The end of a block separates it from what follows but leaves
    // nothing at the end of the text: "<p>a</p><p>b</p>" gives "a\nb".
    const char* text;
    // One more than the breaks in the text: "a\n\nb" has two breaks and three lines, the middle
    // one empty.
    int lines;
  } cases[] = {
      {"a<br>b", "a\nb", 2},
      {"<p>a</p><p>b</p>", "a\nb", 2},
      {"<p>one</p>\n<p>two</p>\n", "one\ntwo", 2},
      {"<p>para</p>tail", "para\ntail", 2},
      {"<p>a<p>b", "a\nb", 2},
      {"first line\nsecond <b>line</b>", "first line\nsecond line", 2},
      {"a<br/><br />b", "a\n\nb", 3},
      {"line<br>\n  next", "line\nnext", 2},
      {"<b>x</b> <i>y</i>", "x y", 1},
      {"two  spaces\tand tab", "two  spaces\tand tab", 1},
      {"<ul>\n <li>a</li>\n <li>b</li>\n</ul>", "\u2022 a\n\u2022 b", 2},
      {"<div>one<div>two</div>three</div>", "one\ntwo\nthree", 3},
      {"<html><head><title>T</title><style>p{color:red}</style></head>"
       "<body><p>Hi</p></body></html>",
       "Hi", 1},
      {"<script>if (a<b) go('</p>');</script>ok", "ok", 1},
      {"x<!-- <b>no</b> -->y", "xy", 1},
      {"<!DOCTYPE html><?xml version='1.0'?>z", "z", 1},
      {"<textformat leading='2'><p align='left'><font face='Noto Sans' size='12' "
       "color='#000000'>Flash style</font></p></textformat>",
       "Flash style", 1},
      {"1 < 2 and 3 > 2", "1 < 2 and 3 > 2", 1},
  };
  for (const auto& c : cases) {
    auto f = htmlField(c.html);
    EXPECT_EQ(f->text(), c.text) << c.html;
    EXPECT_EQ(f->numLines(), c.lines) << c.html;
    // The source comes back as it was set, even where scripts, comments or white space were
    // dropped from the text.
    EXPECT_EQ(f->htmlText(), c.html);
  }
}

TEST(TextHtml, Entities) {
  auto f = htmlField(
      "&amp;&lt;&gt;&quot;&apos;&nbsp;&#65;&#x42;&#x1F600;&copy;&eacute;&bogus;&amp "
      "&#0;&#xD800;&#99999999;");
  // Unknown names and a name without its semicolon stay as typed. Zero, a lone surrogate and a
  // number above U+10FFFF name no character, so each of the three becomes U+FFFD.
  EXPECT_EQ(f->text(), "&<>\"'\u00A0AB\U0001F600\u00A9\u00E9&bogus;&amp \uFFFD\uFFFD\uFFFD");
}

TEST(TextHtml, PlainTextRoundTripsThroughHtml) {
  const std::string s = "  a <b> & \"c\"\n\tnext line  ";
  TextField f;
  // Set as plain text, so "<b>" and "&" are characters here. The markup read back has to escape
  // them, and has to keep the leading, double and trailing spaces, which a parser might fold.
  f.setText(s);
  TextField g;
  g.setHtmlText(f.htmlText());
  EXPECT_EQ(g.text(), s);
}

// ------------------------------------------------------------------ formats

TEST(TextHtml, TagsAttributesAndStyleSheetMakeRuns) {
  auto sheet = std::make_shared<StyleSheet>();
  // Covers a comment, a list of selectors, a tag with a class, an upper-case tag and a camel-case
  // property. The @media block must be skipped whole: if its rule were read, links would turn
  // black instead of 0xFF9715.
  sheet->parseCSS(
      "/* links */ a { color: #FF9715; font-weight: bold }\n"
      ".note { color: #00AA00; font-style: italic }\n"
      "span.big, .huge { font-size: 2em }\n"
      "@media print { a { color: #000000 } }\n"
      "P { textDecoration: underline }");
  // The sheet wrote "P"; tag names are found in lower case.
  EXPECT_TRUE(sheet->has("p"));
  auto f = htmlField(
      "plain <b>bold</b> <i>ital</i> <u>under</u> "
      "<font color='#FF0000' size='30' face='Noto Serif'>red</font> <font size='+4'>bigger</font> "
      "<span class='note'>note</span> <a href='event:x'>link</a> "
      "<a class='note' href='event:y'>classy</a> <span class='big'>double</span> "
      "<span style='color: #0000FF; font-weight: 700'>inline</span> <p>para</p>",
      sheet);
  // A default format gives the size the field starts from, so the relative sizes below are checked
  // without fixing that number here.
  TextFormat base;
  struct Case {
    const char* word;
    bool bold, italic, underline;
    uint32_t color;
    // A plain size replaces the one around it, '+4' adds to it and 2em doubles it. With a base of
    // 12 these would give 30, 16 and 24.
    double size;
  } cases[] = {
      {"plain", false, false, false, 0x000000, base.size},
      {"bold", true, false, false, 0x000000, base.size},
      {"ital", false, true, false, 0x000000, base.size},
      {"under", false, false, true, 0x000000, base.size},
      {"red", false, false, false, 0xFF0000, 30},
      {"bigger", false, false, false, 0x000000, base.size + 4},
      {"note", false, true, false, 0x00AA00, base.size},
      {"link", true, false, false, 0xFF9715, base.size},
      {"classy", true, true, false, 0x00AA00, base.size},  // the class rule comes after the tag's
      {"double", false, false, false, 0x000000, base.size * 2},
      {"inline", true, false, false, 0x0000FF, base.size},
      {"para", false, false, true, 0x000000, base.size},
  };
  for (const auto& c : cases) {
    TextFormat got = formatOf(*f, c.word);
    EXPECT_EQ(got.bold, c.bold) << c.word;
    EXPECT_EQ(got.italic, c.italic) << c.word;
    EXPECT_EQ(got.underline, c.underline) << c.word;
    EXPECT_EQ(got.color, c.color) << c.word;
    EXPECT_DOUBLE_EQ(got.size, c.size) << c.word;
  }
  EXPECT_EQ(formatOf(*f, "red").font, "Noto Serif");
  // Markup reaches the layout: the bold word is wider than the same word in plain text.
  auto b = htmlField("<b>dinosaur</b>"), p = htmlField("dinosaur");
  EXPECT_GT(b->textWidth(), p->textWidth() * 1.03);
}

TEST(TextHtml, StyleSheetColourReachesThePixels) {
  auto sheet = std::make_shared<StyleSheet>();
  sheet->setStyle("a", "color: #FF0000");
  auto f = htmlField("<a href='event:x'>WWW</a>");
  f->setBoxSize(200, 60);
  TextFormat fmt = f->getTextFormat();
  // Large letters have strokes thick enough to leave many fully covered pixels, which the strict
  // colour test below needs.
  fmt.size = 40;
  f->setTextFormat(fmt);
  // Draws the field anew into a white buffer at each call, so the count shows the field as it is
  // at that moment.
  auto count = [&](auto pred) {
    BitmapData bd(200, 60, false, 0xFFFFFFFF);
    bd.draw(*f);
    int n = 0;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 200; ++x) n += pred(bd.getPixel(x, y));
    // The sum counts matches, as a true predicate adds 1.
    return n;
  };
  // White fails on its green of 255 and black on its red of 0. A half-covered edge pixel, near
  // 255, 128, 128, fails on green too, so solid red ink is what counts.
  auto redInk = [](uint32_t p) { return ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 60; };
  // Without a sheet the link has no red, which shows that the later count comes from the sheet.
  EXPECT_EQ(count(redInk), 0);
  f->setStyleSheet(sheet);  // a new sheet applies to the text already set
  EXPECT_GT(count(redInk), 100);
}

TEST(TextHtml, RangeFormatUntilTheTextChanges) {
  TextField f;
  f.setText("Read the Learn More");
  TextFormat orange = f.getTextFormat();
  orange.color = 0xFF9715;
  orange.bold = true;
  // The end is exclusive: "Read the " takes bytes 0 to 8, so 9 to 19 is exactly "Learn More".
  f.setTextFormat(orange, 9, 19);
  EXPECT_EQ(f.getTextFormat(9, 10).color, 0xFF9715u);
  EXPECT_TRUE(f.getTextFormat(18, 19).bold);
  // Byte 8 is the space before the range and keeps the field's own format.
  EXPECT_EQ(f.getTextFormat(8, 9).color, 0u);
  EXPECT_FALSE(f.getTextFormat(0, 1).bold);
  // New text drops the range format. The first 19 bytes are the same as before, yet byte 9 is
  // black again.
  f.setText("Read the Learn More!");
  EXPECT_EQ(f.getTextFormat(9, 10).color, 0u);
}

TEST(TextHtml, WholeFieldFormatUnderTheMarkup) {
  auto f = htmlField("<b>big</b> text");
  TextFormat fmt = f->getTextFormat();
  fmt.size = 33;
  fmt.color = 0x123456;
  // Without a range the format becomes the base of the whole field, and the tags are applied on
  // top of it. <b> sets the weight alone, so "big" takes the new size and stays bold.
  f->setTextFormat(fmt);
  EXPECT_DOUBLE_EQ(formatOf(*f, "text").size, 33);
  EXPECT_EQ(formatOf(*f, "text").color, 0x123456u);
  EXPECT_TRUE(formatOf(*f, "big").bold) << "the markup still applies";
  EXPECT_DOUBLE_EQ(formatOf(*f, "big").size, 33);
}

// ------------------------------------------------------------------ links

Point centreOf(const TextField& f, const std::string& word) {
  size_t at = f.text().find(word);
  // The box is that of the word's first character, which is enough to hit the link the word stands
  // in.
  auto r = f.getCharBoundaries(int(at));
  EXPECT_TRUE(r);
  // The middle of the box is taken through the transforms of the field and its parents, to give
  // the coordinates that the pointer calls expect.
  return f.localToGlobal({r->x + r->w / 2, r->y + r->h / 2});
}

// Press and release at one point, with no movement between them.
void tap(Stage& st, Point p) {
  st.pointerDownStage(p.x, p.y);
  st.pointerUpStage(p.x, p.y);
}

TEST(TextLinks, EventLinksDispatchTextEventsOnTap) {
  Runtime rt;
  auto holder = std::make_shared<Sprite>();
  holder->setPosition(100, 50);
  // The shift and scale make the hit test undo a real transform: a field point x, y lands at 100 +
  // 1.5 * (10 + x), 50 + 1.5 * (20 + y), so the field's corner is at 115, 80.
  holder->setScale(1.5);
  auto f = htmlField(
      "Tap the <a href=\"event:hndShowPrivacy\" target=\"_blank\">Learn More</a> "
      "or <a href='http://example.com/p?a=1&amp;b=2' target='_blank'>site</a>");
  f->setPosition(10, 20);
  holder->addChild(f);
  rt.stage().addChild(holder);

  std::vector<std::string> heard;
  EventDispatcher* heardTarget = nullptr;
  // Listens on the parent, so the event has to bubble up from the field, while its target must
  // still be the field.
  holder->addEventListener(ev::LINK, [&](Event& e) {
    // The cast relies on link events being TextEvent objects. The text is copied, since the event
    // need not outlive the call.
    heard.push_back(static_cast<TextEvent&>(e).text);
    heardTarget = e.target();
  });
  std::vector<std::pair<std::string, std::string>> opened;
  // The opener belongs to the class and not to one field; it gets the address and the link's
  // target attribute.
  TextField::setOpenUrlHandler([&](const std::string& url, const std::string& target) {
    opened.push_back({url, target});
  });

  // Two words of one link give two events, a word outside the links gives none, and the web link
  // goes to the opener.
  tap(rt.stage(), centreOf(*f, "Learn"));
  tap(rt.stage(), centreOf(*f, "More"));
  tap(rt.stage(), centreOf(*f, "Tap"));
  tap(rt.stage(), centreOf(*f, "site"));
  ASSERT_EQ(heard.size(), 2u);
  // The "event:" prefix is removed before the text is sent.
  EXPECT_EQ(heard[0], "hndShowPrivacy");
  EXPECT_EQ(heardTarget, f.get());
  ASSERT_EQ(opened.size(), 1u);
  // The entity in the attribute is decoded: "&amp;" reaches the opener as "&".
  EXPECT_EQ(opened[0].first, "http://example.com/p?a=1&b=2");
  EXPECT_EQ(opened[0].second, "_blank");

  // Without an opener the tap is only logged.
  TextField::setOpenUrlHandler(nullptr);
  // Clears the lines of the earlier taps, so the one found below must come from the next tap.
  clearLog();
  tap(rt.stage(), centreOf(*f, "site"));
  EXPECT_TRUE(logContains("[Text] link http://example.com/p?a=1&b=2"));
  EXPECT_EQ(heard.size(), 2u);
}

TEST(TextLinks, LinkAtFindsTheHrefUnderAPoint) {
  auto f = htmlField("Go <a href='event:more'>more</a>\n<a href='event:two'>two</a>");
  // Works in the field's own coordinates, so no stage is needed.
  auto at = [&](const std::string& word) {
    size_t i = f->text().find(word);
    auto r = f->getCharBoundaries(int(i));
    return f->linkAt({r->x + r->w / 2, r->y + r->h / 2});
  };
  EXPECT_EQ(at("more"), "event:more");
  EXPECT_EQ(at("two"), "event:two");
  EXPECT_EQ(at("Go"), std::nullopt);
  // Three bytes on from the "m" is the "e", the last letter of the link; the point tested next is
  // 30 units past its right edge.
  auto more = f->getCharBoundaries(int(f->text().find("more")) + 3);
  EXPECT_EQ(f->linkAt({more->right() + 30, more->y + 2}), std::nullopt) << "past the line's end";
  EXPECT_EQ(f->linkAt({-5, -5}), std::nullopt);
}

// ------------------------------------------------------------------ hostile input

bool validUtf8(const std::string& s) {
  // The length is passed because the text may hold a zero byte. With a length given, GLib counts
  // such a byte as invalid, so this also shows that none is left.
  return g_utf8_validate(s.data(), gssize(s.size()), nullptr);
}

// Runs the calls a field meets in use: measuring, character boxes, link lookup and drawing. Apart
// from finite sizes and at least one line, the check is that they return at all.
void exercise(TextField& f) {
  EXPECT_TRUE(std::isfinite(f.textWidth()));
  EXPECT_TRUE(std::isfinite(f.textHeight()));
  EXPECT_GE(f.numLines(), 1);
  // Probes at most 50 offsets: 100,000 bytes give a step of 2,001. Below 50 bytes every offset is
  // tried. Some fall inside a multi-byte character, which must be accepted as well.
  for (int i = 0; i < int(f.text().size()); i += 1 + int(f.text().size()) / 50)
    (void)f.getCharBoundaries(i);
  (void)f.linkAt({10, 10});
  BitmapData bd(120, 60, true, 0);
  bd.draw(f);
}

TEST(TextHostile, InvalidUtf8IsReplacedAndLogged) {
  // These inputs are meant to log, so the echo is off while the test runs.
  setLogEcho(false);
  for (bool html : {false, true}) {
    clearLog();
    TextField f;
    // Holds two bytes that UTF-8 never uses, a lead byte with nothing valid after it, a zero byte
    // and an encoded surrogate. The literal is split after \xfe because "cd" would otherwise be
    // read as more hex digits, and the zero byte is added apart because it would end a C string.
    std::string bad = std::string("ab\xff\xfe") + "cd\xc3" + std::string(1, '\0') + "e\xed\xa0\x80";
    // The same bytes go in as markup and as plain text, since both ways must repair them.
    html ? f.setHtmlText(bad) : f.setText(bad);
    EXPECT_TRUE(validUtf8(f.text()));
    EXPECT_NE(f.text().find("ab"), std::string::npos);
    EXPECT_NE(f.text().find("cd"), std::string::npos);
    EXPECT_TRUE(logContains("[Text] invalid UTF-8")) << html;
    exercise(f);
  }
  setLogEcho(true);
}

TEST(TextHostile, BrokenMarkupIsRepairedAndLogged) {
  setLogEcho(false);
  struct Case {
    const char* html;
    const char* text;
    // Part of the message that names the repair; it must appear besides the general "HTML
    // repaired" text.
    const char* logged;
  } cases[] = {
      {"<b>bold <i>both", "bold both", "unclosed <b>"},
      {"a</b>b", "ab", "stray </b>"},
      {"<b>x<i>y</b>z", "xyz", "<i> closed by </b>"},
      {"text <a href='event:x", "text", "unfinished tag <a"},
      {"<font color='nonsense'>c</font>", "c", "unreadable font color"},
      {"<script>never closed", "", "unclosed <script>"},
  };
  for (const auto& c : cases) {
    clearLog();
    auto f = htmlField(c.html);
    // Repairs lose no finished text: "<b>x<i>y</b>z" still gives "xyz". A tag cut off by the end
    // of input is dropped, with the space before it.
    EXPECT_EQ(f->text(), c.text) << c.html;
    EXPECT_TRUE(logContains("[Text] HTML repaired")) << c.html;
    EXPECT_TRUE(logContains(c.logged)) << c.html;
    exercise(*f);
  }
  auto f = htmlField("<b>bold <i>both");
  // Tags left open apply up to the end of the text, so the last word has both.
  EXPECT_TRUE(formatOf(*f, "both").bold);
  EXPECT_TRUE(formatOf(*f, "both").italic);
  setLogEcho(true);
}

TEST(TextHostile, LargeAndDeepInput) {
  setLogEcho(false);
  std::string words;
  while (words.size() < 100'000) words += "colour dinosaur 恐龙 ";
  std::string markup;
  while (markup.size() < 100'000) markup += "<p><b>bold</b> <a href='event:x'>link</a> &amp;</p>";
  // In order: words of mixed scripts, well-formed markup, 20,000 signs that open no tag, 20,000
  // nested tags, and one word of 100,000 letters with no place to break.
  const std::string cases[] = {
      words,
      markup,
      std::string(20'000, '<'),
      [] {
        std::string s;
        for (int i = 0; i < 20'000; ++i) s += "<b>";
        return s + "deep";
      }(),
      std::string(100'000, 'W'),
  };
  for (bool wrap : {false, true}) {
    for (const auto& s : cases) {
      auto f = std::make_shared<TextField>();
      f->setBoxSize(300, 200);
      f->setWordWrap(wrap);
      f->setHtmlText(s);
      exercise(*f);
      // The same string again as plain text in the same field, where the tags are characters to
      // lay out.
      f->setText(s);
      exercise(*f);
    }
  }
  clearLog();
  TextField huge;
  // Half a million bytes over the limit: the text is cut to at most 1,000,000 and the log gives
  // the length before the cut.
  huge.setText(std::string(1'500'000, 'x'));
  EXPECT_LE(huge.text().size(), 1'000'000u);
  EXPECT_TRUE(logContains("[Text] text of 1500000 bytes cut"));
  setLogEcho(true);
}

// Past 256 open elements tags are cut (their text stays), so a page of a few hundred thousand
// start tags and unmatched end tags is read in one pass instead of searching them all.
TEST(TextHostile, MarkupNestedPastTheLimitIsCut) {
  setLogEcho(false);
  auto repeat = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  clearLog();
  // Of 300 start tags 256 are kept and 44 cut. The 300 end tags must close the kept ones and leave
  // nothing open, so "after" is upright.
  auto f = htmlField(repeat("<i>", 300) + "deep" + repeat("</i>", 300) + " after <b>bold</b>");
  EXPECT_EQ(f->text(), "deep after bold");
  EXPECT_TRUE(formatOf(*f, "deep").italic);
  EXPECT_FALSE(formatOf(*f, "after").italic);
  // The limit is on elements open at one time, not on tags seen, so a later tag works again.
  EXPECT_TRUE(formatOf(*f, "bold").bold);
  EXPECT_TRUE(logContains("nested more than 256 levels deep; deeper tags ignored"));
  clearLog();
  // No end tag here matches an open element. Looking through 150,000 open elements for each would
  // take 22.5 billion steps; with 256 open it is at most 38.4 million.
  f = htmlField(repeat("<b>", 150000) + "x" + repeat("</i>", 150000));
  EXPECT_EQ(f->text(), "x");
  EXPECT_TRUE(logContains("nested more than 256 levels deep"));
  exercise(*f);
  setLogEcho(true);
}

TEST(TextHostile, NonsenseNumbers) {
  TextField f;
  // A width that is not a number and a negative height both become 0.
  f.setBoxSize(std::nan(""), -5);
  EXPECT_EQ(f.boxWidth(), 0);
  EXPECT_EQ(f.boxHeight(), 0);
  f.setBoxSize(1e300, 1e300);
  EXPECT_LE(f.boxWidth(), 1e6);
  // Wrapping makes the layout use the huge width, not just store it.
  f.setWordWrap(true);
  f.setText("size");
  exercise(f);
  f.setBoxSize(100, 50);
  // Each size comes with a leading that is not a number and a huge letter spacing; the measures
  // must still be finite.
  for (double size : {std::nan(""), -3.0, 0.0, 1e12, std::numeric_limits<double>::infinity()}) {
    TextFormat fmt;
    fmt.size = size;
    fmt.leading = std::nan("");
    fmt.letterSpacing = 1e9;
    f.setTextFormat(fmt);
    exercise(f);
  }
  TextFormat tiny;
  tiny.size = -20;  // the fitting loop can shrink that far
  f.setTextFormat(tiny);
  // A negative size still draws something, so a loop that compares widths gets a usable number.
  EXPECT_GT(f.textWidth(), 0);
}

TEST(TextHostile, RandomMarkupNeverBreaks) {
  setLogEcho(false);
  // Whole tags, halves of tags, quotes, parts of entities and stray bytes. Joined at random they
  // form new cases, such as an attribute whose quote never closes.
  const char* pieces[] = {"<b>",
                          "</b>",
                          "<a href='event:x'>",
                          "</a>",
                          "<p>",
                          "</p>",
                          "&amp;",
                          "&#",
                          "&#x1F600;",
                          "<",
                          ">",
                          "\xff",
                          "\xc3\xa9",
                          "\n",
                          "\r",
                          "<br>",
                          "<font size='-100' color='#zz'>",
                          "</font>",
                          "<span class=",
                          "\"",
                          "'",
                          "x",
                          " ",
                          "<!--",
                          "-->",
                          "<script>",
                          "</script>",
                          "<li>",
                          "&",
                          "\xe6\x81\x90",
                          "\xd9\x85",
                          "<a href=event:y target=_blank>",
                          "/>"};
  // A fixed seed gives the same numbers in each run, so a failing round can be repeated.
  std::mt19937 rng(20240601);
  // Both bounds are included, hence the minus one. A length of 0 tests empty markup.
  std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1), len(0, 60);
  for (int round = 0; round < 300; ++round) {
    std::string s;
    for (size_t n = len(rng); n > 0; --n) s += pieces[pick(rng)];
    TextField f;
    f.setBoxSize(80, 40);
    f.setWordWrap(round % 2 == 0);
    f.setHtmlText(s);
    // Stops at the first bad round and prints its markup.
    ASSERT_TRUE(validUtf8(f.text())) << s;
    exercise(f);
  }
  setLogEcho(true);
}

}  // namespace
}  // namespace pf
