// One language a catalogue offers.
#pragma once

#include <string>

struct LocLanguage {
  std::string strFile;    // the whole decoded language file, parsed again at every switch
  std::string iconLabel;  // the language's tag; also the frame label of its flag picture
  // Two-letter upper-case code, matched against the device language and stored as the choice
  // ("short" and "long" are words of C++, hence the underscore).
  std::string short_;
  std::string long_;  // the language's own name
};

// The language tag text fields are laid out in for a language of the table ("pt-BR",
// "zh-CN", "ar"): it chooses the face and the direction of the text.
std::string textLanguageOf(const std::string& iconLabel);
