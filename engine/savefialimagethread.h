#pragma once
// The result image archiver: the archive's one writer thread (ArchiveWriter),
// which also writes every requested NG/OK image slot (gpFailImage, gisSaveFail
// under pMutexSaveFail) as a JPEG into its folder and keeps each folder at its
// number of newest images. The slots are drawn on this thread too, in the
// order the cycle asked for them, so a request is served only once every
// drawing queued before it is in its slot.

#include "core/archivewriter.h"

#include <QString>

#include <functional>

class QImage;

class SaveFialImageThread : public ArchiveWriter
{
public:
    SaveFialImageThread();
    ~SaveFialImageThread() override;

    // "./alarmimage//camera%1//detect%2//NG" (k 0) or ".../OK" (k 1) of
    // camera slot c and detection d, counted from 0.
    static QString FolderPath(int c, int d, int k);

    // Writes `image` into `folder` under the local time of writing
    // ("yyyy-MM-dd_hh.mm.ss.jpg"; "_1", "_2" ... added when that name is
    // taken), then removes the oldest "*.jpg" so that `limit` remain.
    // Returns the file's absolute path, empty when it could not be written
    // (nothing is removed then).
    static QString SaveAndPrune(const QImage& image, const QString& folder, int limit);

    // The tag (ArchiveWriter::Job::tag) of the jobs on the slots of c, d.
    static int Tag(int c, int d) { return c * 8 + d; }

    // Before the slots of c, d are drawn again: images requested from them
    // and not yet taken are queued for writing now, ahead of the drawing.
    static void TakeRequested(int c, int d);

    // Puts `rgb` (gImageLen RGB32 pixels from malloc) into slot c, d, k in
    // place of its image, which is freed; frees `rgb` when there is no slot.
    static void StoreSlot(int c, int d, int k, unsigned char* rgb);
    // Paints over the image in slot c, d, k; false when there is none.
    static bool PaintSlot(int c, int d, int k, const std::function<void(QImage&)>& paint);
    // The drawing for slot c, d, k was dropped: the image there is not the one
    // asked for, and a request for it is answered without writing it.
    static void MarkLost(int c, int d, int k);

protected:
    void Idle() override;
};

extern SaveFialImageThread* gpSaveFialImageThread;
