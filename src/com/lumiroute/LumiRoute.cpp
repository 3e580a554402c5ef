#include "com/lumiroute/LumiRoute.h"

// Stub: the client arrives in the next commits.
pf::EventDispatcher LumiRoute::DISPACHER;
bool LumiRoute::moreGamesEnable = false;
std::string LumiRoute::testEventText;
bool LumiRoute::inited = false;
int LumiRoute::getAuthLoaded = 0;
int LumiRoute::moreGameListloaded = -1;
std::string LumiRoute::udid;
int32_t LumiRoute::master_id = 0;
bool LumiRoute::start = false;
int LumiRoute::bannerVersion = 2;
int LumiRoute::bannerAlign = 0;
bool LumiRoute::appDeactivatedNow = false;
std::string LumiRoute::moreGamesAppList;
nlohmann::json LumiRoute::banner_id;
nlohmann::json LumiRoute::params = nlohmann::json::object();

void LumiRoute::init(const std::string&, int, int) {}
void LumiRoute::showMoreGamesApp(pf::DisplayObject*) {}
void LumiRoute::show(const std::string&, double, double, double, double,
                     pf::DisplayObjectContainer*, double, double, double, double, double) {}
bool LumiRoute::hide() { return false; }
void LumiRoute::iconLoadedUpdBanner(Frame1*) {}
void LumiRoute::log(const std::string&) {}
void LumiRoute::debugLog(const std::string&) {}
MoreGamesApp* LumiRoute::moreGamesApp() { return nullptr; }
bool LumiRoute::moreGamesVisible() { return false; }
void LumiRoute::moreAppSendClick(const GameInfo&) {}
void LumiRoute::resetForTests() {}
