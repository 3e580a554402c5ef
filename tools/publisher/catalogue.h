// The invented games of the local publisher: what the promotion answers are made of.
#pragma once

#include <string>
#include <vector>

namespace publisher {

struct Game {
  int idGame;
  int campaignId;
  std::string key;  // the game's own key (32 hex)
  std::string title;
  std::string icon;   // file name under images/uploads/
  std::string store;  // the store page's id
  int priority;
  int featured;
  std::string iconLastUpdate;
};

const std::vector<Game>& catalogue();

}  // namespace publisher
