/*
 * Shows a long list with 11 row clips and turns drags, flicks and held arrows into movement. The
 * drag and arrow handlers only note state; tick() reads it once a frame, works out a speed and
 * passes it to moveContent(). That shifts the container and, when _shiftY leaves the range -256 to
 * 256, moves two rows from one end to the other and redraws them for their new indexes. The
 * entries themselves come from MoreGamesApp by index. show() attaches the stage before it calls
 * setVisible(true), which returns early without one.
 */
#include "com/lumiroute/View.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "com/lumiroute/LumiRoute.h"
#include "com/lumiroute/MoreGamesApp.h"
#include "com/lumiroute/localization/LocLUMIROUTE.h"
#include "platform/art/symbol_library.h"
#include "platform/display/bitmap.h"
#include "platform/display/clip.h"
#include "platform/display/graphics.h"
#include "platform/log.h"
#include "platform/stage/stage.h"
#include "platform/text/text_field.h"

namespace {
constexpr const char* kListenerKey = "moreGamesView";
constexpr int kHolderY = -2 * View::BTN_H - 12;  // -268
// The container's y with the list at its top. Together with kHolderY it puts the first row at 384
// - 268 = 116.
constexpr int kContentTop = 384;
constexpr size_t kTitleMaxChars = 80;
constexpr double kIconCorner = 20;  // the radius of the icon's rounded frame in the art

// The title as the row shows it: the server's text, cut (on a character) when it is longer
// than a row can ever show.
std::string rowTitle(const std::string& title) {
  size_t chars = 0;
  for (size_t i = 0; i < title.size(); ++i) {
    // UTF-8 continuation bytes are skipped, so the limit counts characters, not bytes.
    if ((static_cast<unsigned char>(title[i]) & 0xC0) == 0x80) continue;
    if (chars++ == kTitleMaxChars) {
      // Between words where the title has a break in its last part.
      size_t space = title.rfind(' ', i);
      // A space is used only within the last 19 bytes before the cut. With i at 80, a space at 61
      // is taken, but one at 60 would lose too much text.
      size_t cut = space != std::string::npos && space + 20 > i ? space : i;
      while (cut > 0 && title[cut - 1] == ' ') --cut;
      return title.substr(0, cut) + "\xE2\x80\xA6";
    }
  }
  return title;
}

size_t nextChar(const std::string& s, size_t i) {
  size_t j = i + 1;
  while (j < s.size() && (static_cast<unsigned char>(s[j]) & 0xC0) == 0x80) ++j;
  return j;
}

// Sets a row's title: the designed size when it fits in two lines, else smaller, down to
// kTitleMinSize; a title that does not fit even then is cut (between words where it can) and
// ends with an ellipsis. The lines sit in the middle of the row, one line or two.
void setTitle(pf::TextField* t, const std::string& title) {
  constexpr double kTitleMinSize = 20;
  pf::TextFormat f = t->defaultTextFormat();
  // Kept from the first call: a recycled row's field may still have the reduced size of its last
  // title.
  static const double designed = f.size;  // every row is drawn alike
  // Testing changes the field: it is left with the text and size tried last.
  auto fitsAt = [&](double size, const std::string& text) {
    t->setText(text);
    f.size = size;
    t->setDefaultTextFormat(f);
    return t->numLines() <= 2 && t->textHeight() <= t->boxHeight();
  };
  // The row's middle, where the art puts the middle of one line at the designed size.
  static const double middle = [&] {
    fitsAt(designed, "Ag");
    return t->y() + t->textHeight() / 2;
  }();
  double size = designed;
  bool fits = fitsAt(size, title);
  while (!fits && size - 2 >= kTitleMinSize) fits = fitsAt(size -= 2, title);
  // `size` is now the smallest one tried: from a designed 28 the loop goes through 26, 24, 22 and
  // 20.
  if (!fits) {
    std::vector<size_t> starts;
    for (size_t i = 0; i < title.size(); i = nextChar(title, i)) starts.push_back(i);
    // Keeps the first `chars` characters, and drops a word cut in the middle. For "Bubble Farm
    // Saga", 9 characters give "Bubble Fa", which becomes "Bubble" plus the ellipsis; 11 end at a
    // space and keep "Bubble Farm".
    auto cut = [&](size_t chars) {
      std::string head = title.substr(0, chars < starts.size() ? starts[chars] : title.size());
      size_t space = head.rfind(' ');
      if (chars < starts.size() && title[starts[chars]] != ' ' && space != std::string::npos &&
          space > 0)
        head.resize(space);
      while (!head.empty() && head.back() == ' ') head.pop_back();
      return head + "\xE2\x80\xA6";
    };
    // Binary search for the longest cut that fits. Rounding mid up matters: with lo 3 and hi 4,
    // rounding down would give 3 again and the loop would not end.
    size_t lo = 0, hi = starts.size();
    while (lo < hi) {
      size_t mid = (lo + hi + 1) / 2;
      if (fitsAt(size, cut(mid)))
        lo = mid;
      else
        hi = mid - 1;
    }
    // The last probe may have been one that failed, so the best cut is set again.
    fitsAt(size, cut(lo));
  }
  t->setY(middle - t->textHeight() / 2);
}

template <class T>
T* childOf(pf::DisplayObject* o, const std::string& path) {
  return o ? pf::findAs<T>(o, path) : nullptr;
}
}  // namespace

View::View(MoreGamesApp* app, std::function<void(const GameInfo&)> click)
    : _app(app), _click(std::move(click)) {
  auto& lib = pf::SymbolLibrary::instance();
  _skin = lib.createClip("McMoreGamesAppSkin");
  _skin->setName("moreGamesApp");
  _holder = std::make_shared<pf::Sprite>();
  _holder->setName("rows");
  _holder->setY(kHolderY);
  _cont = std::make_shared<pf::Sprite>();
  _cont->setName("cont");
  _cont->setY(kContentTop);
  _holder->addChild(_cont);
  // The rows go just above the skin's lowest child and below the rest, or at index 0 in an empty
  // skin.
  _skin->addChildAt(_holder, std::min(1, _skin->numChildren()));
  buildRows();
  placeTexts();

  if (auto* close = childOf<pf::DisplayObject>(_skin.get(), "mcHead.btnClose")) {
    close->setButtonMode(true);
    close->on(pf::ev::MOUSE_UP, kListenerKey, [this](pf::Event&) {
      if (_shown) LumiRoute::DISPACHER.dispatchEvent(pf::Event(LumiRoute::MOREAPPS_DISMISSED));
      setVisible(false);
    });
  }
  // A held arrow only stores its speed; tick() applies it each frame until a release sets it back
  // to 0.
  auto arrow = [this](const char* name, int speed) {
    auto* b = _skin->getChildByName(name);
    if (!b) return;
    b->setButtonMode(true);
    b->setVisible(false);
    b->on(pf::ev::MOUSE_DOWN, kListenerKey, [this, speed](pf::Event& e) {
      _scrollSpeedEnterFrame = speed;
      e.stopPropagation();  // no drag starts from an arrow
    });
  };
  arrow("btnUp", -BTN_SCROLL_SPD);
  arrow("btnDown", BTN_SCROLL_SPD);
}

View::~View() {
  // The stage can outlive this object, and its listeners hold `this`.
  detachStage();
  if (auto* p = _skin->parent()) p->removeChild(_skin.get());
}

void View::placeTexts() {
  LocLUMIROUTE& loc = LocLUMIROUTE::INS();
  loc.locText(childOf<pf::TextField>(_skin.get(), "mcHead.txt"), LocLUMIROUTE::IDS_TR_MORE_GAMES, 1,
              true, LocalizationBase::CASE_UP);
}

void View::buildRows() {
  auto& lib = pf::SymbolLibrary::instance();
  LocLUMIROUTE& loc = LocLUMIROUTE::INS();
  for (int i = 0; i < _btnH; ++i) {
    Row r;
    r.mc = lib.createClip("McMoreGamesAppBtn");
    r.mc->setName("btn" + std::to_string(i));
    r.mc->setY(i * BTN_H);
    r.inx = i;
    r.mc->setButtonMode(true);
    loc.locText(childOf<pf::TextField>(r.mc.get(), "btnInstall.txt"), LocLUMIROUTE::IDS_TR_INSTALL,
                1, true, LocalizationBase::CASE_UP);
    loc.locText(childOf<pf::TextField>(r.mc.get(), "featured.txt"), LocLUMIROUTE::IDS_TR_NEW, 1,
                true, LocalizationBase::CASE_UP);
    // The whole row is the tap target.
    if (auto* inst = dynamic_cast<pf::DisplayObjectContainer*>(r.mc->getChildByName("btnInstall")))
      inst->setMouseChildren(false), inst->setMouseEnabled(false);
    if (auto* t = childOf<pf::TextField>(r.mc.get(), "txtTitle")) {
      t->setMouseEnabled(false);
      t->setWordWrap(true);
      t->setMultiline(true);
      // The row is not mirrored in Arabic: its title stays beside the icon.
      t->setPhysicalAlignment(true);
    }
    if (auto* spin = childOf<pf::MovieClip>(r.mc.get(), "loadingCircle")) spin->gotoAndStop(1);
    // The listeners keep the clip, not the Row or its position, because recycling moves Row
    // objects about in _arrBtn.
    pf::MovieClip* mc = r.mc.get();
    mc->on(pf::ev::MOUSE_DOWN, kListenerKey, [this, mc](pf::Event&) { _objHit = mc; });
    mc->on(pf::ev::MOUSE_UP, kListenerKey, [this, mc](pf::Event& e) { onRowRelease(mc, e); });
    _cont->addChild(r.mc);
    _arrBtn.push_back(std::move(r));
  }
}

// ------------------------------------------------------------------ drawing

void View::redraw(const std::vector<std::string>& keys) {
  // Only the number of keys is used here. The entries are fetched by index from _app, so its order
  // has to match this list. Each row keeps its index, and with it the scroll position.
  _arrGames = keys;
  for (size_t i = _arrBtn.size(); i-- > 0;) redrawRow(_arrBtn[i]);
}

void View::redrawRow(Row& r) {
  auto* title = childOf<pf::TextField>(r.mc.get(), "txtTitle");
  if (r.inx >= 0 && size_t(r.inx) < _arrGames.size()) {
    r.mc->setVisible(true);
    r.gl = _app->getGameInfo(r.inx);
    if (!r.gl) {
      r.mc->setVisible(false);
      return;
    }
    if (title) setTitle(title, rowTitle(r.gl->title));
    if (auto* badge = r.mc->getChildByName("featured")) badge->setVisible(r.gl->featured != 0);
    redrawIcon(r);
  } else {
    r.mc->setVisible(false);
    // Without an entry, a release on this row does nothing in onRowRelease().
    r.gl = nullptr;
    if (title) title->setText("");
  }
}

void View::redrawIcon(Row& r) {
  auto* ico = dynamic_cast<pf::DisplayObjectContainer*>(r.mc->getChildByName("ico"));
  auto* spin = r.mc->getChildByName("loadingCircle");
  if (!ico) return;
  auto* skeleton = ico->getChildByName("skeleton");
  // The clip may have shown another entry before, so it first goes back to the loading look. It
  // stays that way until a redraw finds the icon loaded.
  if (spin) spin->setVisible(true);
  if (skeleton) skeleton->setVisible(true);
  if (auto* old = ico->getChildByName("icon")) ico->removeChild(old);
  if (!r.gl || !r.gl->icon_loaded || !r.gl->icon_bmp) return;
  auto bmp = std::make_shared<pf::Bitmap>(r.gl->icon_bmp, true);
  bmp->setName("icon");
  ico->addChild(bmp);
  if (skeleton) {
    pf::Rect b = skeleton->getBounds(ico);
    bmp->setPosition(b.x, b.y);
    bmp->setWidth(b.w);
    bmp->setHeight(b.h);
    skeleton->setVisible(false);
    // The frame is a rounded square: a square icon is clipped to it, corners and all.
    auto* mask = dynamic_cast<pf::Sprite*>(ico->getChildByName("iconMask"));
    // The mask is made once for each row clip and reused for later icons.
    if (!mask) {
      auto m = std::make_shared<pf::Sprite>();
      m->setName("iconMask");
      m->setMouseEnabled(false);
      m->graphics().beginFill(0xFFFFFF);
      m->graphics().drawRoundRect(b.x, b.y, b.w, b.h, 2 * kIconCorner);
      m->graphics().endFill();
      ico->addChild(m);
      mask = m.get();
    }
    bmp->setMask(std::static_pointer_cast<pf::DisplayObject>(mask->shared_from_this()));
  }
  if (spin) spin->setVisible(false);
}

// ------------------------------------------------------------------ scrolling

double View::contentY() const { return _cont->y(); }

void View::tick() {
  if (!_shown) return;
  // This gives a held arrow a steady pace: 36 is damped below to 32.4, so the list moves 32 units
  // a tick.
  if (_scrollSpeedEnterFrame != 0) _speedY = _scrollSpeedEnterFrame;
  const int n = int(_arrGames.size());
  auto* up = _skin->getChildByName("btnUp");
  auto* down = _skin->getChildByName("btnDown");
  if (n <= VISIBLE_BUTTONS_ON_SCREEN) {
    if (up) up->setVisible(false);
    if (down) down->setVisible(false);
  } else {
    if (up) up->setVisible(contentY() < kContentTop);
    // The arrow goes a little before the end: with 20 games it hides at -1254, while the content
    // can go on to -1333.
    if (down) down->setVisible(contentY() > int(-128.0 * (n - 9) + 153.6));
  }
  // The spinners: one frame counter for all of them.
  if (++_loadingFrame >= _loadingCircleFrmTotal) _loadingFrame = 1;
  // The counter wraps on reaching 20, so frames 1 to 19 are used.
  for (auto& r : _arrBtn)
    if (auto* spin = childOf<pf::MovieClip>(r.mc.get(), "loadingCircle"); spin && spin->visible())
      spin->gotoAndStop(_loadingFrame);

  auto st = _stage.lock();
  auto* stage = dynamic_cast<pf::Stage*>(st.get());
  // Without a stage the last position stands in, which makes the drag speed 0.
  int my = stage ? int(stage->mousePosition().y) : _mYLast;
  if (_press) {
    _speedY = _mYLast - my;
    _mYLast = my;
    if (std::fabs(_speedY) > std::fabs(_speedYMax)) _speedYMax = _speedY;
  } else {
    _speedY *= 0.9;
  }
  // The first tick after a release starts the flick from the recent peak, which halves every tick.
  // A last drag step of 40 gives a flick of 20, then 18 and so on; a pause before letting go
  // weakens it.
  if (!_press && _pressLast) _speedY = _speedYMax;
  _pressLast = _press;
  _speedYMax /= 2;
  // A step of 4 or more in one tick makes the press a scroll, so its release opens no row.
  if (_press && std::fabs(_speedY) > 3) _scrolling = true;
  if (std::fabs(_speedY) < 1) return;
  int d = _speedY > 0 ? 1 : -1;
  double size = std::fabs(_speedY);
  // moveContent() recycles at most one pair of rows per call, so a long step is split: 300 becomes
  // 128, 128 and 44.
  int w = int(size / BTN_H);
  int r = int(d * (size - double(BTN_H) * w));
  for (int i = 0; i < w; ++i) moveContent(BTN_H * d);
  moveContent(r);
}

// A positive `m` moves the content up, towards the end of the list.
void View::moveContent(int m) {
  const int n = int(_arrGames.size());
  _cont->setY(_cont->y() - m);
  _shiftY -= m;
  // Lower limit for lists that fit in the 11 clips. With 7 games the content stops at 331. With 6
  // or fewer the limit for _shiftY is itself above 256, so the last check below puts the content
  // back at 384 and the list stays still. That check must therefore come after this one.
  if (n <= _btnH && _shiftY < (8 - n) * BTN_H + BTN_BORDER_OFFSET) {
    _shiftY = (8 - n) * BTN_H + BTN_BORDER_OFFSET;
    _cont->setY((9 - n) * BTN_H + BTN_BORDER_OFFSET);
  }
  if (_shiftY < -256) {
    recycleTopToBottom();
    _shiftY += 256;
  }
  if (_shiftY > 256) {
    recycleBottomToTop();
    _shiftY -= 256;
  }
}

void View::recycleTopToBottom() {
  const int n = int(_arrGames.size());
  // No entries are left below the last row. The caller adds 256 to the -512, which leaves _shiftY
  // on its limit of -256, and the content is held at the bottom: -1333 for 20 games.
  if (_btnH + _glbTop >= n) {
    _shiftY = -512;
    double bottom = -128.0 * (n - 9) + BTN_BORDER_OFFSET;
    if (_cont->y() < bottom) _cont->setY(bottom);
    return;
  }
  for (int k = 0; k < 2; ++k) {
    ++_glbTop;
    Row r = std::move(_arrBtn.front());
    _arrBtn.erase(_arrBtn.begin());
    r.mc->setY(r.mc->y() + BTN_H * _btnH);
    // _glbTop is the index of the first row, so the last of the 11 is 10 further on. With 12 games
    // the second row moved gets index 12, past the end, and redrawRow() hides it.
    r.inx = _glbTop + 10;
    redrawRow(r);
    _arrBtn.push_back(std::move(r));
  }
}

void View::recycleBottomToTop() {
  // At the top, the caller takes 256 from the 512. _shiftY is then 256, and the next pair moves
  // only after more than 512 units of travel.
  if (_glbTop <= 0) {
    _cont->setY(kContentTop);
    _shiftY = 512;
    return;
  }
  // Rows move in pairs both ways, so _glbTop stays even and comes back to exactly 0.
  for (int k = 0; k < 2; ++k) {
    --_glbTop;
    Row r = std::move(_arrBtn.back());
    _arrBtn.pop_back();
    r.mc->setY(r.mc->y() - BTN_H * _btnH);
    r.inx = _glbTop;
    redrawRow(r);
    _arrBtn.insert(_arrBtn.begin(), std::move(r));
  }
}

// ------------------------------------------------------------------ input

void View::onRowRelease(pf::MovieClip* mc, pf::Event& e) {
  // A tap counts only when pressed and released on the same row without scrolling. Otherwise the
  // event goes on to the stage, whose listener resets the press state.
  if (mc != _objHit || _scrolling) return;
  std::shared_ptr<GameInfo> gl;
  for (auto& r : _arrBtn)
    if (r.mc.get() == mc) gl = r.gl;
  if (!gl) return;
  // The event stops here, so the stage listener's resets are repeated, and done before the
  // callback runs.
  _scrollSpeedEnterFrame = 0;
  _press = false;
  _scrolling = false;
  e.stopPropagation();
  // `gl` shares ownership, so the entry lives through the callback even if a redraw gives the row
  // another one.
  _click(*gl);
}

void View::attachStage(pf::Stage* st) {
  // Showing the screen again, perhaps on another stage, must not leave the earlier listeners
  // behind.
  detachStage();
  if (!st) return;
  _stage = st->shared_from_this();
  st->on(pf::ev::MOUSE_DOWN, kListenerKey, [this, st](pf::Event&) {
    if (_press) return;
    _press = true;
    _mYLast = int(st->mousePosition().y);
    _speedYMax = 0;
  });
  st->on(pf::ev::MOUSE_UP, kListenerKey, [this](pf::Event&) {
    _scrollSpeedEnterFrame = 0;
    _press = false;
    _scrolling = false;
  });
}

void View::detachStage() {
  if (auto st = _stage.lock()) {
    st->removeEventListener(pf::ev::MOUSE_DOWN, kListenerKey);
    st->removeEventListener(pf::ev::MOUSE_UP, kListenerKey);
  }
  _stage.reset();
}

// ------------------------------------------------------------------ showing

void View::show(pf::DisplayObject* clip) {
  pf::Stage* st = clip ? clip->stage() : nullptr;
  if (!st) {
    pf::devLog("[LumiRoute] the more-games screen needs a clip on the stage");
    return;
  }
  attachStage(st);
  setVisible(true);
}

void View::layout() {
  auto st = _stage.lock();
  auto* stage = dynamic_cast<pf::Stage*>(st.get());
  if (!stage) return;
  // Each axis is scaled on its own to fill the stage: 1920 by 1080 gives 1.5 and 1.125.
  _skin->setScaleX(stage->stageWidth() / DESIGN_W);
  _skin->setScaleY(stage->stageHeight() / DESIGN_H);
  _skin->setPosition(0, 0);
}

void View::setVisible(bool v) {
  // Both showing and hiding stop any movement, so no old flick or drag carries over.
  _speedY = 0;
  _press = false;
  if (v) {
    auto st = _stage.lock();
    auto* stage = dynamic_cast<pf::Stage*>(st.get());
    if (!stage) return;
    // The texts follow a language chosen in the game since the last showing.
    LocLUMIROUTE::INS().loadCookiesOrUseOSlangOrSetDefault();
    layout();
    stage->addChild(_skin);  // on top of everything
    _shown = _everShown = true;
  } else {
    if (!_everShown) return;
    if (auto* p = _skin->parent()) p->removeChild(_skin.get());
    _shown = false;
  }
}
