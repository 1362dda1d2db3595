/*
 * Allocates and frees the image buffers and region sets of one camera slot, in two stages. The
 * constructor makes what capture and display need; MakeComplete adds the work buffers and the live
 * and edit sets. KeepRegions and PutBackRegions dereference both sets, so MakeComplete must have
 * run before them.
 */
#include "engine/cammerdata.h"

#include "core/coreglobals.h"
#include "engine/engineglobals.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Every frame starts black, so nothing evaluates or shows uninitialised
// memory; calloc's zero pages cost nothing until a frame is written.
unsigned char* Buffer(int bytes)
{
    // A size of zero or less still gets one byte, as calloc may return null for zero.
    const size_t n = bytes > 0 ? static_cast<size_t>(bytes) : 1;
    return static_cast<unsigned char*>(std::calloc(n, 1));
}

}  // namespace

// m_CaptureFrame is taken from m_CaptureSlot, which must therefore be declared, and so
// constructed, before it.
CammerData::CammerData(int slot)
    : m_CamIndex(slot)
    , m_CaptureSlot(gColorLen)
    , m_CaptureFrame(m_CaptureSlot.Data())
{
    if (gisColor)
        m_GrayFrame = Buffer(gImageLen);
    m_ShowFrame = Buffer(gColorLen);
    m_ShowRgb = Buffer(gImageLen * 4);
    // QImage uses m_ShowRgb without copying it, so the buffer must outlive the image.
    if (gImageW > 0 && gImageH > 0)
        m_ShowImage = QImage(m_ShowRgb, gImageW, gImageH, gImageW * 4, QImage::Format_RGB32);
    m_Brightness = 0;
}

unsigned char* CammerData::TempBuffer(int d, int t)
{
    if (d < 0 || d >= kRoiDetects || !m_TempImage[d] || t < 0 || t >= gTempNum || gColorLen <= 0)
        return nullptr;
    // Allocated zeroed on first use; later calls with the same indices get the same buffer.
    if (!m_TempImage[d][t])
        m_TempImage[d][t] = new unsigned char[static_cast<size_t>(gColorLen)]();
    return m_TempImage[d][t];
}

void CammerData::MakeComplete(QSqlQuery* query)
{
    if (IsComplete())
        return;
    m_WorkFrame = Buffer(gColorLen);
    m_CorrectedFrame = Buffer(gColorLen);
    m_DefectMap = Buffer(gImageLen);
    m_CameraOk = true;

    m_LiveSet = new CammerSingleton(m_CamIndex);
    if (query)
        m_LiveSet->LoadDatafromFile(*query, m_LiveMask);
    m_EditSet = new CammerSingleton(m_CamIndex);
}

std::unique_ptr<CammerData::RegionsKept> CammerData::KeepRegions() const
{
    auto kept = std::make_unique<RegionsKept>(RegionsKept{*m_LiveSet, *m_EditSet, {}, {}});
    std::copy(&m_LiveMask[0][0], &m_LiveMask[0][0] + kRoiDetects * kMaxRoi, &kept->liveMask[0][0]);
    std::copy(&m_EditMask[0][0], &m_EditMask[0][0] + kRoiDetects * kMaxRoi, &kept->editMask[0][0]);
    return kept;
}

void CammerData::PutBackRegions(const RegionsKept& kept)
{
    *m_LiveSet = kept.live;
    *m_EditSet = kept.edit;
    std::copy(&kept.liveMask[0][0], &kept.liveMask[0][0] + kRoiDetects * kMaxRoi, &m_LiveMask[0][0]);
    std::copy(&kept.editMask[0][0], &kept.editMask[0][0] + kRoiDetects * kMaxRoi, &m_EditMask[0][0]);
}

// Sets live as long as the process; only tests take them down.
CammerData::~CammerData()
{
    // The sets come from new and the buffers from calloc, hence delete and free; both accept the
    // null pointers of an incomplete or monochrome slot.
    delete m_LiveSet;
    delete m_EditSet;
    for (unsigned char* b : {m_WorkFrame, m_CorrectedFrame, m_ShowFrame, m_ShowRgb, m_GrayFrame, m_DefectMap})
        std::free(b);
}
