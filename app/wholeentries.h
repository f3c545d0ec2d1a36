#pragma once

class QComboBox;

// Keeps `box` at least as wide as its widest entry needs, whatever style
// sheet draws it: every entry the user can pick shows whole. Follows the
// entries, the font and the style as they change.
void keepEntriesWhole(QComboBox *box);
