#pragma once
// Process-wide state of the application core.

#include <QMutex>

class GLog;
class WizardPara;

extern unsigned char m_F75111;   // exported for the maker's library; not read here
extern int gfLED;                // descriptor of the LED driver, -1 when missing
extern GLog* gGlog;

extern QMutex* pMutexIO;         // the machine I/O words
extern QMutex* pMutexSaveFail;   // result-image slots and their save requests

extern WizardPara* gpWPara;      // the record in force
extern WizardPara* gpWParaBak;   // the settings screen's working copy

// Cycle counters per camera slot, kept in "count.txt".
extern unsigned int gAllNum[8];
extern unsigned int gFailNum[8];

// Start-time copies of settings that change only at the next start.
extern int gTempNum;
extern int gPicNumNG;
extern int gPicNumOK;
extern int gisCOM;
extern int gisGrayHue;
extern int gisCut;
extern int gisColor;

// Detections in the cycle (set up from the system function).
extern int gDNum;

// Stored camera serial of each slot, from "SN.db".
extern char gSerialNB[8][100];

class QPixmap;
// Shared pictures loaded from "./images/" at start.
extern QPixmap* gpPixmapLogo;
extern QPixmap* gpPixmapBG;
extern QPixmap* gpPixmapTitle;
extern QPixmap* gpPixmapLine;
extern QPixmap* gpPixmapEdit;
extern QPixmap* gpPixmapSlideru;
extern QPixmap* gpPixmapSliderd;
extern QPixmap* gpPixmapSlidert;
extern QPixmap* gpPixmapButton[2];
extern QPixmap* gpPixmapOUT[2];

// Loads the shared pictures (missing files give empty pictures).
void LoadSharedPixmaps();

class QString;
// Display names of the machine signals: inputs 1..4 and outputs 1..4 at 0..7
// in the standard layouts, inputs 1..9 and outputs 1..9 at 0..17 in MultiDetect.
extern QString gaName[18];
// The longest signal name kept from "name.txt" (characters).
inline constexpr int kMaxSignalName = 16;

// Physical input number of custom input k, and the physical output that the
// multi-detection cycle drives for a detection (the last one uses entry 7).
extern const int TriginNo[8];
extern const int OutputNo[8];

// Bilingual names (UTF-8; column 0 Chinese, 1 English): the custom inputs and
// outputs, and the functions they carry (by InputFunction and OutputFunction).
extern const char* const gCustomInputName[8][2];
extern const char* const gCustomOutputName[8][2];
extern const char* const gInName[16][2];
extern const char* const gOutName[14][2];
