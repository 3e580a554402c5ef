/*
 * Opens the rate prompt through the extension registry and translates named JSON operations into
 * calls on its typed interface. Arguments are unpacked into setup and text structures first, with
 * defaults for missing keys. Queries answer their value, commands answer JSON null, and an unknown
 * name throws.
 */
#include "platform/extensions/rate_prompt.h"

#include <stdexcept>

namespace pf {

// Null both when no context could be opened and when the one registered is of another type, so
// callers must check.
std::shared_ptr<RatePromptExtension> RatePromptExtension::open() {
  return std::dynamic_pointer_cast<RatePromptExtension>(createExtensionContext(ID));
}

namespace {
RatePromptTexts textsFrom(const nlohmann::json& a) {
  RatePromptTexts t;
  t.title = a.value("title", "");
  t.message = a.value("message", "");
  t.rateNow = a.value("rateNow", "");
  t.later = a.value("later", "");
  t.never = a.value("never", "");
  return t;
}
}  // namespace

nlohmann::json RatePromptExtension::call(const std::string& name, const nlohmann::json& args) {
  // value() throws on anything but an object, so null or other arguments are replaced by an empty
  // object and the defaults apply.
  const nlohmann::json a = args.is_object() ? args : nlohmann::json::object();
  if (name == "isSupported") return isSupported();
  if (name == "create") {
    RatePromptSetup s;
    s.appId = a.value("appId", "");
    s.texts = textsFrom(a);
    // Passing the field itself as the default keeps the structure's initial value when the key is
    // missing.
    s.numberBeforeRating = a.value("numberBeforeRating", s.numberBeforeRating);
    s.numberTimeAfterTriggerEvent =
        a.value("numberTimeAfterTriggerEvent", s.numberTimeAfterTriggerEvent);
    s.numberDayBeforeRating = a.value("numberDayBeforeRating", s.numberDayBeforeRating);
    s.numberDayBeforeRatingAskAgain =
        a.value("numberDayBeforeRatingAskAgain", s.numberDayBeforeRatingAskAgain);
    create(s);
    return nullptr;
  }
  // The comma runs the command, then returns null as the JSON answer.
  if (name == "setAutoPrompt") return setAutoPrompt(a.value("on", false)), nullptr;
  if (name == "incrementLaunchCounter") return incrementLaunchCounter(), nullptr;
  if (name == "useAmazonStore") return useAmazonStore(), nullptr;
  if (name == "setInlineStoreView") return setInlineStoreView(a.value("on", false)), nullptr;
  if (name == "areRatingConditionsMet") return areRatingConditionsMet();
  if (name == "incrementEventCounter") return incrementEventCounter(), nullptr;
  if (name == "showRatingDialog") return showRatingDialog(textsFrom(a)), nullptr;
  if (name == "didRateCurrentVersion") return didRateCurrentVersion();
  if (name == "goToRatingPage") return goToRatingPage(), nullptr;
  if (name == "resetConditions") return resetConditions(), nullptr;
  throw std::runtime_error("rate prompt: no operation '" + name + "'");
}

}  // namespace pf
