#include "engine/cammerdata.h"

#include "core/coreglobals.h"
#include "engine/engineglobals.h"

namespace {

unsigned char* Buffer(int bytes, bool cleared)
{
    const size_t n = bytes > 0 ? static_cast<size_t>(bytes) : 0;
    return cleared ? new unsigned char[n]() : new unsigned char[n];
}

}  // namespace

CammerData::CammerData(int slot)
    : m_CamIndex(slot)
{
    m_CaptureFrame = Buffer(gColorLen, false);
    m_IspBuffer = Buffer(gImageLen * 4, false);
    if (gisColor) {
        m_GrayFrame = Buffer(gImageLen, false);
        m_ColorBuffer = Buffer(gColorLen, false);
    }
    m_ShowFrame = Buffer(gColorLen, true);
    m_ShowRgb = Buffer(gImageLen * 4, false);
    if (gImageW > 0 && gImageH > 0)
        m_ShowImage = QImage(m_ShowRgb, gImageW, gImageH, gImageW * 4, QImage::Format_RGB32);
    m_Brightness = 0;
}

void CammerData::MakeComplete(QSqlQuery* query)
{
    if (IsComplete())
        return;
    m_WorkFrame = Buffer(gColorLen, false);
    m_CorrectedFrame = Buffer(gColorLen, false);
    m_DefectMap = Buffer(gImageLen, false);
    m_CameraOk = true;

    m_LiveSet = new CammerSingleton(m_CamIndex);
    if (query)
        m_LiveSet->LoadDatafromFile(*query, m_LiveMask);
    m_EditSet = new CammerSingleton(m_CamIndex);
}

// Sets live as long as the process; only tests take them down.
CammerData::~CammerData()
{
    delete m_LiveSet;
    delete m_EditSet;
    for (unsigned char* b : {m_CaptureFrame, m_WorkFrame, m_CorrectedFrame, m_ShowFrame, m_ShowRgb, m_IspBuffer,
                             m_GrayFrame, m_ColorBuffer, m_DefectMap})
        delete[] b;
}
