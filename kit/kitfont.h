#pragma once
// Fonts as the device drew them: one point was one pixel. Every font of the
// program goes through here so sizes match on any display density.

#include <QFont>
#include <QString>

// Family names of the device mapped to the installed fonts.
QString KitFamily(const QString& deviceFamily);

// Legacy weights (0..99, 50 normal, 75 bold) to the toolkit's weights.
QFont::Weight KitWeight(int legacyWeight);

// A font of `points` device points, that is `points` pixels.
QFont KitFont(const QString& deviceFamily, int points, int legacyWeight = -1);
