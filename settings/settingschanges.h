/*
 * Compares two settings records field by field and hands back a plain set of flags, true where the
 * two differ. The result keeps no reference to either record, so it stays usable after one is
 * overwritten with the other. Flags tell that a value changed, not what it was or became; code
 * that needs the values must read the records.
 */
#pragma once
// What one confirmation of the settings changes: the flags are taken once,
// comparing the working copy with the record in force, before anything is
// committed.

#include "core/wizardpara.h"

// A fresh object reports no change. Entry k of an array flag belongs to entry k of the matching
// record array.
struct SettingsChanges {
    bool exposure[8] = {};
    bool gain[8] = {};
    bool sharp[8] = {};
    bool contrast[8] = {};
    bool gamma[8] = {};
    bool position = false;   // motion correction or rotation range
    bool prodDetect = false;
    bool twoSame = false;
    bool captureSpeed = false;
    bool colorCamera = false;
    bool grayChannel = false;
    bool prohibitOptimize = false;
    bool externalTrigger = false;
    bool serialPort = false;
    bool moldSide = false;
    bool maxMoldNum = false;
    bool ngMaxNum = false;
    bool okRecordMaxNum = false;
    bool multiplier = false;
    bool maxOffset = false;
    bool snapShot = false;
    bool newSystemFunction = false;
    bool autoExposeOrShading = false;

    // Reads both records and alters neither. Call it while they still differ: once `now` has been
    // copied over `old`, the comparisons find nothing.
    static SettingsChanges Of(const WizardPara& now, const WizardPara& old)
    {
        SettingsChanges c;
        // The bound is the size of the flag arrays. If only m_ExposeTime[2] was edited,
        // exposure[2] alone becomes true.
        for (int k = 0; k < 8; ++k) {
            c.exposure[k] = now.m_ExposeTime[k] != old.m_ExposeTime[k];
            c.gain[k] = now.m_AdjustPlus[k] != old.m_AdjustPlus[k];
            c.sharp[k] = now.m_Sharp[k] != old.m_Sharp[k];
            c.contrast[k] = now.m_Contrast[k] != old.m_Contrast[k];
            c.gamma[k] = now.m_Gamma[k] != old.m_Gamma[k];
        }
        c.position = now.m_EnableCorrect != old.m_EnableCorrect || now.m_RotateAngle != old.m_RotateAngle;
        c.prodDetect = now.m_EnableProdDetect != old.m_EnableProdDetect;
        c.twoSame = now.m_TwoSameParam != old.m_TwoSameParam;
        c.captureSpeed = now.m_CaptureSpeed != old.m_CaptureSpeed;
        c.colorCamera = now.m_EnableColorCamera != old.m_EnableColorCamera;
        c.grayChannel = now.m_EnableGrayChannel != old.m_EnableGrayChannel;
        c.prohibitOptimize = now.m_ProhibitOptimize != old.m_ProhibitOptimize;
        c.externalTrigger = now.m_UseExternalTrigger != old.m_UseExternalTrigger;
        c.serialPort = now.m_SerialPort != old.m_SerialPort;
        c.moldSide = now.m_MoldSide != old.m_MoldSide;
        c.maxMoldNum = now.m_MaxMoldNum != old.m_MaxMoldNum;
        c.ngMaxNum = now.m_NgMaxNum != old.m_NgMaxNum;
        c.okRecordMaxNum = now.m_OkRecordMaxNum != old.m_OkRecordMaxNum;
        c.multiplier = now.m_DifferenceMultiplier != old.m_DifferenceMultiplier;
        c.maxOffset = now.m_MaxOffset != old.m_MaxOffset;
        c.snapShot = now.m_SnapShot != old.m_SnapShot;
        c.newSystemFunction = now.m_NewSystemFunction != old.m_NewSystemFunction;
        // Either setting raises the flag, so it alone cannot tell which one moved.
        c.autoExposeOrShading = now.m_AutoExposure != old.m_AutoExposure || now.m_AutoShading != old.m_AutoShading;
        return c;
    }
};
