#pragma once
// The main window's parts that belong to the layers above the screens: the
// reporting service's steps (network/) and the settings screen with its
// service pages (settings/). Those layers install their calls themselves when
// they are linked into a program; the window's members of these names forward
// here. With a part not installed its calls do nothing and its questions
// answer no.

class CammerWidget;
class MoJuWizard;

namespace WindowParts {

// The reporting service's steps.
struct Net {
    void (*announceShares)(MoJuWizard& window);
    void (*makeOtherNetWidget)(MoJuWizard& window);
    void (*result)(MoJuWizard& window, bool ng);
    void (*finalNg)(MoJuWizard& window, const bool camNg[8], int slot, int k);
    void (*alarmReleased)(MoJuWizard& window);
    void (*statistics)(MoJuWizard& window);
    void (*startStop)(MoJuWizard& window);
    // A view shares its canvas with the local network client.
    void (*registerShare)(CammerWidget& view);
};

// The settings screen.
struct Settings {
    void (*makeSystemPara)(MoJuWizard& window);
    void (*hideSystemPara)(MoJuWizard& window);
    bool (*settingsVisible)(const MoJuWizard& window);
    void (*showSystemPara)(MoJuWizard& window);
};

// The help, camera-order and I/O-name pages.
struct ServicePages {
    void (*makeHelpWidget)(MoJuWizard& window);
    void (*makeWidgetChangeCamera)(MoJuWizard& window);
    void (*makeCustomIONameWidget)(MoJuWizard& window);
    void (*hideHelpAndCameraOrder)(MoJuWizard& window);
    void (*hideHelp)(MoJuWizard& window);
    void (*showHelp)(MoJuWizard& window);
    bool (*cameraOrderOrIONameVisible)(const MoJuWizard& window);
};

// Null removes a part. Called before main() by the layer's own file.
void InstallNet(const Net* part);
void InstallSettings(const Settings* part);
void InstallServicePages(const ServicePages* part);

}  // namespace WindowParts
