// The simulated camera models and the setting that chooses them.
#include "platform/cameramgr/CameraProfile.h"

#include <QSettings>
#include <QString>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

// Builds the capability record every model starts from: gain and resolution lock on, plus the
// ranges shared by the settings controls. Each profile then switches on its own flags and
// overrides limits. exposureMax 2000 ms and exposureMaxUs 2000000 state the same two-second limit
// in two units.
CameraParameterInfo CommonInfo(const char* name, int sensorCode)
{
    CameraParameterInfo info;
    info.sensorCode = sensorCode;
    info.cameraName = name;
    info.hasGain = 1;
    info.hasResolutionLock = 1;
    info.aeTargetMin = 20;
    info.aeTargetMax = 235;
    info.analogGainMin = 1;
    info.analogGainMax = 16;
    info.redGainMin = info.greenGainMin = info.blueGainMin = 16;
    info.redGainMax = info.greenGainMax = info.blueGainMax = 255;
    info.gammaMin = 1;
    info.gammaMax = 20;
    info.contrastMin = -50;
    info.contrastMax = 50;
    info.saturationMin = 0;
    info.saturationMax = 128;
    info.gainMin = 0;
    info.gainMax = 100;
    info.enhanceMin = 0;
    info.enhanceMax = 100;
    info.coolingMin = -30;
    info.coolingMax = 30;
    info.longExpMin = 1;
    info.longExpMax = 36000; // 0.1 s steps: up to one hour
    info.rowTimeMs = 1.0f;
    info.exposureMax = 2000; // ms
    info.exposureMaxUs = 2000000;
    return info;
}

// Gives the starting settings shared by all models. Each value sits inside the CommonInfo ranges,
// for example aeTarget 120 within 20..235 and saturation 64 within 0..128.
CameraCurParameter CommonDefaults()
{
    CameraCurParameter cur;
    cur.autoExposure = 0;
    cur.exposureUs = 20000;
    cur.aeTarget = 120;
    cur.analogGain = 1;
    cur.gamma = 10; // 1.0
    cur.contrast = 0;
    cur.saturation = 64; // neutral
    cur.colorEnhance = 1;
    cur.frameSpeed = 2;
    cur.coolingValue = 0;
    return cur;
}

// Builds the colour model that the other colour profiles copy. Only blue and red illuminant
// factors change here, so green stays at 1.0 as the reference channel.
CameraProfile ColourProfile()
{
    CameraProfile p;
    p.key = "colour";
    p.modelCode = 1;
    p.gainFamily = 3;
    p.resolutions = {{2048, 1536}, {1024, 768}, {680, 510}};
    p.info = CommonInfo("SIM Colour 3.1MP", 5);
    p.info.hasSaturation = p.info.hasColorMode = p.info.hasMonochrome = 1;
    p.info.hasWhiteBalance = p.info.hasFrameSpeed = p.info.hasBayerMode = 1;
    p.info.hasFlatField = p.info.hasWideData = 1;
    p.defaults = CommonDefaults();
    p.defaults.autoExposure = 1;
    p.illuminant[0] = 0.78; // warm halogen light: weak blue, strong red
    p.illuminant[2] = 1.18;
    p.darkOffset[0] = 6;
    p.darkOffset[1] = 3;
    p.darkOffset[2] = 5;
    return p;
}

CameraProfile MonoFluorescenceProfile()
{
    CameraProfile p;
    p.key = "mono";
    p.modelCode = 2;
    p.gainFamily = 2;
    // This model counts exposure in sensor rows; the length of one row comes from info.rowTimeMs
    // below.
    p.exposureInRows = 1;
    p.colourSensor = false;
    p.resolutions = {{1392, 1040}, {696, 520}};
    p.fullFrameFps = 15.0;
    p.info = CommonInfo("SIM Mono Fluorescence 1.4MP", 22);
    p.info.hasFluoTools = p.info.hasLongExposure = p.info.hasCooling = 1;
    p.info.hasBlackLevel = p.info.hasWideData = p.info.hasFrameSpeed = 1;
    p.info.rowTimeMs = 0.05f;
    p.info.exposureMaxUs = 10000000; // 10 s in rows
    p.info.exposureMax = 10000;
    p.info.gainMin = 0;
    p.info.gainMax = 683; // 6 .. 30 dB at 0.0351 dB per step
    p.defaults = CommonDefaults();
    p.defaults.analogGain = 0;
    p.defaults.exposureUs = 50000;
    p.defaults.colorEnhance = 0;
    p.defaults.monochrome = 1;
    p.defaults.coolingValue = 0;
    p.darkOffset[0] = p.darkOffset[1] = p.darkOffset[2] = 4;
    return p;
}

// Copies ColourProfile but then replaces info and defaults entirely. It therefore keeps the colour
// illuminant and dark offsets but none of the colour flags except the three set again below. The
// default gain of 8 is the bottom of 8..64 in eighths, that is 1x.
CameraProfile Model4Profile()
{
    CameraProfile p = ColourProfile();
    p.key = "model4";
    p.modelCode = 4;
    p.gainFamily = 1;
    p.resolutions = {{1600, 1200}, {800, 600}};
    p.info = CommonInfo("SIM Model 4", 8);
    p.info.hasWhiteBalance = p.info.hasSaturation = p.info.hasColorMode = 1;
    p.info.gainMin = 8;
    p.info.gainMax = 64; // gain value in eighths
    p.defaults = CommonDefaults();
    p.defaults.gainValue = 8;
    return p;
}

CameraProfile Model7Profile()
{
    CameraProfile p = ColourProfile();
    p.key = "model7";
    p.modelCode = 7;
    p.gainFamily = 1;
    p.resolutions = {{2592, 1944}, {1296, 972}, {648, 486}};
    p.fullFrameFps = 8.0;
    p.info = CommonInfo("SIM Model 7", 7);
    p.info.hasWhiteBalance = p.info.hasSaturation = p.info.hasColorMode = 1;
    p.info.hasLongExposure = p.info.hasFlatField = 1;
    p.info.rowTimeMs = 0.0402f;
    // 49750 rows × 0.0402 ms per row = 1999.95 ms.
    p.info.exposureMax = 49750; // rows: about 2 s
    p.defaults = CommonDefaults();
    return p;
}

// Serves codes 9, 10 and 11: the key becomes "model9" and so on, and the sensor code is 9 + code,
// giving 18, 19 or 20. The name's temporary string lives until CommonInfo has copied it into
// cameraName.
CameraProfile Model9To11Profile(int code)
{
    CameraProfile p = ColourProfile();
    p.key = "model" + std::to_string(code);
    p.modelCode = code;
    p.gainFamily = 1;
    p.resolutions = {{1920, 1080}, {1280, 720}};
    p.info = CommonInfo(("SIM Model " + std::to_string(code)).c_str(), 9 + code);
    p.info.hasWhiteBalance = p.info.hasSaturation = p.info.hasColorMode = 1;
    p.info.analogGainMin = 0;
    p.info.analogGainMax = 80; // 0.3 dB steps: 0 .. 24 dB
    p.info.rowTimeMs = 0.0296f;
    // 67567 rows × 0.0296 ms per row = 1999.98 ms.
    p.info.exposureMax = 67567; // rows: about 2 s
    p.defaults = CommonDefaults();
    p.defaults.analogGain = 0;
    return p;
}

// An older colour model whose camera memory holds only two parameter groups, fewer than
// the program assumes for any model but 16. It has no cooler, yet reports a cooling
// range of its own.
CameraProfile Model3Profile()
{
    CameraProfile p = ColourProfile();
    p.key = "model3";
    p.modelCode = 3;
    p.info.cameraName = "SIM Model 3";
    p.info.coolingMin = -15;
    p.info.coolingMax = 15;
    // Two groups instead of the default four.
    p.groupLimit = 2;
    return p;
}

// Identical to the colour model except for key, code, name and the largest group limit of any
// profile, 20.
CameraProfile Model16Profile()
{
    CameraProfile p = ColourProfile();
    p.key = "model16";
    p.modelCode = 16;
    p.info.cameraName = "SIM Model 16";
    p.groupLimit = 20;
    return p;
}

std::string Lower(std::string_view text)
{
    std::string out(text);
    // Each byte passes through unsigned char because std::tolower accepts only values
    // representable as unsigned char, or EOF.
    std::transform(
        out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

} // namespace

const std::vector<CameraProfile>& CameraProfiles()
{
    // The list is built once, on the first call. FindCameraProfile and the selection return
    // pointers into it, which stay valid because the vector is never changed afterwards.
    static const std::vector<CameraProfile> profiles = {ColourProfile(), MonoFluorescenceProfile(),
        Model4Profile(), Model7Profile(), Model9To11Profile(9), Model9To11Profile(10),
        Model9To11Profile(11), Model16Profile(), Model3Profile()};
    return profiles;
}

const CameraProfile* FindCameraProfile(std::string_view key)
{
    std::string wanted = Lower(key);
    // Both spellings are accepted after lowercasing, so "Color" and "COLOUR" find the same model.
    if (wanted == "color")
        wanted = "colour";
    for (const CameraProfile& profile : CameraProfiles())
        if (profile.key == wanted)
            return &profile;
    return nullptr;
}

std::vector<const CameraProfile*> ParseCameraSelection(std::string_view text)
{
    std::vector<const CameraProfile*> out;
    std::size_t start = 0;
    // Using <= lets the last item, after the final comma, be read, and it makes empty text yield
    // one empty item. Example: " Mono , model7,," gives mono and model7, and the two empty items
    // find nothing. Repeated keys are kept, so "colour,colour" returns the same profile twice.
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view item = text.substr(start, end - start);
        while (!item.empty() && std::isspace(static_cast<unsigned char>(item.front())))
            item.remove_prefix(1);
        while (!item.empty() && std::isspace(static_cast<unsigned char>(item.back())))
            item.remove_suffix(1);
        if (const CameraProfile* profile = FindCameraProfile(item))
            out.push_back(profile);
        // On the last item end equals text.size(), so start passes the size and the loop stops.
        start = end + 1;
    }
    return out;
}

std::vector<const CameraProfile*> SelectedCameraProfiles()
{
    // The environment variable wins even when it is set but empty; that case parses to no camera.
    if (const char* value = std::getenv(kCameraSelectionVariable))
        return ParseCameraSelection(value);
    QSettings settings;
    const QVariant stored = settings.value(QStringLiteral("CameraSimulation/Cameras"));
    // Only an absent key falls back to one colour camera. A stored value such as "none" gives an
    // empty list.
    if (stored.isValid())
        return ParseCameraSelection(stored.toString().toStdString());
    return {FindCameraProfile("colour")};
}
