/*
 * Lists matching files in a table and lets the user confirm one or cancel. The constructor builds
 * the widgets, has Fill scan the folder once and places everything, so later changes on the disk
 * do not appear. m_Files runs parallel to the table rows: selectedFile turns the selected row into
 * a path through it, and selectFile goes the other way. Rows must therefore not be sorted or
 * removed in the table alone.
 */
#include "kit/filechooser.h"

#include "core/coreglobals.h"
#include "core/geometry.h"
#include "core/lanstr.h"
#include "kit/colorbutton.h"
#include "kit/kitfont.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHeaderView>
#include <QPainter>
#include <QTableWidget>

#include <algorithm>

namespace {

// 1023 gives "1023 B" and 1536 gives "1.5 KB". MB is the largest unit, so 5 GB reads "5120.0 MB".
QString SizeText(qint64 bytes)
{
    if (bytes < 1024)
        return QStringLiteral("%1 B").arg(bytes);
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 KB").arg(bytes / 1024.0, 0, 'f', 1);
    return QStringLiteral("%1 MB").arg(bytes / (1024.0 * 1024.0), 0, 'f', 1);
}

}  // namespace

FileChooser::FileChooser(QWidget* parent, const QString& title, const QString& folder, const QStringList& patterns)
    : ModalBox(parent)
    , m_Title(title)
    , m_Large(gShowW > 800)
{
    setText(title);
    const int rowH = m_Large ? 70 : 48;
    m_List = new QTableWidget(0, 3, this);
    m_List->setFont(KitFont(QStringLiteral("wqy-microhei"), m_Large ? 30 : 20));
    m_List->horizontalHeader()->setFont(KitFont(QStringLiteral("wqy-microhei"), m_Large ? 24 : 16));
    m_List->setHorizontalHeaderLabels({Lan(583), Lan(584), Lan(585)});
    m_List->verticalHeader()->hide();
    m_List->verticalHeader()->setDefaultSectionSize(rowH);
    m_List->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_List->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_List->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    m_List->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_List->setSelectionMode(QAbstractItemView::SingleSelection);
    m_List->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_List->setFocusPolicy(Qt::NoFocus);
    m_List->setWordWrap(false);
    m_List->setTextElideMode(Qt::ElideMiddle);
    // A scroll bar as wide as a finger moves a long list.
    m_List->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_List->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_List->setStyleSheet(QStringLiteral("QTableWidget{background:white;color:black;gridline-color:#c0c0c0;}"
                                         "QTableWidget::item:selected{background:#2f6fd0;color:white;}"
                                         "QScrollBar:vertical{width:%1px;}")
                              .arg(m_Large ? 40 : 28));

    m_ConfirmButton = new ColorButton(Lan(121), this, ColorButtonType::Normal);
    m_CancelButton = new ColorButton(Lan(124), this, ColorButtonType::Normal);
    // A click without a chosen file leaves the box open, so an accepted box has a path to return.
    connect(m_ConfirmButton, &QPushButton::clicked, this, [this] {
        if (!selectedFile().isEmpty())
            accept();
    });
    connect(m_CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_List, &QTableWidget::itemSelectionChanged, this,
            [this] { m_ConfirmButton->setEnabled(!selectedFile().isEmpty()); });

    // Fill comes after the buttons and connections because it may select a row at once, and that
    // selection updates the Confirm button.
    Fill(folder, patterns);
    Place();
    hide();
}

void FileChooser::Fill(const QString& folder, const QStringList& patterns)
{
    QList<QFileInfo> found;
    const QDir root(folder);
    const QDir::Filters files = QDir::Files | QDir::Readable | QDir::NoSymLinks;
    found += root.entryInfoList(patterns, files);
    for (const QFileInfo& sub : root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks))
        found += QDir(sub.filePath()).entryInfoList(patterns, files);
    // Newest first: the archive just copied onto the stick is on top.
    std::stable_sort(found.begin(), found.end(), [](const QFileInfo& a, const QFileInfo& b) {
        // The comparison is strict, as the sort requires. Files of equal time keep the scan order,
        // with the folder's own files before those of its sub-folders.
        return a.lastModified() > b.lastModified();
    });
    // The rows have to exist first, since setItem does not add any.
    m_List->setRowCount(static_cast<int>(found.size()));
    int row = 0;
    for (const QFileInfo& f : found) {
        m_Files << f.absoluteFilePath();
        // The relative path tells files of the same name apart: one from a sub-folder shows as
        // "sub/name". The table takes ownership of the items.
        auto* name = new QTableWidgetItem(root.relativeFilePath(f.absoluteFilePath()));
        auto* size = new QTableWidgetItem(SizeText(f.size()));
        size->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* date = new QTableWidgetItem(f.lastModified().toString(QStringLiteral("yyyy-MM-dd hh:mm")));
        m_List->setItem(row, 0, name);
        m_List->setItem(row, 1, size);
        m_List->setItem(row, 2, date);
        ++row;
    }
    if (m_Files.size() == 1)
        m_List->selectRow(0);
    // Without a selection no signal has fired yet, so the button's state is set here as well,
    // which also covers an empty list.
    m_ConfirmButton->setEnabled(!selectedFile().isEmpty());
}

QString FileChooser::selectedFile() const
{
    const QList<QTableWidgetItem*> chosen = m_List->selectedItems();
    if (chosen.isEmpty())
        return QString();
    // A selected row yields one item per cell, all with the same row number, so the first is
    // enough. value() returns an empty string for a row outside the list.
    return m_Files.value(chosen.first()->row());
}

bool FileChooser::selectFile(const QString& path)
{
    // The path is made absolute in the same way as in Fill and then compared as text, so a
    // different spelling of the same file is not found.
    const int row = static_cast<int>(m_Files.indexOf(QFileInfo(path).absoluteFilePath()));
    if (row < 0)
        return false;
    m_List->selectRow(row);
    return true;
}

QRect FileChooser::Geometry() const
{
    // Leaves 25 pixels free at the sides and 50 above and below: a screen of 800 by 480 gives a
    // box of 750 by 380.
    return QRect(25, 50, gShowW - 50, gShowH - 100);
}

void FileChooser::Place()
{
    setGeometry(Geometry());
    const int w = width(), h = height();
    const int bw = m_Large ? 220 : 140, bh = m_Large ? 100 : 60, m = m_Large ? 30 : 15;
    const int titleH = m_Large ? 80 : 50;
    // In a small box 380 high the list takes 380 - 50 - 60 - 30 = 240 pixels and ends at 290; the
    // buttons start at 305, which leaves one margin between them.
    m_List->setGeometry(m, titleH, w - 2 * m, h - titleH - bh - 2 * m);
    m_ConfirmButton->setGeometry(w / 2 - bw - 2 * m, h - bh - m, bw, bh);
    m_CancelButton->setGeometry(w / 2 + 2 * m, h - bh - m, bw, bh);
}

void FileChooser::showEvent(QShowEvent* event)
{
    ModalBox::showEvent(event);
    // Placed again after the base handler, so that this geometry holds over any the base may set.
    Place();
}

void FileChooser::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int w = width(), h = height();
    if (gpPixmapBG && !gpPixmapBG->isNull())
        p.drawPixmap(QRect(0, 0, w, h), *gpPixmapBG);
    // Has to match the title height in Place, where the list begins; a taller band here would run
    // under the list.
    const int titleH = m_Large ? 80 : 50;
    p.setPen(Qt::white);
    p.setFont(KitFont(QStringLiteral("wqy-microhei"), m_Large ? 36 : 22));
    p.drawText(QRect(0, 0, w, titleH), Qt::AlignCenter, m_Title);
    if (m_Files.isEmpty()) {
        p.setPen(Qt::red);
        p.setFont(KitFont(QStringLiteral("wqy-microhei"), m_Large ? 30 : 20));
        p.drawText(m_List->geometry().adjusted(0, m_Large ? 60 : 40, 0, 0), Qt::AlignHCenter | Qt::AlignTop, Lan(582));
    }
    p.setPen(QPen(Qt::white, 5));
    // The lines run along the outermost pixels, so the outer part of the 5 pixel pen is clipped
    // and about 3 pixels show on each side.
    p.drawRect(QRect(QPoint(0, 0), QPoint(w - 2, h - 2)));
}
