// The look of the touch interface: colours and the vector drawing of its
// parts. The picture files are drawn with it, and so are the help pages'
// drawings of the screens, so both always match.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>

namespace theme {

// Panel colours, dark steel blue.
inline const QColor kInk(8, 15, 24);
inline const QColor kPanelTop(30, 52, 80);
inline const QColor kPanelMid(20, 36, 58);
inline const QColor kPanelBottom(12, 23, 38);
inline const QColor kAccent(54, 196, 244);
inline const QColor kAccentDeep(18, 132, 200);
inline const QColor kLampGreen(40, 214, 80);
inline const QColor kAlarmRed(236, 52, 52);
inline const QColor kWarnAmber(255, 184, 40);
inline const QColor kTextSoft(176, 198, 222);

// Fonts by pixel size. Chinese text takes WenQuanYi Micro Hei, Latin text
// Liberation Sans, both installed on the device.
QFont ChineseFont(int px, bool bold = false);
QFont LatinFont(int px, bool bold = false);
QFont UiFont(bool chinese, int px, bool bold = false);

// A raised touch button; pressed: sunk, darker, with a lit ring.
void PaintButton(QPainter& p, const QRectF& r, bool pressed);
// The dark gradient of panels and boxes, without a frame.
void PaintPanel(QPainter& p, const QRectF& r);
// Title bar band.
void PaintTitleBar(QPainter& p, const QRectF& r);
// Round signal lamp in its housing.
void PaintLamp(QPainter& p, const QRectF& r, bool lit);
// Recessed field (value boxes, edit fields).
void PaintField(QPainter& p, const QRectF& r);
// Slider parts.
void PaintGroove(QPainter& p, const QRectF& r);
void PaintFill(QPainter& p, const QRectF& r);
void PaintThumb(QPainter& p, const QRectF& r);
// Ticked check box.
void PaintCheck(QPainter& p, const QRectF& r);
// Arrow on a button face; dir +1 right, -1 left.
void PaintArrowButton(QPainter& p, const QRectF& r, int dir);

// The emblem of the product: a mould whose parting line is watched by a lens.
void PaintEmblem(QPainter& p, const QRectF& r);
// Logo picture: emblem and "MouldMonitor" wordmark on a dark plate.
// Stacked puts "Mould" and "Monitor" on two lines beside the emblem.
QImage MakeLogo(int w, int h, bool stacked, bool opaque);

// Fine random grain, the same for the same seed.
void AddGrain(QImage& img, int amplitude, unsigned seed);

}  // namespace theme
