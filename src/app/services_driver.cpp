#include "app/services_driver.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "ads/Market.h"
#include "ads/RatePrompt.h"
#include "ads/Service.h"
#include "platform/backend/script_driver.h"
#include "platform/extensions/rate_prompt.h"
#include "platform/net/web.h"
#include "platform/text/text_field.h"
#include "platform/time/calendar.h"
#include "privacy/PrivacyBottomBar.h"
#include "privacy/PrivacyPolicy.h"

namespace services {

void resetRun() {
  PrivacyPolicy::release();
  Service::release();
  Market::reset();
  // Links of rich text (the policy page) leave the game only through the opener that accepts
  // web and store addresses alone; "event:" links stay inside.
  pf::TextField::setOpenUrlHandler(
      [](const std::string& url, const std::string&) { pf::net::openOutside(url); });
}

void addDumpState(nlohmann::json& dump) {
  using nlohmann::json;
  RatePrompt* prompt = RatePrompt::ins;
  if (prompt && prompt->extension()) {
    pf::RatePromptState s = prompt->extension()->state();
    dump["ratePrompt"] = {{"launches", s.launches}, {"events", s.events}, {"days", s.days},
                          {"showing", s.showing},   {"rated", s.rated},   {"never", s.never}};
  } else {
    dump["ratePrompt"] = nullptr;
  }
  PrivacyPolicy* policy = PrivacyPolicy::existing();
  if (policy) {
    dump["privacy"] = {{"shown", policy->shown()},
                       {"source", policy->source()},
                       {"scroll", std::round(policy->scrollFraction() * 1000) / 1000},
                       {"retries", policy->retries()}};
  } else {
    dump["privacy"] = {{"shown", false}, {"source", nullptr}, {"scroll", 0}, {"retries", 0}};
  }
  PrivacyBottomBar* bar = policy ? policy->bottomBar() : nullptr;
  dump["consentBar"] = {{"shown", bar && bar->parent() != nullptr},
                        {"agreed", PrivacyPolicy::agreed()}};
}

void addScriptCommands(pf::ScriptLanguage& language) {
  language.add({"days",
                {{{pf::ArgKind::Number, "N", {}}}},
                [](pf::ScriptDriver&, const pf::ScriptCommand& c) {
                  double n = c.num(0);
                  if (n != std::floor(n))
                    throw pf::ScriptFailure("days: N must be a whole number of days");
                  pf::moveCalendar(long(n));
                }});
  // The game never asks the consent-zone service; a run asks it as a caller would, on the
  // root clip, and the bar shows if the service says so.
  language.add({"consent-zone", {{}}, [](pf::ScriptDriver& d, const pf::ScriptCommand&) {
                  pf::MovieClip* root = d.host().root();
                  if (!root) throw pf::ScriptFailure("consent-zone: the game has no root");
                  PrivacyPolicy::INS()->EUzone(root);
                }});
}

}  // namespace services
