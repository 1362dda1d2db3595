// Help pages: sources in data/help/<lang>/, one text file per page ("06.txt")
// plus "labels.txt" with the captions that the drawings of the screens
// show. Each page becomes one full-screen PNG of the same name.
#pragma once

#include <QMap>
#include <QPainter>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

struct HelpBlock {
    enum Kind { Paragraph, Bullet, Callout, Heading };
    Kind kind = Paragraph;
    int number = 0;  // callout number, matching the badge in the drawing
    QString text;
};

struct HelpPage {
    QString name;  // file name without extension, also the picture's name
    QString title;
    QString figure;
    QStringList see;  // names of related pages
    QVector<HelpBlock> blocks;
    QStringList tips;
};

// Captions of a language; lookups of missing keys are collected so that a
// forgotten caption fails the build instead of showing an empty button.
class HelpLabels {
public:
    QMap<QString, QString> values;
    bool chinese = true;

    QString operator()(const QString& key) const;
    QSet<QString>& missing() const { return m_Missing; }

private:
    mutable QSet<QString> m_Missing;
};

// Draws the drawing named `figure` into `area`; false for an unknown name.
bool PaintHelpFigure(QPainter& p, const QRectF& area, const QString& figure, const HelpLabels& labels);

// Numbered badge as used in the text and in the drawings.
void PaintHelpBadge(QPainter& p, QPointF centre, int number, double radius);
