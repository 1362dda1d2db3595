/*
 * Defines the process-wide variables with their start values and loads the shared pictures. The
 * picture pointers stay null until LoadSharedPixmaps has run, so it must come before their first
 * use.
 */
#include "core/coreglobals.h"

// Exported so that the maker's library finds it in the dynamic symbol table.
__attribute__((visibility("default"))) unsigned char m_F75111 = 0;
// Not 0, which is a valid descriptor.
int gfLED = -1;
GLog* gGlog = nullptr;

QMutex* pMutexIO = nullptr;
QMutex* pMutexSaveFail = nullptr;

WizardPara* gpWPara = nullptr;
WizardPara* gpWParaBak = nullptr;

unsigned int gAllNum[8] = {};
unsigned int gFailNum[8] = {};

int gTempNum = 0;
int gPicNumNG = 0;
int gPicNumOK = 0;
int gisCOM = 0;
int gisGrayHue = 0;
int gisCut = 0;
int gisColor = 0;

int gDNum = 2;

// Zero-filled, so a slot not yet set reads as an empty string; 99 characters fit before the
// terminator.
char gSerialNB[8][100] = {};

#include <QPixmap>

QPixmap* gpPixmapLogo = nullptr;
QPixmap* gpPixmapBG = nullptr;
QPixmap* gpPixmapTitle = nullptr;
QPixmap* gpPixmapLine = nullptr;
QPixmap* gpPixmapEdit = nullptr;
QPixmap* gpPixmapSlideru = nullptr;
QPixmap* gpPixmapSliderd = nullptr;
QPixmap* gpPixmapSlidert = nullptr;
QPixmap* gpPixmapButton[2] = {};
QPixmap* gpPixmapOUT[2] = {};

// QPixmap needs the GUI application object to exist first. The paths are relative to the working
// directory, not to the program's own.
void LoadSharedPixmaps()
{
    gpPixmapLogo = new QPixmap(QStringLiteral("./images/logo.bmp"));
    gpPixmapBG = new QPixmap(QStringLiteral("./images/background.png"));
    gpPixmapTitle = new QPixmap(QStringLiteral("./images/title.png"));
    gpPixmapLine = new QPixmap(QStringLiteral("./images/line.png"));
    gpPixmapEdit = new QPixmap(QStringLiteral("./images/edit.png"));
    gpPixmapSlideru = new QPixmap(QStringLiteral("./images/slideru.png"));
    gpPixmapSliderd = new QPixmap(QStringLiteral("./images/sliderd.png"));
    gpPixmapSlidert = new QPixmap(QStringLiteral("./images/slidert.png"));
    gpPixmapButton[0] = new QPixmap(QStringLiteral("./images/buttonu.png"));
    gpPixmapButton[1] = new QPixmap(QStringLiteral("./images/buttond.png"));
    // The numbers in these names run against the index: entry 0 holds OUT1, entry 1 OUT0.
    gpPixmapOUT[0] = new QPixmap(QStringLiteral("./images/OUT1.png"));
    gpPixmapOUT[1] = new QPixmap(QStringLiteral("./images/OUT0.png"));
}
