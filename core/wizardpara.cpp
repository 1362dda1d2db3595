#include "core/wizardpara.h"

#include "core/password.h"

#include <QByteArray>
#include <QString>

#include <type_traits>

static_assert(std::is_trivially_copyable<WizardPara>::value, "the record is copied as bytes");
static_assert(sizeof(WizardPara) % 4 == 0, "no padding between the words");

WizardPara::WizardPara()
{
    // All zero first (text fields over all their bytes), then the few initial values.
    std::memset(static_cast<void*>(this), 0, sizeof(WizardPara));
    m_DetectEnable[1] = 1;
    m_UseCntNet = 0;
    m_CntNetVideoType = CntNetVideoType::ScreenImage;
    m_CntNetVideoFps = 3;
    m_CntNetNgVideo = 0;
    m_CntNetAlarmSms = 0;
    m_CntNetProBatch = 10000;
    m_CntNetProCavity = 6;
    m_CntNetProCapacity = 1;
    m_DetectNum = 2;
}

void WizardPara::SetPassword(const QString& clear)
{
    const QByteArray stored = HashPassword(clear);
    // The whole field is cleared, so no byte of an earlier password stays behind.
    std::memset(m_Password, 0, sizeof(m_Password));
    std::memcpy(m_Password, stored.constData(), static_cast<size_t>(qMin<qsizetype>(stored.size(), kTextSize - 1)));
}

bool WizardPara::PasswordMatches(const QString& entry) const
{
    return VerifyPassword(QByteArray(m_Password, static_cast<int>(qstrnlen(m_Password, kTextSize))), entry);
}
