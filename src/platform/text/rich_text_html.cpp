// The HTML subset of rich text fields: a tolerant reader of fragments, first into tokens, then
// into text with styled runs and links.
//
// The markup is read by a small tolerant reader of our own rather than by a full HTML parser:
// the fields hold fragments ("Tap <a href='event:more'>here</a>"), and a document parser wraps
// loose text into implied paragraphs and drops white space by its own tree rules, which breaks
// both links and line breaks. Named character references still come from libxml2's table of
// HTML entities.

// Index of this file:
// [SECTION] Tokens
// [SECTION] Building the text from the tokens
// [SECTION] Reading a fragment

#include <glib.h>
#include <libxml/HTMLparser.h>
#include <pango/pango.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <set>

#include "platform/text/rich_text.h"
#include "platform/text/rich_text_internal.h"

namespace pf::text {

using namespace detail;

//-----------------------------------------------------------------------------
// [SECTION] Tokens
//-----------------------------------------------------------------------------

namespace {

// In a Text token name holds the source text with its references still undecoded. End tokens carry
// no attributes.
struct Token {
  enum Kind { Text, Start, End } kind = Text;
  std::string name;  // tag name (lower case) or raw text
  std::map<std::string, std::string> attrs;
  bool selfClosing = false;
};

// Used in two ways: white space beside these tags is trimmed, and their elements start on a new
// line unless a style sets display. A style that makes another tag a block adds the line breaks
// but not the trimming.
const std::set<std::string>& blockTags() {
  static const std::set<std::string> s = {
      "p",     "div",     "li",      "ul",         "ol",       "h1",     "h2",  "h3",
      "h4",    "h5",      "h6",      "blockquote", "pre",      "table",  "tr",  "dl",
      "dt",    "dd",      "section", "article",    "header",   "footer", "nav", "main",
      "aside", "address", "center",  "form",       "fieldset", "figure", "hr",  "body",
      "html",  "head",    "title",   "caption"};
  return s;
}
// These have no content, so start() pushes no frame for them and no end tag is awaited.
const std::set<std::string>& voidTags() {
  static const std::set<std::string> s = {"br",    "img",   "hr",     "meta", "link",
                                          "input", "wbr",   "area",   "base", "col",
                                          "embed", "param", "source", "track"};
  return s;
}
// Elements whose end tag may be left out without anything being wrong.
const std::set<std::string>& optionalEndTags() {
  static const std::set<std::string> s = {
      "p",  "li", "dt",     "dd",    "html",  "body",  "head",     "tr",
      "td", "th", "option", "tbody", "thead", "tfoot", "colgroup", "textformat"};
  return s;
}
// Elements whose content is not text to show.
const std::set<std::string>& rawTextTags() {
  // The tokenizer jumps over what these contain, so a '<' inside a script is never read as a tag.
  static const std::set<std::string> s = {"script", "style", "title", "textarea", "template"};
  return s;
}
const std::set<std::string>& hiddenTags() {
  // Here the content is tokenized as usual, except for the raw ones, and the builder then drops
  // its text.
  static const std::set<std::string> s = {"head",   "script", "style",    "title", "template",
                                          "object", "iframe", "noscript", "select"};
  return s;
}

bool isNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == ':' || c == '_';
}

// Only hay is lowered, so needle must be lower case already; tag names from the tokenizer are.
size_t findCaseInsensitive(const std::string& hay, const std::string& needle, size_t from) {
  if (needle.empty()) return from;
  for (size_t i = from; i + needle.size() <= hay.size(); ++i) {
    size_t k = 0;
    while (k < needle.size() && std::tolower(static_cast<unsigned char>(hay[i + k])) == needle[k])
      ++k;
    if (k == needle.size()) return i;
  }
  return std::string::npos;
}

// Cuts the source into tokens in one pass. Characters gather in text until markup is recognised,
// and every branch moves i forward, so broken markup cannot stall the loop.
std::vector<Token> tokenize(const std::string& s, std::vector<std::string>& problems) {
  std::vector<Token> out;
  std::string text;
  auto flushText = [&] {
    if (!text.empty()) {
      Token t;
      t.kind = Token::Text;
      t.name = std::move(text);
      out.push_back(std::move(t));
      // A moved-from string has no specified value, so it must be cleared before it gathers more
      // text.
      text.clear();
    }
  };
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    char c = s[i];
    if (c != '<' || i + 1 >= n) {
      text.push_back(c);
      ++i;
      continue;
    }
    char d = s[i + 1];
    if (d == '!') {
      size_t end;
      if (s.compare(i, 4, "<!--") == 0) {
        end = s.find("-->", i + 4);
        end = end == std::string::npos ? n : end + 3;
      } else {
        end = s.find('>', i);
        end = end == std::string::npos ? n : end + 1;
      }
      // A comment ends the current text token but leaves no token of its own, so "a<!-- x -->b"
      // gives two Text tokens side by side.
      flushText();
      i = end;
      continue;
    }
    if (d == '?') {
      size_t end = s.find('>', i);
      flushText();
      i = end == std::string::npos ? n : end + 1;
      continue;
    }
    bool closing = d == '/';
    size_t j = i + (closing ? 2 : 1);
    if (j >= n || !std::isalpha(static_cast<unsigned char>(s[j]))) {
      // Only the '<' is taken and reading goes on behind it, so "1 < 2 <b>x</b>" keeps the first
      // as text and still finds the tag.
      text.push_back(c);  // a '<' that opens no tag is text
      ++i;
      continue;
    }
    size_t nameStart = j;
    while (j < n && isNameChar(s[j])) ++j;
    Token t;
    t.kind = closing ? Token::End : Token::Start;
    t.name = lower(s.substr(nameStart, j - nameStart));
    bool finished = false;
    while (j < n) {
      while (j < n && isSpace(s[j])) ++j;
      if (j >= n) break;
      if (s[j] == '>') {
        ++j;
        finished = true;
        break;
      }
      if (s[j] == '/') {
        if (j + 1 < n && s[j + 1] == '>') {
          t.selfClosing = true;
          j += 2;
          finished = true;
          break;
        }
        ++j;
        continue;
      }
      size_t an = j;
      while (j < n && !isSpace(s[j]) && s[j] != '=' && s[j] != '>' && s[j] != '/') ++j;
      // Without this step j would not move and the loop would never end.
      if (j == an) {  // a stray '=' or similar
        ++j;
        continue;
      }
      std::string attr = lower(s.substr(an, j - an));
      std::string value;
      while (j < n && isSpace(s[j])) ++j;
      if (j < n && s[j] == '=') {
        ++j;
        while (j < n && isSpace(s[j])) ++j;
        if (j < n && (s[j] == '"' || s[j] == '\'')) {
          char q = s[j++];
          // The value runs to the same kind of quote, so it may contain '>', '/' and the other
          // quote.
          size_t close = s.find(q, j);
          if (close == std::string::npos) {
            problems.push_back("unterminated attribute value in <" + t.name + ">");
            close = n;
          }
          value = s.substr(j, close - j);
          j = close < n ? close + 1 : n;
        } else {
          // A '/' belongs to an unquoted value: href=a/b is read whole, and class=x/> gives "x/"
          // and no self-closing tag.
          size_t vs = j;
          while (j < n && !isSpace(s[j]) && s[j] != '>') ++j;
          value = s.substr(vs, j - vs);
        }
      }
      // The first of two equal attributes wins. References are decoded here, so the builder must
      // not decode values again; an attribute without '=' gets an empty value.
      if (!closing && !t.attrs.count(attr)) t.attrs[attr] = decodeEntities(value);
    }
    if (!finished) {
      // The source ended inside the tag. The tag is dropped, but text gathered before it is still
      // flushed after the loop.
      problems.push_back(std::string("unfinished tag <") + (closing ? "/" : "") + t.name);
      i = n;
      break;
    }
    flushText();
    i = j;
    bool raw = !closing && !t.selfClosing && rawTextTags().count(t.name);
    std::string rawName = t.name;
    out.push_back(std::move(t));
    if (raw) {
      // The content of a script or a style is not markup: skip to its end tag.
      size_t end = findCaseInsensitive(s, "</" + rawName, i);
      if (end == std::string::npos) {
        // Worded like the note in run(), so that noteOnce there does not report the same element
        // twice.
        problems.push_back("unclosed <" + rawName + ">");
        i = n;
      } else {
        // Stops at the "</", so the end tag is read as a normal token and closes the element's
        // frame.
        i = end;
      }
    }
  }
  flushText();
  return out;
}

//-----------------------------------------------------------------------------
// [SECTION] Building the text from the tokens
//-----------------------------------------------------------------------------

class HtmlBuilder {
 public:
  HtmlBuilder(const TextFormat& base, const StyleSheet* sheet, std::vector<std::string>& problems)
      : sheet_(sheet), problems_(problems) {
    // The bottom frame holds the field's own format and is never popped: the loops over the stack
    // end at index 1. stack_.back() therefore always exists.
    stack_.push_back({"", base, false, -1, false});
  }

  // Walks the tokens in order, with a look at both neighbours of a text to decide what white space
  // to trim. It leaves the result in out_ for take().
  void run(const std::vector<Token>& tokens) {
    for (size_t i = 0; i < tokens.size(); ++i) {
      const Token& t = tokens[i];
      switch (t.kind) {
        case Token::Start:
          start(t);
          break;
        case Token::End:
          end(t.name);
          break;
        case Token::Text: {
          // White space next to a block boundary (or a <br>) is layout of the source, not of
          // the text; a line break inside running text is a line break.
          std::string s = normalizeNewlines(t.name);
          bool afterBlock = i == 0 || isBoundary(tokens[i - 1]);
          bool afterBr = i > 0 && tokens[i - 1].kind == Token::Start && tokens[i - 1].name == "br";
          bool beforeBlock = i + 1 == tokens.size() || isBoundary(tokens[i + 1]);
          size_t b = 0, e = s.size();
          if (afterBlock || afterBr) {
            while (b < e && isSpace(s[b])) ++b;
            // After a <br> the white space goes only if it contains a line break: "<br>\n  x"
            // gives "x" on the new line, while "<br>  x" keeps its two spaces.
            if (afterBr && !afterBlock && s.substr(0, b).find('\n') == std::string::npos) b = 0;
          }
          if (beforeBlock)
            while (e > b && isSpace(s[e - 1])) --e;
          // Trimming comes before decoding, so a space written as &#32; at an end is kept.
          // escapeHtml depends on this order.
          if (e > b) append(decodeEntities(s.substr(b, e - b)));
          break;
        }
      }
    }
    // Whatever is still open ends with the text. No frame is popped, so no further line break is
    // owed.
    for (size_t k = stack_.size(); k-- > 1;)
      if (!optionalEndTags().count(stack_[k].tag)) noteOnce("unclosed <" + stack_[k].tag + ">");
  }

  // Moves the result out, so it is to be called once, after run().
  RichText take() {
    std::vector<LinkRun> kept;
    for (auto& l : out_.links)
      if (l.end > l.begin) kept.push_back(std::move(l));
    out_.links = std::move(kept);
    return std::move(out_);
  }

 private:
  // A child starts as a copy of its parent's frame, so format, hiding and link are inherited, and
  // closing an element only has to drop its frame. link is an index into linkTargets_, or -1
  // outside links.
  struct Frame {
    std::string tag;
    TextFormat fmt;
    bool hidden;
    int link;
    bool block;
  };

  static bool isBoundary(const Token& t) {
    return t.kind != Token::Text && blockTags().count(t.name) != 0;
  }

  // Returns null when there is no sheet or no such rule. The pointer stays valid while other rules
  // are added, because a std::map does not move its entries. A rule's problems are noted when it
  // is first used.
  const FormatDelta* rule(const std::string& selector) {
    if (!sheet_) return nullptr;
    auto c = ruleCache_.find(selector);
    if (c != ruleCache_.end()) return &c->second;
    auto r = sheet_->rules().find(selector);
    if (r == sheet_->rules().end()) return nullptr;
    std::vector<std::string> probs;
    FormatDelta d = deltaFromDeclarations(r->second, &probs);
    for (auto& p : probs) noteOnce("style " + selector + ": " + p);
    return &ruleCache_.emplace(selector, d).first->second;
  }

  void noteOnce(const std::string& p) {
    if (noted_.insert(p).second) problems_.push_back(p);
  }

  void start(const Token& t) {
    const std::string& name = t.name;
    if (name == "br") {
      if (!stack_.back().hidden) {
        flushPending();
        appendRaw("\n");
      }
      return;
    }
    if (voidTags().count(name)) {
      if (name == "hr" && !stack_.back().hidden) breakLine();
      return;
    }
    // Paragraphs and list items end where the next one begins.
    if (name == "p" || name == "li" || name == "dt" || name == "dd") {
      static const std::set<std::string> containers = {"ul",    "ol",   "dl",         "div",
                                                       "table", "body", "blockquote", "td"};
      for (size_t k = stack_.size(); k-- > 1;) {
        if (stack_[k].tag == name) {
          popTo(k);
          break;
        }
        if (containers.count(stack_[k].tag)) break;
      }
    }
    // Past the depth limit elements are cut: their tags are ignored, their text stays. Every
    // end tag searches the open elements, so an unbounded stack would make a page of a few
    // hundred thousand tags take minutes.
    if (stack_.size() > kMaxDepth && !t.selfClosing) {
      ++cut_;
      noteOnce("nested more than " + std::to_string(kMaxDepth) +
               " levels deep; deeper tags ignored");
      return;
    }
    Frame f = stack_.back();
    f.tag = name;
    FormatDelta d;
    if (name == "b" || name == "strong" ||
        (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6'))
      d.bold = true;
    if (name == "i" || name == "em" || name == "cite" || name == "dfn" || name == "var")
      d.italic = true;
    if (name == "u" || name == "ins") d.underline = true;
    if (hiddenTags().count(name)) d.hidden = true;
    if (name == "font") fontAttributes(t, d);
    if (name == "a") {
      // An anchor without an address (<a name="x">) is no link.
      auto href = t.attrs.find("href");
      auto target = t.attrs.find("target");
      if (href != t.attrs.end() && !trim(href->second).empty()) {
        linkTargets_.push_back(
            {trim(href->second), target == t.attrs.end() ? std::string() : target->second});
        f.link = int(linkTargets_.size()) - 1;
      }
    }
    if (const FormatDelta* r = rule(name)) d.merge(*r);
    auto cls = t.attrs.find("class");
    if (cls != t.attrs.end()) {
      std::string list = cls->second;
      size_t p = 0;
      while (p < list.size()) {
        while (p < list.size() && isSpace(list[p])) ++p;
        size_t q = p;
        while (q < list.size() && !isSpace(list[q])) ++q;
        if (q > p) {
          std::string c = list.substr(p, q - p);
          if (const FormatDelta* r = rule("." + c)) d.merge(*r);
          if (const FormatDelta* r = rule(name + "." + c)) d.merge(*r);
        }
        p = q;
      }
    }
    auto style = t.attrs.find("style");
    if (style != t.attrs.end()) d.merge(deltaFromDeclarations(parseDeclarations(style->second)));
    d.applyTo(f.fmt);
    if (d.hidden) f.hidden = f.hidden || *d.hidden;
    f.block = d.block ? *d.block : blockTags().count(name) != 0;
    if (f.block && !f.hidden) breakLine();
    if (t.selfClosing) {  // <p/>, <b/>: an element without content
      if (f.block && !f.hidden) pending_ = true;
      return;
    }
    stack_.push_back(std::move(f));
    if (name == "li" && !stack_.back().hidden) append("\u2022 ");
  }

  void fontAttributes(const Token& t, FormatDelta& d) {
    auto color = t.attrs.find("color");
    if (color != t.attrs.end()) {
      uint32_t c;
      if (parseColor(color->second, c))
        d.color = c;
      else
        noteOnce("unreadable font color " + color->second);
    }
    auto size = t.attrs.find("size");
    if (size != t.attrs.end()) {
      // A leading sign makes the size relative: "+2" adds 2 to the inherited size, while "14" sets
      // 14 in the field's own units.
      std::string v = trim(size->second);
      double n;
      if (!parseNumber(v, n))
        noteOnce("unreadable font size " + v);
      else if (!v.empty() && (v[0] == '+' || v[0] == '-'))
        d.sizeAdd = n;
      else
        d.size = n;
    }
    auto face = t.attrs.find("face");
    if (face != t.attrs.end() && !trim(face->second).empty())
      d.font = unquoteFamilies(face->second);
    // The tokenizer lowers attribute names, so letterSpacing in the source is found under this
    // spelling.
    auto ls = t.attrs.find("letterspacing");
    double n;
    if (ls != t.attrs.end() && parseNumber(ls->second, n)) d.letterSpacing = n;
  }

  void end(const std::string& name) {
    if (cut_ > 0) {  // the end of a cut element
      --cut_;
      return;
    }
    for (size_t k = stack_.size(); k-- > 1;) {
      if (stack_[k].tag == name) {
        for (size_t m = stack_.size(); m-- > k + 1;)
          if (!optionalEndTags().count(stack_[m].tag))
            problems_.push_back("<" + stack_[m].tag + "> closed by </" + name + ">");
        popTo(k);
        return;
      }
    }
    if (name == "br") {  // "</br>" is read as a break, as browsers do
      if (!stack_.back().hidden) {
        flushPending();
        appendRaw("\n");
      }
      return;
    }
    problems_.push_back("stray </" + name + ">");
  }

  // Pops frame k and everything above it.
  void popTo(size_t k) {
    // k must be at least 1, to spare the bottom frame. A closed block only owes a line break, so
    // "<p>a</p><p>b</p>" gives "a\nb" without one at the end.
    while (stack_.size() > k) {
      if (stack_.back().block && !stack_.back().hidden) pending_ = true;
      stack_.pop_back();
    }
  }

  void breakLine() {
    pending_ = false;
    // Adds nothing at the start of the text or after a line break, so nested blocks opening
    // together leave no empty lines.
    if (!out_.text.empty() && out_.text.back() != '\n') appendRaw("\n");
  }

  void flushPending() {
    if (pending_) breakLine();
  }

  void append(const std::string& s) {
    // Checked before the flush, so hidden text does not bring out an owed line break.
    if (s.empty() || stack_.back().hidden) return;
    flushPending();
    appendRaw(s);
  }

  // Tests neither hidden nor pending_; callers settle both first. The text takes the format and
  // link of the top frame.
  void appendRaw(const std::string& s) {
    const Frame& f = stack_.back();
    size_t begin = out_.text.size();
    out_.text += s;
    size_t end = out_.text.size();
    // Extending the last run when the format is equal keeps the runs gapless and few.
    if (!out_.runs.empty() && out_.runs.back().end == begin &&
        sameLook(out_.runs.back().format, f.fmt))
      out_.runs.back().end = end;
    else
      out_.runs.push_back({begin, end, f.fmt});
    // A line break written by itself is left out of the link. "<a href='x'>a<br>b</a>" therefore
    // gives two links, [0, 1) and [2, 3), with the same address.
    if (f.link >= 0 && s != "\n") {
      if (lastLink_ == f.link && !out_.links.empty() && out_.links.back().end == begin) {
        out_.links.back().end = end;
      } else {
        out_.links.push_back(
            {begin, end, linkTargets_[size_t(f.link)].first, linkTargets_[size_t(f.link)].second});
        lastLink_ = f.link;
      }
    }
  }

  static bool sameLook(const TextFormat& a, const TextFormat& b) { return a == b; }

  // Far deeper than any text of ours, and shallow enough for every search of the open elements
  // to stay cheap.
  static constexpr size_t kMaxDepth = 256;

  const StyleSheet* sheet_;
  std::vector<std::string>& problems_;
  std::set<std::string> noted_;
  std::vector<Frame> stack_;
  size_t cut_ = 0;  // elements opened past kMaxDepth and not yet ended
  std::map<std::string, FormatDelta> ruleCache_;
  std::vector<std::pair<std::string, std::string>> linkTargets_;
  // Index into linkTargets_ of the newest entry in out_.links; it lets appendRaw extend that entry
  // only for the same anchor.
  int lastLink_ = -1;
  // Set when a visible block has ended and the text after it must start on a new line.
  bool pending_ = false;
  RichText out_;
};

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Reading a fragment
//-----------------------------------------------------------------------------

RichText parseHtml(const std::string& html, const TextFormat& base, const StyleSheet* sheet,
                   std::vector<std::string>* problems) {
  // Takes the notes when the caller wants none, so the code below needs no null checks.
  std::vector<std::string> local;
  std::vector<std::string>& probs = problems ? *problems : local;
  std::vector<Token> tokens = tokenize(html, probs);
  HtmlBuilder b(base, sheet, probs);
  b.run(tokens);
  RichText rt = b.take();
  // A fragment without visible text still gets one empty run in the base format, as plainRichText
  // gives for empty text.
  if (rt.runs.empty()) rt.runs.push_back({0, rt.text.size(), base});
  return rt;
}

}  // namespace pf::text
