// The language box: the current language's flag and name; while the pointer rests on it, a
// panel of language buttons fades in beside it, and a tap on one switches the game's language.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "localization/LocLanguage.h"
#include "platform/display/clip.h"

class LocalizationBase;

class McComboBox : public pf::MovieClip {
 public:
  using ChangeLang = std::function<void(const std::shared_ptr<LocLanguage>&)>;

  // Built from the box artwork "LocComboBoxMc" (frame 1 closed, 2 open; children flag, txt).
  static std::shared_ptr<McComboBox> create(LocalizationBase* loc, ChangeLang eventChangeLang,
                                            int flagColumnNum, const std::string& alignment);
  McComboBox(LocalizationBase* loc, ChangeLang eventChangeLang, int flagColumnNum,
             std::string alignment);
  ~McComboBox() override;

  void addLang(const std::shared_ptr<LocLanguage>& lang);
  void redrawChosenLang(const std::shared_ptr<LocLanguage>& lang);

  // The panel opens below the head instead of above it (a box placed near the top of the
  // screen, where a panel rising from the head would leave the stage).
  void setOpensDownward(bool down);
  bool opensDownward() const { return _opensDownward; }

  pf::DisplayObjectContainer* selectPopUp() const { return _selectPopUp.get(); }
  const std::vector<std::shared_ptr<pf::MovieClip>>& buttons() const { return _arrBtn; }
  bool selectPopUpShow() const { return _selectPopUpShow; }
  // Opens or closes the list without a pointer over it (the keyboard and a game pad); the
  // list fades in and out as it does for the pointer.
  void setListOpen(bool open);
  // The language a button stands for.
  std::shared_ptr<LocLanguage> languageOf(const pf::DisplayObject* btn) const;

  // The engine is going away: the box keeps its buttons and stops calling it.
  void detachEngine() { _loc = nullptr; }

 private:
  void wire();
  void tick();
  void choose(const std::shared_ptr<LocLanguage>& lang);
  void placeButton(size_t n);

  LocalizationBase* _loc;
  ChangeLang _eventChangeLang;
  int _flagColumnNum = 3;
  std::string _alignment;
  std::shared_ptr<pf::DisplayObjectContainer> _selectPopUp;
  bool _selectPopUpShow = false;
  bool _opensDownward = false;
  std::vector<std::shared_ptr<pf::MovieClip>> _arrBtn;
  std::vector<std::shared_ptr<LocLanguage>> _btnLang;
  bool _headFitted = false;
};

// The clip on the start screen that shows the game's language box.
class LangBoxHolder : public pf::MovieClip {
 public:
  LangBoxHolder();

 private:
  void frame1();
};
