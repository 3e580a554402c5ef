#include "canvas/ColorBar.h"

uint32_t ColorBar::currColor = 0xFFFF00;
