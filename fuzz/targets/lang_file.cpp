// A language file: parsed into the dictionary and every key read back.
#include "fuzz_util.h"
#include "localization/LocalizationDictionary.h"

namespace {
struct Dictionary : LocalizationDictionary {
  void parse(const std::string& text) { parseAndFillDic(text); }
  // Returns copies, so the caller's loop holds no iterator into _dic while getTxt runs.
  std::vector<std::string> keys() const {
    std::vector<std::string> k;
    for (auto& [key, value] : _dic) k.push_back(key);
    return k;
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quietLog();
  std::string text =
      decodeLanguageFile(std::string_view(reinterpret_cast<const char*>(data), size));
  Dictionary d;
  d.parse(text);
  for (const std::string& k : d.keys()) d.getTxt(k);
  // Asked for on every input, so getTxt runs at least once even when the parse left no keys.
  d.getTxt("");
  return 0;
}
