#pragma once
// The bilingual text table: entry e in language gLan (0 Chinese, 1 English).

#include <QString>

constexpr int kLanEntries = 600;

extern QString gaLanStr[kLanEntries][2];
extern int gLan;

// Fills the listed entries once at start-up; every other entry stays empty.
void FillLanStr();

// The text of entry e in the language in force.
inline const QString& Lan(int e) { return gaLanStr[e][gLan]; }
