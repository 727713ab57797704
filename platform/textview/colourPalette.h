// SPDX-License-Identifier: MIT
// The colours that programs name by number, for the text control.
#pragma once

#include <QColor>

#include "escapeSequences.h"

namespace textview {

// The colour asked for, or an invalid QColor for the widget's own (Colour::standard).
// The sixteen basic colours are all of middle lightness, so that each reads on a light and on
// a dark desktop palette alike, as text and as background behind the widget's own text colour;
// as text on a dark background (textOnDark) they are lighter, to read as well as on light.
QColor colourOf(const Colour &colour, bool textOnDark = false);

} // namespace textview
