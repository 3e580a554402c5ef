/*
 * Holds the fixed table of twelve games from which the banners, the more-games list and the store
 * pages are filled.
 */
#include "catalogue.h"

namespace publisher {

// The table is built on the first call and lives until the program ends, so callers may keep
// references into it.
const std::vector<Game>& catalogue() {
  // The more-games list keeps this order and does no sorting, so the rows must stay in falling
  // priority. Campaign numbers lie within one hundred, 7001 to 7012, because repeated entries add
  // 100 per round: 7001 becomes 7101 and meets no other row.
  static const std::vector<Game> games = {
      {101, 7001, "a1b2c3d4e5f60718293a4b5c6d7e8f90", "Bubble Farm", "bubble_farm.png",
       "bubble.farm", 10, 1, "20240301"},
      {102, 7002, "b2c3d4e5f60718293a4b5c6d7e8f90a1", "Moon Puzzles", "moon_puzzles.png",
       "moon.puzzles", 9, 0, "20240115"},
      {103, 7003, "c3d4e5f60718293a4b5c6d7e8f90a1b2", "Rainbow Train", "rainbow_train.png",
       "rainbow.train", 8, 1, "20240220"},
      {104, 7004, "d4e5f60718293a4b5c6d7e8f90a1b2c3", "Jelly Jump", "jelly_jump.png", "jelly.jump",
       7, 0, "20231130"},
      {105, 7005, "e5f60718293a4b5c6d7e8f90a1b2c3d4", "Star Bakery", "star_bakery.png",
       "star.bakery", 6, 0, "20240105"},
      {106, 7006, "f60718293a4b5c6d7e8f90a1b2c3d4e5", "Ocean Friends", "ocean_friends.png",
       "ocean.friends", 5, 1, "20240310"},
      {107, 7007, "0718293a4b5c6d7e8f90a1b2c3d4e5f6", "Dino Doodles", "dino_doodles.png",
       "dino.doodles", 4, 0, "20231201"},
      {108, 7008, "18293a4b5c6d7e8f90a1b2c3d4e5f607", "Candy Castle", "candy_castle.png",
       "candy.castle", 3, 0, "20240111"},
      {109, 7009, "293a4b5c6d7e8f90a1b2c3d4e5f60718", "Rocket Pals", "rocket_pals.png",
       "rocket.pals", 2, 0, "20240202"},
      {110, 7010, "3a4b5c6d7e8f90a1b2c3d4e5f6071829", "Garden Bugs", "garden_bugs.png",
       "garden.bugs", 2, 0, "20231015"},
      {111, 7011, "4b5c6d7e8f90a1b2c3d4e5f60718293a", "Happy Paws", "happy_paws.png", "happy.paws",
       1, 0, "20240125"},
      {112, 7012, "5c6d7e8f90a1b2c3d4e5f60718293a4b", "Balloon Zoo", "balloon_zoo.png",
       "balloon.zoo", 1, 1, "20240318"},
  };
  return games;
}

}  // namespace publisher
