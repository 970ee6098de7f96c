// The camera manager's interface as the program calls it: plain functions over one
// CameraManager, callable only from the UI thread. The manager's own thread reaches the
// program only through posted messages (WM_CAMERA_FRAME, WM_FLUOGUIDE_DONE,
// WM_TEMPERATURE_CHANGED, WM_CAPTURE_SAVED, WM_CAPTURE_COUNT, WM_CAPTURE_FAILED).
//
// Results: 1 is success where the program tests it; VlxCameraUnInit returns 0 while a
// capture run or recording is still writing (it asks the run to end; call again later).
//
// Substitutions for things that have no equivalent here (names and argument order are
// otherwise kept):
// - window objects and native window handles given for drawing become a CameraFrameSink*
//   (VlxCameraInit, VlxCameraSetDrawHWnd, VlxCameraGetDrawHDC, VlxCameraSetDrawHDC); the
//   sink's paint handler calls VlxCameraDrawFrame, an addition.
// - window objects given for notices (CaptureConfig::notifyWnd, VlxCameraFluorescenceGuide)
//   become HWND.
// - combo boxes to be filled (VlxRegisterCamera, VlxCameraRegisterpixel) become a callback
//   that receives each entry in order; the caller empties its list first.
// - device contexts (VlxDrawHistogramData, VlxDrawHistogramFram, VlxCameraDrawTemperature)
//   become a QPainter*.
// - CString* becomes std::string*.
// - VlxCameraCropImage, VlxCameraSetAreaWBState and VlxCameraCalcAreaLevels take their
//   rectangle in the drawing child's client coordinates (the caller converts from the
//   screen), because the manager does not know where the child lies on the screen.
#pragma once

#include "platform/cameramgr/CameraMessages.h"
#include "platform/cameramgr/CameraRecords.h"

#include <QImage>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CameraFrameSink;
class QPainter;
class QRect;
struct GroupFileNotice;
struct RecordingRecoveryReport;

using VlxListFiller = std::function<void(const std::string& entry)>;

// ---- records ----
int VlxCameraGetMgrParameter(CameraMgrParameter* parameter);
int VlxCameraGetCurParameter(CameraCurParameter* parameter);
int VlxCameraGetParameterInfo(CameraParameterInfo* info, int which);

// ---- camera set and hot-plug ----
int VlxGetCameraCount(int* count);
int VlxRegisterCamera(const VlxListFiller& addEntry);
int VlxChoiceCamera(int index);
int VlxSetCamera(int index); // -1: none
int VlxRemoveCurrentCamera();
// arrived 1: a device arrived; 0: a device left. *index := the camera's list index.
int VlxChangeCamera(int* index, const char* devicePath, int arrived);
int VlxGetCameraGUID(GUID* guid);
int VlxReflashCamera();
void VlxCameraMgrUninitialize();

// ---- start and stop ----
// Starts the camera at a preview resolution: frames go to `drawTarget`, WM_CAMERA_FRAME
// notices to `notifyWnd` itself (the live window passes its own handle). `flag` is unused.
int VlxCameraInit(int previewResolution, CameraFrameSink* drawTarget, HWND notifyWnd, int flag);
int VlxCameraParameterInit();
int VlxCameraUnInit();

// ---- capture ----
int VlxCameraCapture(CaptureConfig* config);
int VlxCameraSetCameraCaptureConfig(CaptureConfig* config);
// 1 and the full path of saved file `index`; 0 and an empty name for an index never saved.
int VlxCameraGetSaveImageFileName(int index, std::string* name);
// Addition: 1 and what became of the run for the index of a WM_CAPTURE_FAILED notice; 0 and
// an empty record for an index never posted.
int VlxCameraGetCaptureFailure(int index, CaptureFailure* failure);
int VlxCameraStopRecording();
int VlxCameraReleaseCapture();
// An addition: finishes what a crash left of recordings in the capture folder and in every
// folder a recording was started in, and says what became of it. Once, at start, by the
// program's one running copy.
int VlxCameraRecoverRecordings(RecordingRecoveryReport* report);

// ---- live picture ----
int VlxCameraGetImageSize(int* width, int* height);
// The sensor region now shown, in pixels of the preview resolution.
int VlxCameraGetShowRect(RECT* rect);
// The destination of the live picture: the drawing child's client rectangle.
int VlxCameraSetShowRect(RECT* rect);
// Addition: the destination rectangle last given to VlxCameraSetShowRect, so a window that
// borrows the live picture can give it back.
int VlxCameraGetDrawRect(RECT* rect);
int VlxCameraCropImage(RECT* drawingRect);
int VlxCameraRestoreImage();
int VlxCameraGetDrawHDC(CameraFrameSink** target);
int VlxCameraSetDrawHDC(CameraFrameSink* target);
int VlxCameraSetDrawHWnd(CameraFrameSink* target);
// Addition: paints the newest frame for `target` (the sink's paint handler calls it).
int VlxCameraDrawFrame(CameraFrameSink* target, QPainter* painter, const QRect& exposed);
int VlxCameraSetHWndReceive(HWND window);

// ---- resolutions ----
// Fills the preview (preview 1) or capture (preview 0) resolution list, "W x H" entries.
int VlxCameraRegisterpixel(const VlxListFiller& addEntry, int preview);
int VlxCameraSetResPreview(int index);
int VlxCameraSetResCapture(int index);
int VlxCameraSetResLockState(int locked);
int VlxCameraFluoSpeedupRes(int restore); // 0: fast binned preview, 1: back to normal

// ---- exposure ----
int VlxCameraSetExposureTimeMS(unsigned int microseconds, int apply);
int VlxCameraSetAeState(int on);
int VlxCameraSetAELock(int locked);
int VlxCameraSetAeTarget(int target);
int VlxCameraSetLongExposureState(int on);
int VlxCameraSetExposureValue(int value);
int VlxCameraReStartLongExpTime();
int VlxCameraTimeToValue(int* value, int milliseconds);
int VlxCameraValueToTime(int* milliseconds, int value);
// The duration of one sensor row in microseconds (the record's rowTimeMs is the same in
// milliseconds): exposureMax rows x this x 0.001 = the longest exposure in milliseconds.
int VlxCameraGetRowTime(float* rowTimeUs);
int VlxCameraSetFrameSpeed(int speed); // 1 high, 2 normal
int VlxCameraSetDataWide(int wide);

// ---- gains and colour ----
int VlxCameraSetAnalogGain(int gain);
int VlxCameraSetGainValue(int value);
int VlxCameraSetGain(int red, int green, int blue);
int VlxCameraSetGammaValue(int gamma);
int VlxCameraSetContrastValue(int contrast);
int VlxCameraSetSaturationValue(int saturation);
int VlxCameraSetColorEnhancement(int on);
int VlxCameraSetMonochrome(int on);
int VlxCameraSetMirror(int axis, int on); // axis 0 horizontal, 1 vertical
int VlxCameraSetAWBState(int on); // one-shot grey-world white balance; 1 = done
int VlxCameraSetABBState(int on = 1);
int VlxCameraSetAreaWBState(RECT* drawingRect);
int VlxCameraCalcFlatFielding();
int VlxCameraSetFlatFieldingState(int on);

// ---- levels, histogram, black level ----
int VlxCameraSetGammaEx(int value); // mid value + 50
int VlxCameraSetLevelsValues(short low, short high);
int VlxCameraGetLevelsValues(int* low, int* high);
int VlxCameraSetAutoLevelsState(int on);
int VlxCameraLevelsDefault();
int VlxCameraCalcAreaLevels(RECT* drawingRect);
int VlxCameraSetShowChannel(int channel);
int VlxCameraSetBlackLevel(int level);
int VlxDrawHistogramData(QPainter* painter, RECT* rect);
int VlxDrawHistogramFram(QPainter* painter, RECT* rect);

// ---- fluorescence ----
int VlxCameraSetFluorescenceDye(FluoDyeSetting* setting);
// Runs guide step 1 (imaging) or 2 (optimise) over the next frames, then posts
// WM_FLUOGUIDE_DONE (wParam = step) to `window`.
int VlxCameraFluorescenceGuide(HWND window, int step);
int VlxCameraReadValue();
// Addition: drops a guide step still running, without its WM_FLUOGUIDE_DONE (for a wizard
// that closes mid-step). 0 when none was running.
int VlxCameraStopFluorescenceGuide();

// ---- cooling ----
int VlxCameraSetTemperature(float celsius);
int VlxCameraGetCurTemperature(float* celsius);
int VlxCameraDrawTemperature(QPainter* painter, RECT* rect);

// ---- parameter groups and defaults ----
// 0 when the name is empty or taken, or the camera holds its limit of groups already.
int VlxCameraAddParamterTeam(std::string* name);
int VlxCameraSetParamterTeamName(int index, std::string* name);
int VlxCameraSaveParamterTeam(int index);
int VlxCameraParameterApply();
int VlxCameraReadParamterTeam(int index);
int VlxCameraDelParamterTeam(int index);
int VlxCameraParameterDefault(int group); // 0 all, 1 exposure, 2 colour, 3 dye
// An addition: what went wrong with the file the groups are kept in since the last call
// (damaged or unreadable when read, a save that could not be written), for the program to
// tell the user; the manager shows nothing itself. Returns how many.
int VlxCameraTakeGroupFileNotices(std::vector<GroupFileNotice>* notices);

// ---- the program's measurement overlay for captures with combinedMeasure ----
using VlxMeasureOverlay = std::function<QImage(CVlMeasure* measure, int width, int height)>;
void VlxSetMeasureOverlay(VlxMeasureOverlay overlay);
