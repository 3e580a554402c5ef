// The HTML subset of text fields, with a style sheet: the first text (up to a NUL byte) is the
// CSS, the rest the HTML. Parsed alone and set on a field that lays it out and draws it.
#include "platform/text/rich_text.h"
#include "fuzz_util.h"
#include "platform/display/bitmap.h"
#include "platform/text/text_field.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quietLog();
  fuzz::Input in(data, size);
  std::string css = in.text();
  std::string html = in.rest();
  auto sheet = std::make_shared<pf::StyleSheet>();
  sheet->parseCSS(css);
  std::vector<std::string> problems;
  pf::TextFormat base;
  pf::text::RichText rt = pf::text::parseHtml(html, base, sheet.get(), &problems);
  pf::text::applyRangeFormat(rt, 0, rt.text.size() / 2, base);
  std::string plain = html;
  pf::text::makeValidUtf8(plain);
  pf::text::parseHtml(pf::text::escapeHtml(plain), base, nullptr, nullptr);

  pf::TextField field;
  field.setBoxSize(120, 60);
  field.setMultiline(true);
  field.setWordWrap(true);
  field.setStyleSheet(sheet);
  field.setHtmlText(html);
  field.textWidth();
  pf::BitmapData target(32, 32, true, 0);
  target.draw(field);
  return 0;
}
