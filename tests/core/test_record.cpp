// The parameter record as a value: initial values, whole copy and compare.

#include "core/wizardpara.h"

#include <gtest/gtest.h>

#include <cstring>

// Treats the parameter record as one block of bytes: a fresh record is checked against its
// defaults, two records are compared with == and !=, and one is assigned over another. The tests
// need no database or window.
TEST(ParameterRecord, ANewRecordHoldsOnlyItsInitialValues)
{
    WizardPara p;
    const int enable[8] = {0, 1, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(p.m_DetectEnable[i], enable[i]);
        EXPECT_EQ(p.m_DetectTrigIn[i], 0);
        EXPECT_EQ(p.m_DetectStep[i], 0);
    }
    EXPECT_EQ(p.m_DetectNum, 2);
    EXPECT_EQ(p.m_CntNetVideoType, CntNetVideoType::ScreenImage);
    EXPECT_EQ(p.m_CntNetVideoFps, 3);
    EXPECT_EQ(p.m_CntNetProBatch, 10000);
    EXPECT_EQ(p.m_CntNetProCavity, 6);
    EXPECT_EQ(p.m_CntNetProCapacity, 1);
    EXPECT_EQ(p.m_UseCntNet, 0);
    EXPECT_STREQ(p.m_Password, "");
    EXPECT_EQ(p.m_MaxOffset, 0);

    // Every other word is zero: clear the initial values and compare with zero bytes.
    WizardPara z = p;
    z.m_DetectEnable[1] = 0;
    z.m_DetectNum = 0;
    z.m_CntNetVideoType = 0;
    z.m_CntNetVideoFps = 0;
    z.m_CntNetProBatch = 0;
    z.m_CntNetProCavity = 0;
    z.m_CntNetProCapacity = 0;
    // The compare spans the whole of sizeof(WizardPara), so a field added later with a nonzero
    // default fails here until it is checked and cleared above.
    unsigned char zero[sizeof(WizardPara)] = {};
    EXPECT_EQ(std::memcmp(&z, zero, sizeof(WizardPara)), 0);
}

TEST(ParameterRecord, ComparisonSeesEveryByteOfTheTextFields)
{
    WizardPara a, b;
    EXPECT_TRUE(a == b);
    std::strcpy(a.m_Password, "abc");
    std::strcpy(b.m_Password, "abc");
    EXPECT_TRUE(a == b);
    // strcpy wrote only indexes 0 to 3, so a compare that stopped at the end of the string would
    // still find these two records equal.
    b.m_Password[50] = 'x';   // after the terminating NUL
    EXPECT_TRUE(a != b);
    b = a;
    b.m_UseExternalTrigger = 1;   // the last word
    EXPECT_FALSE(a == b);
}

TEST(ParameterRecord, ACopyCarriesTheDerivedWords)
{
    WizardPara inForce;
    inForce.m_DetectEnable[0] = 1;
    inForce.m_DetectTrigIn[1] = 2;
    inForce.m_ActiveDetectStep[3] = 5;
    // Assignment has to carry this word too, not just the settings a user enters.
    inForce.m_DetectSlotNum = 4;
    WizardPara working;
    working = inForce;
    EXPECT_TRUE(working == inForce);
    EXPECT_EQ(working.m_DetectTrigIn[1], 2);
    EXPECT_EQ(working.m_ActiveDetectStep[3], 5);
    EXPECT_EQ(working.m_DetectSlotNum, 4);
}
