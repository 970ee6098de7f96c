// The Vlx functions: argument checks and unit conversions over the one CameraManager.
#include "platform/cameramgr/VlxCamera.h"

#include "platform/cameramgr/VlxManager.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// Every function below reaches the camera set only through this accessor; none of them keeps a
// manager or a camera of its own between calls.
CameraManager& Mgr()
{
    return VlxManager();
}

// Maps the manager's bool onto the 1-for-success, 0-for-failure convention that each Vlx function
// returns.
int Result(bool ok)
{
    return ok ? 1 : 0;
}

// Applies a change to the current camera; 0 without one.
int Change(const std::function<void(SimulatedCamera&)>& change)
{
    // Only Apply's verdict reaches the caller, because the change itself cannot report anything. A
    // setter that clamps or quietly ignores a value still returns 1 when there is a current
    // camera.
    return Result(Mgr().Apply(change));
}

} // namespace

// ---------------------------------------------------------------- records

int VlxCameraGetMgrParameter(CameraMgrParameter* parameter)
{
    // A null out-pointer returns 0 before the manager is touched; the record getters below follow
    // the same pattern.
    if (!parameter)
        return 0;
    Mgr().GetMgrParameter(*parameter);
    return 1;
}

int VlxCameraGetCurParameter(CameraCurParameter* parameter)
{
    if (!parameter)
        return 0;
    Mgr().GetCurParameter(*parameter);
    return 1;
}

// The second argument is ignored; the manager fills the one kind of info it has.
int VlxCameraGetParameterInfo(CameraParameterInfo* info, int /*which: always 1*/)
{
    if (!info)
        return 0;
    Mgr().GetParameterInfo(*info);
    return 1;
}

// ---------------------------------------------------------------- camera set

int VlxGetCameraCount(int* count)
{
    if (!count)
        return 0;
    *count = Mgr().CameraCount();
    return 1;
}

// An empty callback gives 0. Otherwise each name is handed to `addEntry` in the order CameraNames
// returns them, and the result is 1 even when there are no cameras.
int VlxRegisterCamera(const VlxListFiller& addEntry)
{
    if (!addEntry)
        return 0;
    for (const std::string& name : Mgr().CameraNames())
        addEntry(name);
    return 1;
}

int VlxChoiceCamera(int index)
{
    return Result(Mgr().ChoiceCamera(index));
}

int VlxSetCamera(int index)
{
    return Result(Mgr().SetCamera(index));
}

int VlxRemoveCurrentCamera()
{
    return Result(Mgr().RemoveCurrentCamera());
}

// Only `devicePath` is checked here. `index` is passed to the manager as given, and any nonzero
// `arrived` counts as an arrival.
int VlxChangeCamera(int* index, const char* devicePath, int arrived)
{
    if (!devicePath)
        return 0;
    return Result(Mgr().ChangeCamera(index, devicePath, arrived != 0));
}

int VlxGetCameraGUID(GUID* guid)
{
    if (!guid)
        return 0;
    // The device-interface class the simulated cameras announce themselves under.
    *guid = GUID {0x65E8773D, 0x8F56, 0x11D0, {0xA3, 0xB9, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96}};
    return 1;
}

int VlxReflashCamera()
{
    // The manager's int is passed through unchanged, not folded into 1 or 0 by Result.
    return Mgr().ReflashCamera();
}

void VlxCameraMgrUninitialize()
{
    Mgr().Shutdown();
}

// ---------------------------------------------------------------- start and stop

int VlxCameraInit(int previewResolution, CameraFrameSink* drawTarget, HWND notifyWnd, int)
{
    // The trailing int is accepted and ignored.
    return Result(Mgr().Init(previewResolution, drawTarget, notifyWnd));
}

// The empty reader does no work; the result is only whether the manager could run a reader at all.
int VlxCameraParameterInit()
{
    // Settings live in the manager and are in force from Init on.
    return Result(Mgr().Read([](const SimulatedCamera&) {}));
}

int VlxCameraUnInit()
{
    return Result(Mgr().UnInit());
}

// ---------------------------------------------------------------- capture

int VlxCameraCapture(CaptureConfig* config)
{
    return config ? Result(Mgr().Capture(*config)) : 0;
}

int VlxCameraSetCameraCaptureConfig(CaptureConfig* config)
{
    if (!config)
        return 0;
    Mgr().SetCaptureConfig(*config);
    return 1;
}

// The manager is asked even when `name` is null. In that case the answer is dropped and the call
// returns 0, so a found file name with a null `name` still reads as failure.
int VlxCameraGetSaveImageFileName(int index, std::string* name)
{
    std::string path;
    const bool ok = Mgr().SaveImageFileName(index, path);
    if (name)
        *name = path;
    // `*name` is written even when the lookup failed, so the caller always gets the path the
    // manager left, possibly empty.
    return Result(ok && name);
}

int VlxCameraGetCaptureFailure(int index, CaptureFailure* failure)
{
    // Same pattern as the file name. With a non-null `failure`, the record is always overwritten,
    // and the return is 1 only when the manager also found an entry at `index`.
    CaptureFailure found;
    const bool ok = Mgr().CaptureFailureAt(index, found);
    if (failure)
        *failure = std::move(found);
    return Result(ok && failure);
}

int VlxCameraStopRecording()
{
    return Result(Mgr().StopRecording());
}

int VlxCameraRecoverRecordings(RecordingRecoveryReport* report)
{
    if (!report)
        return 0;
    *report = Mgr().RecoverRecordings();
    return 1;
}

// Always 1, with no call into the manager.
int VlxCameraReleaseCapture()
{
    // A finished recording holds nothing open; the file was closed when it was saved.
    return 1;
}

// ---------------------------------------------------------------- live picture

int VlxCameraGetImageSize(int* width, int* height)
{
    int w = 0, h = 0;
    // Both pointers are checked before asking, and on any failure neither output is written.
    if (!width || !height || !Mgr().ImageSize(w, h))
        return 0;
    *width = w;
    *height = h;
    return 1;
}

int VlxCameraGetShowRect(RECT* rect)
{
    if (!rect)
        return 0;
    *rect = Mgr().ShowRect();
    return 1;
}

int VlxCameraSetShowRect(RECT* rect)
{
    if (!rect)
        return 0;
    // The rectangle is stored as the destination. VlxCameraGetDrawRect reads it back, while
    // VlxCameraGetShowRect reports the manager's ShowRect instead.
    Mgr().SetDestRect(*rect);
    return 1;
}

int VlxCameraGetDrawRect(RECT* rect)
{
    if (!rect)
        return 0;
    *rect = Mgr().DestRect();
    return 1;
}

int VlxCameraCropImage(RECT* drawingRect)
{
    return drawingRect ? Result(Mgr().Crop(*drawingRect)) : 0;
}

int VlxCameraRestoreImage()
{
    Mgr().RestoreCrop();
    return 1;
}

int VlxCameraGetDrawHDC(CameraFrameSink** target)
{
    if (!target)
        return 0;
    *target = Mgr().DrawTarget();
    return 1;
}

int VlxCameraSetDrawHDC(CameraFrameSink* target)
{
    Mgr().SetDrawTarget(target);
    return 1;
}

// This does the same as VlxCameraSetDrawHDC. A null target is passed on unchecked and the result
// is always 1.
int VlxCameraSetDrawHWnd(CameraFrameSink* target)
{
    Mgr().SetDrawTarget(target);
    return 1;
}

int VlxCameraDrawFrame(CameraFrameSink* target, QPainter* painter, const QRect& exposed)
{
    // Only the painter is checked; the target goes to the manager as given, null included.
    return painter ? Result(Mgr().DrawFrame(target, *painter, exposed)) : 0;
}

int VlxCameraSetHWndReceive(HWND window)
{
    Mgr().SetTemperatureReceiver(window);
    return 1;
}

// ---------------------------------------------------------------- resolutions

int VlxCameraRegisterpixel(const VlxListFiller& addEntry, int /*preview*/)
{
    if (!addEntry)
        return 0;
    // Entries are gathered inside Read and handed to `addEntry` only after Read returns, so the
    // callback never runs inside the manager's reader.
    std::vector<std::string> entries;
    const bool ok = Mgr().Read([&](const SimulatedCamera& cam) {
        for (int i = 0; i < cam.ResolutionCount(); ++i) {
            // Every mode is listed in both lists, so a list index is a resolution index; the
            // manager itself moves a preview it cannot show to one it can.
            const SensorSize size = cam.Resolution(i);
            // A 1920-wide, 1080-high mode becomes the entry "1920 x 1080".
            entries.push_back(std::to_string(size.width) + " x " + std::to_string(size.height));
        }
    });
    for (const std::string& entry : entries)
        addEntry(entry);
    // If Read fails, `entries` stays empty, nothing is added and the result is 0.
    return Result(ok);
}

int VlxCameraSetResPreview(int index)
{
    // Preview changes go through the manager, while the capture resolution below is set on the
    // camera directly.
    return Result(Mgr().SetResPreview(index));
}

int VlxCameraSetResCapture(int index)
{
    bool ok = false;
    // Apply's own result is ignored. `ok` stays false when the lambda does not run, and otherwise
    // it carries the camera's verdict on `index`.
    Mgr().Apply([&](SimulatedCamera& cam) { ok = cam.SetCaptureResolution(index); });
    return Result(ok);
}

int VlxCameraSetResLockState(int locked)
{
    return Change([&](SimulatedCamera& cam) { cam.SetResolutionLock(locked != 0); });
}

int VlxCameraFluoSpeedupRes(int restore)
{
    // The flag is inverted: 0 turns the speed-up resolution on, and any other value restores the
    // normal one.
    return Change([&](SimulatedCamera& cam) { cam.SetSpeedUp(restore == 0); });
}

// ---------------------------------------------------------------- exposure

int VlxCameraSetExposureTimeMS(unsigned int microseconds, int apply)
{
    // The value is in microseconds despite the name. Any nonzero `apply` asks the sensor to use it
    // now rather than only storing it.
    return Change([&](SimulatedCamera& cam) { cam.SetExposureUs(microseconds, apply != 0); });
}

int VlxCameraSetAeState(int on)
{
    return Change(
        [&](SimulatedCamera& cam) { cam.MutableSettings().cur.autoExposure = on ? 1 : 0; });
}

int VlxCameraSetAELock(int locked)
{
    return Change([&](SimulatedCamera& cam) { cam.MutableSettings().aeLock = locked ? 1 : 0; });
}

int VlxCameraSetAeTarget(int target)
{
    return Change([&](SimulatedCamera& cam) {
        const CameraParameterInfo& info = cam.Profile().info;
        // The target is clamped into the profile's range, so with a range of 20..200 a request of
        // 250 is stored as 200 and still returns 1.
        cam.MutableSettings().cur.aeTarget = std::clamp(target, info.aeTargetMin, info.aeTargetMax);
    });
}

int VlxCameraSetLongExposureState(int on)
{
    return Change([&](SimulatedCamera& cam) { cam.SetLongExposure(on != 0); });
}

int VlxCameraSetExposureValue(int value)
{
    // `value` is in long-exposure steps, kLongExposureStepMs each; the camera's own setter applies
    // its rules to it.
    return Change([&](SimulatedCamera& cam) { cam.SetLongExposureValue(value); });
}

int VlxCameraReStartLongExpTime()
{
    // Always 1, whatever the manager does with the restart.
    Mgr().RestartLongExposure();
    return 1;
}

int VlxCameraTimeToValue(int* value, int milliseconds)
{
    if (!value)
        return 0;
    // `*value` is written only if Read runs the reader; otherwise it keeps what the caller put
    // there and the call returns 0.
    return Result(
        Mgr().Read([&](const SimulatedCamera& cam) { *value = cam.TimeToValue(milliseconds); }));
}

int VlxCameraValueToTime(int* milliseconds, int value)
{
    if (!milliseconds)
        return 0;
    return Result(
        Mgr().Read([&](const SimulatedCamera& cam) { *milliseconds = cam.ValueToTime(value); }));
}

int VlxCameraGetRowTime(float* rowTimeUs)
{
    if (!rowTimeUs)
        return 0;
    // Microseconds: the panels turn the row count exposureMax into milliseconds as
    // rows x row time x 0.001.
    return Result(Mgr().Read(
        [&](const SimulatedCamera& cam) { *rowTimeUs = cam.Profile().info.rowTimeMs * 1000.0f; }));
}

int VlxCameraSetFrameSpeed(int speed)
{
    // Speeds other than 1 and 2 are refused with 0 before any camera is touched.
    if (speed != 1 && speed != 2)
        return 0;
    return Change([&](SimulatedCamera& cam) {
        // A camera without frame speed keeps its setting, and the call still returns 1.
        if (cam.Profile().info.hasFrameSpeed)
            cam.MutableSettings().cur.frameSpeed = std::uint8_t(speed);
    });
}

int VlxCameraSetDataWide(int wide)
{
    return Change([&](SimulatedCamera& cam) {
        // Wide data is stored as 1 only when it is asked for and the profile supports it;
        // otherwise it is forced to 0.
        cam.MutableSettings().cur.wideData = wide && cam.Profile().info.hasWideData ? 1 : 0;
    });
}

// ---------------------------------------------------------------- gains and colour

int VlxCameraSetAnalogGain(int gain)
{
    return Change([&](SimulatedCamera& cam) { cam.SetAnalogGain(gain); });
}

int VlxCameraSetGainValue(int value)
{
    return Change([&](SimulatedCamera& cam) { cam.SetGainValue(value); });
}

int VlxCameraSetGain(int red, int green, int blue)
{
    return Change([&](SimulatedCamera& cam) { cam.SetChannelGains(red, green, blue); });
}

int VlxCameraSetGammaValue(int gamma)
{
    return Change([&](SimulatedCamera& cam) { cam.SetGamma(gamma); });
}

int VlxCameraSetContrastValue(int contrast)
{
    return Change([&](SimulatedCamera& cam) { cam.SetContrast(contrast); });
}

int VlxCameraSetSaturationValue(int saturation)
{
    return Change([&](SimulatedCamera& cam) { cam.SetSaturation(saturation); });
}

int VlxCameraSetColorEnhancement(int on)
{
    return Change(
        [&](SimulatedCamera& cam) { cam.MutableSettings().cur.colorEnhance = on ? 1 : 0; });
}

int VlxCameraSetMonochrome(int on)
{
    return Change([&](SimulatedCamera& cam) { cam.MutableSettings().cur.monochrome = on ? 1 : 0; });
}

int VlxCameraSetMirror(int axis, int on)
{
    // Axis 0 is horizontal mirroring (flipH) and axis 1 is vertical (flipV); any other axis gives
    // 0.
    if (axis != 0 && axis != 1)
        return 0;
    return Change([&](SimulatedCamera& cam) {
        (axis == 0 ? cam.MutableSettings().cur.flipH : cam.MutableSettings().cur.flipV)
            = on ? 1 : 0;
    });
}

int VlxCameraSetAWBState(int on)
{
    // White balance is a one-shot action: switching it off does nothing and returns 1, while
    // switching it on runs the balance once.
    return on ? Result(Mgr().SetAwb()) : 1;
}

int VlxCameraSetABBState(int on)
{
    // Same as white balance: only a nonzero `on` runs black balance, and 0 returns 1 untouched.
    return on ? Result(Mgr().BlackBalance()) : 1;
}

int VlxCameraSetAreaWBState(RECT* drawingRect)
{
    return drawingRect ? Result(Mgr().SetAreaAwb(*drawingRect)) : 0;
}

int VlxCameraCalcFlatFielding()
{
    return Result(Mgr().CalcFlatField());
}

int VlxCameraSetFlatFieldingState(int on)
{
    bool ok = false;
    // Apply's own result is ignored, so without a current camera `ok` stays false and the call
    // returns 0.
    Mgr().Apply([&](SimulatedCamera& cam) {
        // Without a reference frame there is nothing to correct with.
        ok = !on || cam.FlatFieldCalibrated();
        // Switching off always succeeds. Switching on without a calibration returns 0 and leaves
        // flat field off, even if it was on.
        cam.MutableSettings().cur.flatField = on && ok ? 1 : 0;
    });
    return Result(ok);
}

// ---------------------------------------------------------------- levels

int VlxCameraSetGammaEx(int value)
{
    return Change([&](SimulatedCamera& cam) { cam.SetLevelsGamma(value); });
}

int VlxCameraSetLevelsValues(short low, short high)
{
    return Change([&](SimulatedCamera& cam) { cam.SetLevels(low, high); });
}

int VlxCameraGetLevelsValues(int* low, int* high)
{
    if (!low || !high)
        return 0;
    return Result(Mgr().Read([&](const SimulatedCamera& cam) {
        // Levels are read for the channel being shown, and index 3 is the entry used when all
        // channels are shown.
        const int c = cam.Settings().showChannel;
        *low = cam.Settings().levelsLow[c];
        *high = cam.Settings().levelsHigh[c];
    }));
}

int VlxCameraSetAutoLevelsState(int on)
{
    return Change([&](SimulatedCamera& cam) { cam.SetAutoLevels(on != 0); });
}

int VlxCameraLevelsDefault()
{
    return Change([](SimulatedCamera& cam) { cam.LevelsDefault(); });
}

int VlxCameraCalcAreaLevels(RECT* drawingRect)
{
    return drawingRect ? Result(Mgr().CalcAreaLevels(*drawingRect)) : 0;
}

int VlxCameraSetShowChannel(int channel)
{
    // Channels 0 to 2 are single channels and 3 is all of them; anything else is refused before
    // reaching the camera.
    if (channel < 0 || channel > 3)
        return 0;
    return Change([&](SimulatedCamera& cam) { cam.SetShowChannel(channel); });
}

int VlxCameraSetBlackLevel(int level)
{
    return Change([&](SimulatedCamera& cam) { cam.SetBlackLevel(level); });
}

int VlxDrawHistogramData(QPainter* painter, RECT* rect)
{
    if (!painter || !rect)
        return 0;
    Mgr().DrawHistogramData(*painter, *rect);
    return 1;
}

int VlxDrawHistogramFram(QPainter* painter, RECT* rect)
{
    if (!painter || !rect)
        return 0;
    Mgr().DrawHistogramFrame(*painter, *rect);
    return 1;
}

// ---------------------------------------------------------------- fluorescence

int VlxCameraSetFluorescenceDye(FluoDyeSetting* setting)
{
    if (!setting)
        return 0;
    // The dye goes through the manager rather than Change, and the result is 1 whatever the
    // manager does with it.
    Mgr().SetFluorescenceDye(*setting);
    return 1;
}

int VlxCameraStopFluorescenceGuide()
{
    return Result(Mgr().StopFluorescenceGuide());
}

int VlxCameraFluorescenceGuide(HWND window, int step)
{
    // `step` is passed through unchecked; only the manager decides whether it is valid.
    return Result(Mgr().FluorescenceGuide(window, step));
}

int VlxCameraReadValue()
{
    // The current values are always read back from the simulated sensor.
    return Result(Mgr().Read([](const SimulatedCamera&) {}));
}

// ---------------------------------------------------------------- cooling

int VlxCameraSetTemperature(float celsius)
{
    // The time is read before Apply, and the camera receives it as an argument for the start of
    // its cooling curve.
    const std::uint64_t now = Mgr().NowMs();
    bool ok = false;
    Mgr().Apply([&](SimulatedCamera& cam) {
        // This gives 0 without a current camera, for a profile without cooling, or when
        // SetCoolingTarget refuses a NaN or infinite target.
        ok = cam.Profile().info.hasCooling != 0 && cam.SetCoolingTarget(celsius, now);
    });
    return Result(ok);
}

int VlxCameraGetCurTemperature(float* celsius)
{
    float value = 0;
    // A null pointer or a failed reading gives 0 and leaves `*celsius` untouched.
    if (!celsius || !Mgr().CurrentTemperature(value))
        return 0;
    *celsius = value;
    return 1;
}

int VlxCameraDrawTemperature(QPainter* painter, RECT* rect)
{
    if (!painter || !rect)
        return 0;
    Mgr().DrawTemperature(*painter, *rect);
    return 1;
}

// ---------------------------------------------------------------- groups and defaults

int VlxCameraAddParamterTeam(std::string* name)
{
    if (!name)
        return 0;
    // The camera's AddGroup verdict is what ChangeGroups receives from the lambda, so a refused
    // name gives 0.
    return Result(Mgr().ChangeGroups([&](SimulatedCamera& cam) { return cam.AddGroup(*name); }));
}

int VlxCameraSetParamterTeamName(int index, std::string* name)
{
    if (!name)
        return 0;
    return Result(
        Mgr().ChangeGroups([&](SimulatedCamera& cam) { return cam.RenameGroup(index, *name); }));
}

int VlxCameraSaveParamterTeam(int index)
{
    return Result(Mgr().ChangeGroups([&](SimulatedCamera& cam) { return cam.SaveGroup(index); }));
}

int VlxCameraParameterApply()
{
    // Settings take effect as they are set; nothing waits to be applied.
    return Result(Mgr().Read([](const SimulatedCamera&) {}));
}

int VlxCameraReadParamterTeam(int index)
{
    bool ok = false;
    // Reading a group changes the camera's settings rather than the group list, so it goes through
    // Apply. Its verdict is carried out in `ok`, which stays false without a camera.
    Mgr().Apply([&](SimulatedCamera& cam) { ok = cam.ReadGroup(index); });
    return Result(ok);
}

int VlxCameraDelParamterTeam(int index)
{
    return Result(Mgr().ChangeGroups([&](SimulatedCamera& cam) { return cam.DeleteGroup(index); }));
}

int VlxCameraTakeGroupFileNotices(std::vector<GroupFileNotice>* notices)
{
    if (!notices)
        return 0;
    *notices = Mgr().TakeGroupFileNotices();
    // The result is the number of notices rather than 1, so an empty list returns 0, just as a
    // null pointer does.
    return int(notices->size());
}

int VlxCameraParameterDefault(int group)
{
    // Only groups 0 to 3 exist, so other values return 0 before the camera is touched.
    if (group < 0 || group > 3)
        return 0;
    return Change([&](SimulatedCamera& cam) { cam.ParameterDefault(group); });
}

void VlxSetMeasureOverlay(VlxMeasureOverlay overlay)
{
    // The overlay is moved into the manager, and this call's copy is left moved-from.
    Mgr().SetMeasureOverlayHook(std::move(overlay));
}
