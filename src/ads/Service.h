// A client of the publisher's web gameplay service and the keeper of three outgoing links (the
// publisher's game portal, its social-network page and a text link). Started with a game key
// and identifier, it reports the game to the service, reads back replacement links and a
// switch for hiding more-games offers, and adds campaign parameters to the portal link.
// Nothing in this game starts it: it stays dormant, its links at their settings.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/events/event.h"
#include "platform/net/web.h"

namespace pf {
class DisplayObject;
}

class Service : public pf::EventDispatcher {
 public:
  static constexpr const char* SERVICE_READY = "service ready";
  static constexpr const char* SERVICE_ERROR = "service error";
  static constexpr const char* NETWORK_ERROR = "network error";
  static constexpr const char* WARNING_TEXT =
      "allowScriptAccess should be set to the value \"always\" or nothing at all, "
      "allowNetworking should be set to the value \"all\" or nothing.";

  static Service& getInstance();
  // Forgets the service (a new run in the same process).
  static void release();

  // The gameplay service's address up to its query: the base followed by
  // "/api/gameplay.php?".
  static std::string SERVER();

  void init(pf::DisplayObject* rootObj, const std::string& key, const std::string& id,
            const std::string& gameTitle, const std::string& test = "");

  int hide_more() const { return _hide_more; }
  bool isServiceAvaiable() const { return avaiable; }
  const std::string& getTextLink() const { return text_uri; }
  std::string getBtnLink(const std::string& baseURL = "") const;
  const std::string& getFaceBookLink() const { return facebook_uri; }
  void openLinkText(pf::Event* e = nullptr);
  void openLinkFacebook(pf::Event* e = nullptr);
  void openLinkMore(pf::Event* e = nullptr);
  // Covers `sp` with a black layer and the warning text; nothing in the service calls it.
  void show_allowNetWorkingError(pf::DisplayObject* sp);

  // Applies an answer of the service (an XML document); false when it does not parse.
  bool applyAnswer(const std::string& xml);

  // The random whole number of the request (1 to 9999999) from a uniform r in [0, 1).
  static long randomFor(double r);
  // Tests fix the uniform source.
  static void setUniformSource(std::function<double()> source);

  const std::string& trackURL() const { return trackURL_; }
  // The address of the last report sent ("" before any).
  const std::string& lastRequest() const { return lastRequest_; }

 private:
  Service();
  void onComplete(const pf::net::Response& r);

  static std::unique_ptr<Service> instance;
  std::string btn_uri;
  std::string facebook_uri;
  std::string text_uri;
  bool avaiable = true;
  int _hide_more = 0;
  std::string trackURL_;
  pf::net::RequestId loader = 0;
  std::string lastRequest_;
};
