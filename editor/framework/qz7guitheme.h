// The scene toolkit's colours by number, derived from a window's theme.
#pragma once

#include "qz7core.h"

// The theme of a tree whose windows name none.
constexpr TQZColour QZGUI_DEFAULT_THEME = 0xFF0078D7;

// 0 black, 1-4 greys to white, 5 the theme darkened, 6 the theme, 7 the
// theme lightened, 8 near white, 9 transparent; any other index magenta.
TQZColour ThemeColour(TQZColour theme, int32_t index);

// Captions on button faces. Contrast is that of WCAG's relative luminance,
// 1 to 21 (alpha ignored). A caption reads at 4.5:1; a disabled one is
// dimmed to about 3.5:1, never below 3:1.
constexpr double QZGUI_READABLE_CONTRAST = 4.5;
constexpr double QZGUI_DIMMED_CONTRAST = 3.5;
double ContrastRatio(TQZColour a, TQZColour b);
// The preferred caption colour when it reads on the face; otherwise black
// or white, whichever reads better.
TQZColour ReadableCaption(TQZColour face, TQZColour preferred);
// The grey nearest the face's own lightness that still reads at the dimmed
// contrast: darker on a light face, lighter on a dark one.
TQZColour DimmedCaption(TQZColour face);
