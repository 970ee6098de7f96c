// The library's camera: identity, capture start and stop, and the settings it keeps in
// parameter records and writes to the sensor's registers.
#include "device/HdCamera.h"

#include "bridge/BridgeAccess.h"
#include "device/CaptureLink.h"
#include "image/LookupTables.h"

#include "driver/platform/LockClock.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace ostrelin {

namespace {

// Builds a parameter record field by field from the five given bytes, in the order value, minimum,
// maximum, step, available; fields not named here keep their default values.
ByteParamRecord MakeRecord(std::uint8_t value, std::uint8_t minimum, std::uint8_t maximum,
    std::uint8_t step, std::uint8_t available)
{
    ByteParamRecord record;
    record.value = value;
    record.minimum = minimum;
    record.maximum = maximum;
    record.step = step;
    record.available = available;
    return record;
}

// Lets every getter take null for any output it is not asked for, so a host can request only the
// values it needs.
void Fill(int* out, int value)
{
    if (out)
        *out = value;
}

} // namespace

// A stretch between equal ends would map the whole picture to black and white; a
// uniform or black frame keeps its values instead.
void MakeLevelsTable(int low, int high, std::span<std::uint8_t> table)
{
    // For example, low 40 and high 40, or low 200 and high 100, both build the 0 to 255 table.
    if (low >= high)
        MakeStretchLut(0, 255, table);
    else
        MakeStretchLut(low, high, table);
}

// A worked case: frame 1280 x 720 and request {1300, 10, 100, 7}. Height rises to 8, x falls to
// 1272, and the width shrinks to 1280 - 1272 = 8. Rounding keeps x 1272, width 8, y 10 and height
// 8.
Region ClampRegion(Region r, int width, int height)
{
    r.x = std::max(r.x, 0);
    r.y = std::max(r.y, 0);
    r.width = std::max(std::min(r.width, width), 8);
    r.height = std::max(std::min(r.height, height), 8);
    // A left or top edge beyond the frame would leave no width or height at all.
    r.x = std::min(r.x, std::max(width - 8, 0));
    r.y = std::min(r.y, std::max(height - 8, 0));
    // Fitting the far edges comes after clamping x and y, so a region that starts inside the frame
    // is shortened rather than moved.
    if (r.x + r.width > width)
        r.width = width - r.x;
    if (r.y + r.height > height)
        r.height = height - r.y;
    // Rounding happens last and only lowers these values, so the region stays inside the frame.
    // For example, {5, 3, 30, 11} becomes {4, 2, 28, 10}.
    r.x &= ~3;
    r.width &= ~3;
    r.y &= ~1;
    r.height &= ~1;
    return r;
}

// gainB_ is fixed at 50, with step 0 and not available. aeTarget_ is also not available, so its
// range getter reports it as unsupported, although SetAETarget still writes to the register.
CHdCamera::CHdCamera(CaptureLink& capture)
    : capture_(capture)
    , contrast_(MakeRecord(8, 0, 15, 1, 1))
    , saturation_(MakeRecord(6, 0, 15, 1, 1))
    , gainA_(MakeRecord(50, 0, 99, 1, 1))
    , gainB_(MakeRecord(50, 50, 50, 0, 0))
    , gainC_(MakeRecord(50, 0, 99, 1, 1))
    , aeTarget_(MakeRecord(12, 0, 15, 1, 0))
{
    // Each stretch and gamma record fills both of its tables, so the same starting table is in use
    // whichever of the two is active.
    for (auto& record : stretch_) {
        record = MakeRecord(0, 0, 255, 1, 1);
        MakeStretchLut(0, 255, record.Active());
        MakeStretchLut(0, 255, record.Staging());
    }
    for (auto& record : gamma_) {
        record = MakeRecord(100, 20, 150, 1, 1);
        MakeGammaLut(100, record.Active());
        MakeGammaLut(100, record.Staging());
    }
}

// Capture is stopped only while the camera is running (state_ 1), so destroying a camera that
// never started issues no stop.
CHdCamera::~CHdCamera()
{
    if (state_ == 1)
        Stop();
}

// ---- identity and life cycle

int CHdCamera::Open(const std::string& devicePath)
{
    // The vendor, product and release come from the class constants and are not read from the
    // path; only the path is kept for matching in IsDevicePath.
    devicePath_ = devicePath;
    vendorId_ = kVendorId;
    productId_ = kProductId;
    release_ = kRelease;
    // A camera announced by the host may be the first the process sees, or one plugged
    // in again: its settings reach the sensor only over a bridge found afresh.
    BridgeOpen();
    return 0;
}

// The search for "VID_" is case-sensitive. For example, "...#VID_1234&PID_5678#INST01#{...}"
// yields "VID_1234&PID_5678#INST01".
std::string CHdCamera::DeviceInstanceKey(const std::string& path)
{
    const auto start = path.find("VID_");
    if (start == std::string::npos)
        return {};
    constexpr const char* kEnds = "#\\/{}";
    auto end = path.find_first_of(kEnds, start);
    // The instance segment follows the vendor-and-product segment behind one '#'.
    if (end != std::string::npos && path[end] == '#')
        end = path.find_first_of(kEnds, end + 1);
    return path.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

int CHdCamera::IsDevicePath(const std::string& path) const
{
    // Zero means the path belongs to this camera. An exact match is tried first; otherwise the
    // instance keys must match, and two empty keys never do.
    if (path == devicePath_ && !path.empty())
        return 0;
    const std::string key = DeviceInstanceKey(path);
    return !key.empty() && key == DeviceInstanceKey(devicePath_) ? 0 : HD_UNSUPPORTED;
}

// The waits let the sensor and the capture settle; the host's other calls on this camera
// need not wait with them.
int CHdCamera::Wait(int milliseconds)
{
    // The call lock is let go for the sleep, so when Wait returns, another call may have changed
    // any member.
    CallLock().ReleasedDuring([milliseconds] {
        platform::LockClock::Current().SleepFor(std::chrono::milliseconds(milliseconds));
    });
    return 0;
}

int CHdCamera::Start()
{
    capture_.StartCapture();
    // state_ is set before the settling wait, so GetState and the destructor already see a running
    // camera while it waits.
    state_ = 1;
    Wait(300);
    // Gain and resolution are applied after the wait, using whatever values they hold then.
    // Setting the resolution also turns the region off.
    SetAnaloggain(gain_.value);
    SetResolution(resolution_.value, 0);
    return 0;
}

int CHdCamera::Stop()
{
    capture_.StopCapture();
    state_ = 0;
    return 0;
}

int CHdCamera::SetDisplayHWND(HdWindowHandle owner)
{
    capture_.SetCaptureOwnerWindow(owner);
    return 0;
}

// ---- sensor access

bool CHdCamera::WriteSensor(std::uint8_t reg, int value)
{
    // Only the low byte is sent; callers split wider values into two registers themselves.
    return TryWriteSensorRegister(reg, static_cast<std::uint8_t>(value & 0xFF));
}

bool CHdCamera::ReadSensor(std::uint8_t reg, std::uint8_t& value) const
{
    return TryReadSensorRegister(reg, value);
}

bool CHdCamera::ReadSensorWord(std::uint8_t high, std::uint8_t low, std::uint16_t& value) const
{
    std::uint8_t highByte = 0;
    std::uint8_t lowByte = 0;
    if (!ReadSensor(high, highByte) || !ReadSensor(low, lowByte))
        return false;
    // For example, 0x01 and 0x2C give 300. If either read fails, the method returns before this
    // line, so `value` stays as it was.
    value = static_cast<std::uint16_t>(highByte * 256 + lowByte);
    return true;
}

// ---- resolution

int CHdCamera::SetResolution(int index, int)
{
    // The upper bound is the record's maximum minus one. With maximum 2, only indices 0 and 1 are
    // accepted, matching the two entries of kResolutions.
    if (index < resolution_.minimum || index > resolution_.maximum - 1)
        return HD_BAD_ARGUMENT;
    const ResolutionEntry& entry = kResolutions[static_cast<std::size_t>(index)];
    capture_.SetCaptureSize(entry.width, entry.height);
    resolution_.value = static_cast<std::uint16_t>(index);
    // The region is switched off because it was set for the old size. region_ itself is kept and
    // clamped again to the new size by CurrentRegion.
    regionOn_ = 0;
    return 0;
}

const char* CHdCamera::GetResItemName(int index) const
{
    if (index < resolution_.minimum || index > resolution_.maximum - 1)
        return nullptr;
    return kResolutions[static_cast<std::size_t>(index)].name;
}

int CHdCamera::GetResWidth(int index) const
{
    if (index < resolution_.minimum || index > resolution_.maximum - 1)
        return HD_BAD_ARGUMENT;
    return kResolutions[static_cast<std::size_t>(index)].width;
}

int CHdCamera::GetResHeight(int index) const
{
    if (index < resolution_.minimum || index > resolution_.maximum - 1)
        return HD_BAD_ARGUMENT;
    return kResolutions[static_cast<std::size_t>(index)].height;
}

int CHdCamera::GetRawSize(int* width, int* height) const
{
    Fill(width, CurrentEntry().width);
    Fill(height, CurrentEntry().height);
    return 0;
}

// ---- gain and exposure

int CHdCamera::SetAnaloggain(int gain)
{
    // No range check is made. For example, gain 300 stores 300 and writes 1 to the high register
    // and 44 to the low one.
    gain_.value = static_cast<std::uint16_t>(gain);
    bool answered = WriteSensor(kRegGainHigh, gain / 256);
    // The write comes before `&& answered`, so the low byte is still sent when the high byte
    // failed.
    answered = WriteSensor(kRegGainLow, gain % 256) && answered;
    Wait(20);
    return answered ? 0 : kSensorUnreachable;
}

int CHdCamera::GetAnaloggainRange(int* min, int* max, int* step) const
{
    Fill(min, gain_.minimum);
    Fill(max, gain_.maximum);
    Fill(step, gain_.step);
    return 0;
}

int CHdCamera::ReadExposureRange()
{
    ReadExposureRegisters();
    return exposure_.maximum;
}

// A register the sensor did not answer leaves the range and the value as they were.
bool CHdCamera::ReadExposureRegisters()
{
    std::uint8_t range = 0;
    const bool rangeRead = ReadSensor(kRegExposureRange, range);
    if (rangeRead) {
        exposure_.minimum = 0;
        // Only the maximum depends on the register: nonzero gives 332, zero gives 399. The step is
        // left unchanged.
        exposure_.maximum = range != 0 ? 332 : 399;
    }
    // The value is read even when the range read failed, and each read only changes what it
    // actually got.
    const bool valueRead = ReadSensorWord(kRegExposureHigh, kRegExposureLow, exposure_.value);
    return rangeRead && valueRead;
}

int CHdCamera::SetExposure(float exposure)
{
    // The product is formed in double: 0.7f x 10 lies just below 7 and gives 6 steps.
    const double tenths = static_cast<double>(exposure) * 10.0;
    // For example, with range 0 to 332, 12.5 gives 125 (high 0, low 125), 40.0 gives 332, and NaN
    // or a negative value gives 0. Values in between are truncated.
    int v;
    if (std::isnan(tenths) || tenths <= exposure_.minimum)
        v = exposure_.minimum;
    else if (tenths >= exposure_.maximum)
        v = exposure_.maximum;
    else
        v = std::max(static_cast<int>(tenths), int {exposure_.minimum});
    exposure_.value = static_cast<std::uint16_t>(v);
    bool answered = WriteSensor(kRegExposureHigh, v / 256);
    answered = WriteSensor(kRegExposureLow, v % 256) && answered;
    Wait(10);
    return answered ? 0 : kSensorUnreachable;
}

int CHdCamera::GetExposureRange(float* min, float* max, float* step) const
{
    if (min)
        *min = static_cast<float>(exposure_.minimum * 0.1);
    if (max)
        *max = static_cast<float>(exposure_.maximum * 0.1);
    if (step)
        *step = static_cast<float>(exposure_.step * 0.1);
    return 0;
}

float CHdCamera::GetExposure() const
{
    return static_cast<float>(exposure_.value * 0.1);
}

void CHdCamera::SetAutoExposure(bool on)
{
    autoExposure_ = on ? 1 : 0;
    WriteSensor(kRegAutoExposure, on ? 1 : 0);
    Wait(400);
    // Switching the automatic control on leaves the cached gain and exposure as they were.
    // Switching it off takes the sensor's current values, and each word stays unchanged where its
    // read fails.
    if (!on) {
        // Keep what the automatic control left, where the sensor tells it.
        ReadSensorWord(kRegGainHigh, kRegGainLow, gain_.value);
        ReadSensorWord(kRegExposureHigh, kRegExposureLow, exposure_.value);
    }
    // The active tables are rebuilt directly, without staging, from 0 to the last maximum; a last
    // maximum of 0 gives the identity table.
    for (auto& record : stretch_)
        MakeLevelsTable(0, lastMaximum_, record.Active());
}

int CHdCamera::GetAutoExposure(char* on) const
{
    if (on)
        *on = static_cast<char>(autoExposure_);
    return 0;
}

void CHdCamera::SetAETarget(int target)
{
    ApplyAETarget(target);
}

bool CHdCamera::ApplyAETarget(int target)
{
    // An out-of-range target changes nothing and sends nothing.
    if (!aeTarget_.InRange(target))
        return true;
    aeTarget_.value = static_cast<std::uint8_t>(target);
    return WriteSensor(kRegAeTarget, target);
}

int CHdCamera::GetAETargetRange(int* min, int* max, int* step) const
{
    if (!aeTarget_.available)
        return HD_UNSUPPORTED;
    Fill(min, aeTarget_.minimum);
    Fill(max, aeTarget_.maximum);
    Fill(step, aeTarget_.step);
    return 0;
}

// ---- region of interest

Region CHdCamera::CurrentRegion() const
{
    return ClampRegion(region_, CurrentEntry().width, CurrentEntry().height);
}

int CHdCamera::SetRoi(int x, int y, int width, int height)
{
    // The region is clamped to the resolution current at the time it is set; a later change of
    // resolution is handled by clamping again when it is read.
    region_ = ClampRegion({x, y, width, height}, CurrentEntry().width, CurrentEntry().height);
    regionOn_ = 1;
    return 0;
}

// The region in force: one set at another resolution is reported as the frames are cut.
int CHdCamera::GetRoi(int* x, int* y, int* width, int* height) const
{
    const Region region = CurrentRegion();
    Fill(x, region.x);
    Fill(y, region.y);
    Fill(width, region.width);
    Fill(height, region.height);
    return 0;
}

int CHdCamera::SetRoiState(bool on)
{
    regionOn_ = on ? 1 : 0;
    return 0;
}

int CHdCamera::GetRoiState(char* on) const
{
    if (on)
        *on = static_cast<char>(regionOn_);
    return 0;
}

// ---- sensor picture settings

// The sensor's defaults are read back into the records. A register the sensor does not
// answer keeps the device's value: a failed read's bytes are no setting, and a host could
// not tell them from one.
int CHdCamera::SetDefaultConfiguration()
{
    // Every read below comes before `&& answered`, so all of them run even after an earlier
    // failure, and the result is nonzero if any one failed.
    bool answered = WriteSensor(kRegReset, 0x55);
    Wait(400);
    answered = ReadSensor(kRegSaturation, saturation_.value) && answered;
    answered = ReadSensor(kRegContrast, contrast_.value) && answered;
    answered = ReadSensor(kRegChannelGainA, gainA_.value) && answered;
    answered = ReadSensor(kRegChannelGainC, gainC_.value) && answered;
    std::uint8_t mode = 0;
    if (ReadSensor(kRegGammaMode, mode))
        gammaMode_ = static_cast<std::int8_t>(mode);
    else
        answered = false;
    answered = ReadSensorWord(kRegGainHigh, kRegGainLow, gain_.value) && answered;
    answered = ReadExposureRegisters() && answered;
    return answered ? 0 : kSensorUnreachable;
}

void CHdCamera::SetGamma(int mode)
{
    ApplyGamma(mode);
}

bool CHdCamera::ApplyGamma(int mode)
{
    // Only modes 0 to 2 are accepted, the same range that GetGammaRange reports; any other value
    // changes nothing.
    if (mode < 0 || mode > 2)
        return true;
    gammaMode_ = static_cast<std::int8_t>(mode);
    return WriteSensor(kRegGammaMode, mode);
}

int CHdCamera::GetGammaRange(int* min, int* max, int* step) const
{
    Fill(min, 0);
    Fill(max, 2);
    Fill(step, 1);
    return 0;
}

void CHdCamera::SetContrast(int value)
{
    // An unchanged value skips the register write, so repeating a setting costs no transfer.
    if (!contrast_.InRange(value) || value == contrast_.value)
        return;
    contrast_.value = static_cast<std::uint8_t>(value);
    WriteSensor(kRegContrast, value);
}

int CHdCamera::GetContrastRange(int* min, int* max, int* step) const
{
    Fill(min, contrast_.minimum);
    Fill(max, contrast_.maximum);
    Fill(step, contrast_.step);
    return 0;
}

void CHdCamera::SetSaturation(int value)
{
    // A device without saturation ignores the call, while the getter returns HD_UNSUPPORTED in
    // place of a value.
    if (!saturation_.available || !saturation_.InRange(value) || value == saturation_.value)
        return;
    saturation_.value = static_cast<std::uint8_t>(value);
    WriteSensor(kRegSaturation, value);
}

int CHdCamera::GetSaturation() const
{
    return saturation_.available ? int {saturation_.value} : int {HD_UNSUPPORTED};
}

int CHdCamera::GetSaturationRange(int* min, int* max, int* step) const
{
    if (!saturation_.available)
        return HD_UNSUPPORTED;
    Fill(min, saturation_.minimum);
    Fill(max, saturation_.maximum);
    Fill(step, saturation_.step);
    return 0;
}

void CHdCamera::SetChannelGain(int a, int b, int c)
{
    ApplyChannelGain(a, b, c);
}

// The b value is ignored because gainB_ is fixed. Whether either gain is applied depends only on
// gainA_.available; c and a are each checked against their own range and written c first.
bool CHdCamera::ApplyChannelGain(int a, int, int c)
{
    if (!gainA_.available)
        return true;
    bool answered = true;
    if (gainC_.InRange(c)) {
        gainC_.value = static_cast<std::uint8_t>(c);
        answered = WriteSensor(kRegChannelGainC, c);
    }
    if (gainA_.InRange(a)) {
        gainA_.value = static_cast<std::uint8_t>(a);
        answered = WriteSensor(kRegChannelGainA, a) && answered;
    }
    return answered;
}

int CHdCamera::GetChannelGain(int* a, int* b, int* c) const
{
    if (!gainA_.available)
        return HD_UNSUPPORTED;
    Fill(a, gainA_.value);
    Fill(b, gainB_.value);
    Fill(c, gainC_.value);
    return 0;
}

int CHdCamera::GetChannelGainRange(int* min, int* max, int* step) const
{
    if (!gainA_.available)
        return HD_UNSUPPORTED;
    Fill(min, gainA_.minimum);
    Fill(max, gainA_.maximum);
    Fill(step, gainA_.step);
    return 0;
}

void CHdCamera::SetMonochrome(bool on)
{
    monochrome_ = on ? 1 : 0;
    WriteSensor(kRegMonochrome, on ? 1 : 0);
}

// The sensor's switch; a sensor that does not answer leaves the last value set.
int CHdCamera::GetMonochrome(char* on) const
{
    std::uint8_t value = 0;
    const bool answered = ReadSensor(kRegMonochrome, value);
    if (on)
        *on = static_cast<char>(answered ? value == 1 : monochrome_ != 0);
    return answered ? 0 : kSensorUnreachable;
}

int CHdCamera::CalcWhiteBalance(int, int)
{
    // Starting the balance is followed by a 200 ms wait, then the channel gains it produced are
    // read back into the records; a failed read keeps the old gain.
    bool answered = WriteSensor(kRegWhiteBalance, 1);
    Wait(200);
    answered = ReadSensor(kRegChannelGainA, gainA_.value) && answered;
    answered = ReadSensor(kRegChannelGainC, gainC_.value) && answered;
    return answered ? 0 : kSensorUnreachable;
}

// A balance the sensor cannot be asked about is not known to run.
int CHdCamera::GetWhiteBalance(char* running) const
{
    std::uint8_t value = 0;
    const bool answered = ReadSensor(kRegWhiteBalance, value);
    if (running)
        *running = static_cast<char>(answered && value == 1);
    return answered ? 0 : kSensorUnreachable;
}

// ---- software pipeline settings

ByteParamRecord* CHdCamera::StretchRecord(int channel)
{
    // For a valid channel, returns the address of the record in stretch_.
    return channel >= 0 && channel < 3 ? &stretch_[static_cast<std::size_t>(channel)] : nullptr;
}

const ByteParamRecord* CHdCamera::StretchRecord(int channel) const
{
    return channel >= 0 && channel < 3 ? &stretch_[static_cast<std::size_t>(channel)] : nullptr;
}

ByteParamRecord* CHdCamera::GammaRecord(int channel)
{
    return channel >= 0 && channel < 3 ? &gamma_[static_cast<std::size_t>(channel)] : nullptr;
}

const ByteParamRecord* CHdCamera::GammaRecord(int channel) const
{
    return channel >= 0 && channel < 3 ? &gamma_[static_cast<std::size_t>(channel)] : nullptr;
}

void CHdCamera::SetGammaEx(int gamma, int channel)
{
    ByteParamRecord* record = GammaRecord(channel);
    if (!record || !record->InRange(gamma) || gamma == record->value)
        return;
    // The new table goes into the staging half only; the active table stays as it is, and pending
    // marks the staged one as waiting.
    MakeGammaLut(gamma, record->Staging());
    record->value = static_cast<std::uint8_t>(gamma);
    record->pending = 1;
}

int CHdCamera::GetGammaEx(int channel) const
{
    const ByteParamRecord* record = GammaRecord(channel);
    return record ? int {record->value} : int {HD_BAD_ARGUMENT};
}

int CHdCamera::GetGammaRangeEx(int* min, int* max, int* step, int channel) const
{
    const ByteParamRecord* record = GammaRecord(channel);
    if (!record)
        return HD_BAD_ARGUMENT;
    Fill(min, record->minimum);
    Fill(max, record->maximum);
    Fill(step, record->step);
    return 0;
}

// In these records, value is the automatic flag and minimum and maximum hold the manual ends.
int CHdCamera::SetStretchEx(int low, int high, bool automatic, int channel)
{
    ByteParamRecord* record = StretchRecord(channel);
    if (!record)
        return HD_BAD_ARGUMENT;
    if (automatic) {
        // Automatic mode keeps the stored ends and the staged table unchanged.
        record->value = 1;
        return 0;
    }
    record->value = 0;
    // For example, 20 and 200 are stored and staged, while 10 and 10 are rejected.
    if (low >= 0 && high < 256 && low < high) {
        MakeStretchLut(low, high, record->Staging());
        record->minimum = static_cast<std::uint8_t>(low);
        record->maximum = static_cast<std::uint8_t>(high);
        record->pending = 1;
        return 0;
    }
    // A rejected pair still leaves manual mode set and re-stages the table from the stored ends,
    // yet returns HD_BAD_ARGUMENT.
    MakeStretchLut(record->minimum, record->maximum, record->Staging());
    record->pending = 1;
    return HD_BAD_ARGUMENT;
}

int CHdCamera::GetStretchEx(int* low, int* high, char* automatic, int channel) const
{
    const ByteParamRecord* record = StretchRecord(channel);
    if (!record)
        return HD_BAD_ARGUMENT;
    Fill(low, record->minimum);
    Fill(high, record->maximum);
    if (automatic)
        *automatic = record->value != 0 ? 1 : 0;
    return 0;
}

int CHdCamera::GetStretchRangeEx(int* min, int* max, int* step, int channel) const
{
    if (!StretchRecord(channel))
        return HD_BAD_ARGUMENT;
    // The record's own minimum and maximum hold the chosen ends, so the allowed range is reported
    // as the fixed 0 to 255.
    Fill(min, 0);
    Fill(max, 255);
    Fill(step, 1);
    return 0;
}

int CHdCamera::GetHistogramState(char* on) const
{
    if (on)
        *on = static_cast<char>(histogramFlag_);
    return 0;
}

int CHdCamera::GetFlatfieldState(char* on) const
{
    if (on)
        *on = static_cast<char>(flatFieldOn_);
    return 0;
}

int CHdCamera::GetImageFormat(int* mask) const
{
    Fill(mask, formatMask_);
    return 0;
}

} // namespace ostrelin
