#pragma once
// Picks a file of a folder by touch: the files matching a pattern in large
// rows (name, size, date), Confirm and Cancel. Answered through ModalHook in
// tests like every box.

#include "kit/modalbox.h"

#include <QStringList>

class ColorButton;
class QTableWidget;

class FileChooser : public ModalBox
{
public:
    // Lists `folder` and its sub-folders one level down; links are left out
    // so that a chosen path always lies in the folder.
    FileChooser(QWidget* parent, const QString& title, const QString& folder, const QStringList& patterns);

    // The chosen file's path; empty when none is chosen.
    QString selectedFile() const;
    // Chooses the row of `path` (a path of the list); false when it is not listed.
    bool selectFile(const QString& path);
    // The listed paths, top row first.
    QStringList files() const { return m_Files; }

    QTableWidget* m_List = nullptr;
    ColorButton* m_ConfirmButton = nullptr;
    ColorButton* m_CancelButton = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QRect Geometry() const;
    void Place();
    void Fill(const QString& folder, const QStringList& patterns);

    QString m_Title;
    QStringList m_Files;
    bool m_Large = false;
};
