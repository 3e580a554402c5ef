// Links the game's classes to their art symbols, so that the symbol library builds them
// wherever the art places them.
#pragma once

void registerGameClasses();
