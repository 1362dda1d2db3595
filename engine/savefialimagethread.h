#pragma once
// The result image archiver: writes every requested NG/OK image slot
// (gpFailImage, gisSaveFail under pMutexSaveFail) as a JPEG into its folder
// and keeps each folder at its number of newest images, off the GUI thread.

#include <QString>
#include <QThread>

class QImage;

class SaveFialImageThread : public QThread
{
public:
    SaveFialImageThread();

    // "./alarmimage//camera%1//detect%2//NG" (k 0) or ".../OK" (k 1) of
    // camera slot c and detection d, counted from 0.
    static QString FolderPath(int c, int d, int k);

    // Writes `image` into `folder` under the local time of writing
    // ("yyyy-MM-dd_hh.mm.ss.jpg"; "_1", "_2" ... added when that name is
    // taken), then removes the oldest "*.jpg" so that `limit` remain.
    // Returns the file's absolute path, empty when it could not be written
    // (nothing is removed then).
    static QString SaveAndPrune(const QImage& image, const QString& folder, int limit);

protected:
    void run() override;
};

extern SaveFialImageThread* gpSaveFialImageThread;
