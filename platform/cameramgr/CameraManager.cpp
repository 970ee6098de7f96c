// The simulated camera manager: camera list, frame thread, capture runs, notices.
#include "platform/cameramgr/CameraManager.h"

#include "platform/cameramgr/CameraFrameSink.h"
#include "platform/cameramgr/CameraMessages.h"
#include "platform/ui/MessageWindow.h"

#include <QDateTime>
#include <QPainter>
#include <QPainterPath>
#include <QRect>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();
// An intermediate file of a run: any value but 1 (recording saved), 0 (last) and -1 (none).
constexpr LPARAM kMoreFilesFollow = 2;
constexpr LPARAM kRecordingSaved = 1;
constexpr LPARAM kLastFile = 0;
constexpr LPARAM kNoFile = -1;
constexpr std::size_t kTemperatureHistory = 600;

std::uint64_t SteadyMs()
{
    return std::uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
                             .count());
}

bool SameDevice(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x))
            == std::toupper(static_cast<unsigned char>(y));
    });
}

const char* Extension(std::uint8_t format)
{
    switch (format) {
    case CAPTURE_FORMAT_JPG:
        return ".jpg";
    case CAPTURE_FORMAT_BMP:
        return ".bmp";
    case CAPTURE_FORMAT_RAW:
        return ".raw";
    case CAPTURE_FORMAT_TIF:
        return ".tif";
    case CAPTURE_FORMAT_VIDEO:
        return ".avi";
    default:
        return nullptr;
    }
}

// The folder as typed; a trailing backslash left by a folder chooser is not part of it.
std::filesystem::path FolderOf(const std::string& folder)
{
    std::string f = folder;
    while (f.size() > 1 && (f.back() == '\\' || f.back() == '/'))
        f.pop_back();
    return std::filesystem::path(f);
}

RECT ScaleRect(const RECT& r, SensorSize from, SensorSize to)
{
    auto sx = [&](int v) { return int(std::int64_t(v) * to.width / std::max(1, from.width)); };
    auto sy = [&](int v) { return int(std::int64_t(v) * to.height / std::max(1, from.height)); };
    return {sx(r.left), sy(r.top), sx(r.right), sy(r.bottom)};
}

bool IsEmpty(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

// Copies `region` (clipped) of a 24-bit picture into `out`.
void CopyRegion(const CxImage& src, const RECT& region, CxImage& out)
{
    const int left = std::clamp(region.left, 0, src.GetWidth());
    const int top = std::clamp(region.top, 0, src.GetHeight());
    const int right = std::clamp(region.right, left, src.GetWidth());
    const int bottom = std::clamp(region.bottom, top, src.GetHeight());
    out.Create(std::max(1, right - left), std::max(1, bottom - top), 24);
    cv::Mat dst = out.GetMatView();
    const cv::Mat whole(src.GetHeight(), src.GetWidth(), CV_8UC3,
        const_cast<std::uint8_t*>(src.GetBits()), src.GetEffWidth());
    if (right > left && bottom > top)
        whole(cv::Rect(left, top, right - left, bottom - top)).copyTo(dst);
}

// Draws a transparent overlay (ARGB32) over a 24-bit picture of the same size.
void Composite(CxImage& image, const QImage& overlay)
{
    if (overlay.isNull() || overlay.width() != image.GetWidth()
        || overlay.height() != image.GetHeight())
        return;
    const QImage argb = overlay.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.GetHeight(); ++y) {
        const QRgb* o = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        std::uint8_t* p = image.GetBits() + std::size_t(y) * image.GetEffWidth();
        for (int x = 0; x < image.GetWidth(); ++x, p += 3) {
            const int a = qAlpha(o[x]);
            if (a == 0)
                continue;
            p[0] = std::uint8_t((qBlue(o[x]) * a + p[0] * (255 - a)) / 255);
            p[1] = std::uint8_t((qGreen(o[x]) * a + p[1] * (255 - a)) / 255);
            p[2] = std::uint8_t((qRed(o[x]) * a + p[2] * (255 - a)) / 255);
        }
    }
}

} // namespace

struct CameraManager::CaptureRun
{
    CaptureConfig config;
    std::filesystem::path folder;
    std::string stem;
    bool video = false;
    int total = 1; // files of a still run
    int filesDone = 0;
    std::uint64_t startMs = 0;
    std::uint64_t nextShotMs = 0;
    std::uint32_t intervalMs = 1000;
    bool abort = false; // under the lock
    bool stop = false; // under the lock
    int lastSecond = -1;
    bool aviOpen = false;
    AviWriter avi; // frame thread only
    int nextNumber = 1; // frame thread only
    QImage overlay;

    // The name tried at attempt i: numbered or time-stamped, or the exact typed name.
    std::filesystem::path Candidate(int i, const char* extension)
    {
        if (i > 1000000)
            return {};
        std::string name;
        if (config.useSaveDialog && !video) {
            name = i == 0 ? stem : stem + "_" + std::to_string(i);
        } else if (config.timeStampNames) {
            name = stem + "_"
                + QDateTime::currentDateTime()
                      .toString(QStringLiteral("yyyyMMdd_HHmmss_zzz"))
                      .toStdString();
            if (i > 0)
                name += "_" + std::to_string(i);
        } else {
            char number[16];
            std::snprintf(number, sizeof number, "_%04d", nextNumber + i);
            name = stem + number;
        }
        return folder / (name + extension);
    }
};

CameraManager::CameraManager(Options options)
    : deterministic_(options.deterministic)
    , seed_(options.seed)
    , startMs_(SteadyMs())
    , groupStore_(options.groupsFile)
    , previewRenderer_(options.seed)
    , captureRenderer_(options.seed)
{
    for (const CameraProfile* profile : options.cameras)
        if (profile)
            PlugCamera(*profile);
    ReflashCamera();
    if (!cameras_.empty())
        current_ = 0;
}

CameraManager::~CameraManager()
{
    StopEngine();
}

// ---------------------------------------------------------------- time and engine

std::uint64_t CameraManager::NowLocked() const
{
    return deterministic_ ? virtualNow_ : SteadyMs() - startMs_;
}

std::uint64_t CameraManager::NowMs()
{
    std::lock_guard lock(mutex_);
    return NowLocked();
}

SimulatedCamera* CameraManager::Current()
{
    if (current_ < 0 || current_ >= int(cameras_.size()))
        return nullptr;
    return cameras_[std::size_t(current_)].get();
}

bool CameraManager::PresentLocked(const SimulatedCamera& camera) const
{
    return std::any_of(devices_.begin(), devices_.end(),
        [&](const Device& d) { return SameDevice(d.path, camera.DevicePath()); });
}

void CameraManager::StartEngineLocked()
{
    if (deterministic_ || engine_.joinable())
        return;
    quit_ = false;
    engine_ = std::thread([this] { EngineLoop(); });
}

void CameraManager::StopEngine()
{
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    if (engine_.joinable())
        engine_.join();
}

std::uint64_t CameraManager::NextEventLocked() const
{
    std::uint64_t next = kNever;
    const SimulatedCamera* cam = current_ >= 0 && current_ < int(cameras_.size())
        ? cameras_[std::size_t(current_)].get()
        : nullptr;
    const bool present = cam && PresentLocked(*cam);
    const std::uint64_t now = NowLocked();
    if (running_ && present)
        next = std::min(next, nextFrameMs_);
    if (cam && cam->Profile().info.hasCooling)
        next = std::min(next, nextTemperatureMs_);
    if (run_ && (run_->abort || !running_ || !present))
        next = std::min(next, now);
    if (captureRequest_)
        next = std::min(next, now);
    return next;
}

void CameraManager::EngineLoop()
{
    std::unique_lock lock(mutex_);
    while (!quit_) {
        const std::uint64_t next = NextEventLocked();
        const std::uint64_t now = NowLocked();
        if (next > now) {
            if (next == kNever)
                wake_.wait(lock);
            else
                wake_.wait_for(lock, std::chrono::milliseconds(next - now));
            continue;
        }
        lock.unlock();
        Step();
        lock.lock();
    }
}

void CameraManager::Pump(std::uint32_t milliseconds)
{
    // With a frame thread running, a second stepper would race it.
    if (!deterministic_)
        return;
    std::unique_lock lock(mutex_);
    const std::uint64_t target = virtualNow_ + milliseconds;
    while (true) {
        const std::uint64_t next = NextEventLocked();
        if (next > target)
            break;
        virtualNow_ = std::max(virtualNow_, next);
        lock.unlock();
        Step();
        lock.lock();
    }
    virtualNow_ = target;
}

int CameraManager::PumpFrames(int frames, std::uint32_t limitMs)
{
    if (!deterministic_)
        return 0;
    std::unique_lock lock(mutex_);
    const std::uint64_t first = framesProduced_;
    const std::uint64_t limit = virtualNow_ + limitMs;
    while (framesProduced_ - first < std::uint64_t(std::max(frames, 0))) {
        const std::uint64_t next = NextEventLocked();
        if (next > limit)
            break;
        virtualNow_ = std::max(virtualNow_, next);
        lock.unlock();
        Step();
        lock.lock();
    }
    return int(framesProduced_ - first);
}

std::uint64_t CameraManager::FramesProduced()
{
    std::lock_guard lock(mutex_);
    return framesProduced_;
}

// ---------------------------------------------------------------- one step of the engine

void CameraManager::EndRunLocked(std::optional<int> savedIndex, LPARAM state)
{
    const HWND notify = run_->config.notifyWnd;
    run_.reset(); // `recording` is clear before the last notice is read
    PostMessage(notify, WM_CAPTURE_SAVED, savedIndex ? WPARAM(*savedIndex) : WPARAM(-1), state);
}

std::optional<std::filesystem::path> CameraManager::FinishVideo(CaptureRun& run)
{
    if (!run.aviOpen || run.avi.FrameCount() == 0) {
        run.avi.Abandon();
        return std::nullopt;
    }
    return run.avi.Finish([&](int i) { return run.Candidate(i, ".avi"); });
}

bool CameraManager::WriteStill(CaptureRun& run, const CxImage& image)
{
    std::vector<std::uint8_t> bytes;
    switch (run.config.format) {
    case CAPTURE_FORMAT_JPG:
        if (!const_cast<CxImage&>(image).Encode(bytes, ImageFormat::Jpeg))
            return false;
        break;
    case CAPTURE_FORMAT_BMP:
        if (!const_cast<CxImage&>(image).Encode(bytes, ImageFormat::Bmp))
            return false;
        break;
    case CAPTURE_FORMAT_TIF:
        if (!const_cast<CxImage&>(image).Encode(bytes, ImageFormat::Tiff))
            return false;
        break;
    default: // raw: the rows top-down, 3 bytes per pixel (blue, green, red), no header
        bytes.reserve(std::size_t(image.GetWidth()) * image.GetHeight() * 3);
        for (int y = 0; y < image.GetHeight(); ++y) {
            const std::uint8_t* row = image.GetBits() + std::size_t(y) * image.GetEffWidth();
            bytes.insert(bytes.end(), row, row + std::size_t(image.GetWidth()) * 3);
        }
        break;
    }
    std::error_code error;
    std::filesystem::create_directories(run.folder, error);
    CaptureFile file;
    if (!file.Open(run.folder) || !file.Write(bytes))
        return false;
    const char* extension = Extension(run.config.format);
    int attempt = 0;
    const auto path = file.Commit([&](int i) {
        attempt = i;
        return run.Candidate(i, extension);
    });
    if (!path)
        return false;
    // Numbering goes on after the name just taken.
    run.nextNumber += attempt + 1;
    std::lock_guard lock(mutex_);
    savedNames_.push_back(path->string());
    return true;
}

void CameraManager::Step()
{
    std::unique_lock lock(mutex_);
    const std::uint64_t now = NowLocked();
    SimulatedCamera* cam = Current();
    const bool present = cam && PresentLocked(*cam);

    if (cam && cam->Profile().info.hasCooling && now >= nextTemperatureMs_) {
        temperatureHistory_.emplace_back(now / 1000.0, cam->TemperatureAt(now));
        if (temperatureHistory_.size() > kTemperatureHistory)
            temperatureHistory_.erase(temperatureHistory_.begin());
        PostMessage(temperatureReceiver_, WM_TEMPERATURE_CHANGED, 0, 0);
        nextTemperatureMs_ = now + 1000;
    }
    if (captureRequest_) {
        captureRequest_ = false;
        PostMessage(notify_, WM_CAMERA_FRAME, 2, 0);
    }

    // A run whose camera stopped, vanished or was told to end: a recording keeps what it
    // has, a still run ends without a further file.
    if (CaptureRun* run = run_.get(); run && (run->abort || !running_ || !present)) {
        lock.unlock();
        std::optional<std::filesystem::path> video;
        if (run->video)
            video = FinishVideo(*run);
        lock.lock();
        if (video) {
            savedNames_.push_back(video->string());
            EndRunLocked(int(savedNames_.size()) - 1, kRecordingSaved);
        } else {
            EndRunLocked(std::nullopt, kNoFile);
        }
        return;
    }

    if (!running_ || !present || now < nextFrameMs_)
        return;

    const double interval = cam->FrameIntervalMs();
    nextFrameMs_ = now + std::max<std::uint64_t>(1, std::uint64_t(std::llround(interval)));
    const double fps = 1000.0 / double(nextFrameMs_ - now);
    const SensorSize previewSize = cam->PreviewSize();
    const RenderSettings preview = cam->Render(previewSize);
    const RECT crop = crop_;
    CaptureRun* run = run_.get();
    const bool shoot = run && !run->video && now >= run->nextShotMs;
    const bool record = run && run->video;
    const bool stopRecording = run && run->stop;
    const SensorSize captureSize = cam->CaptureSize();
    const RenderSettings capture = cam->Render(captureSize);
    lock.unlock();

    // Render into a frame nobody else holds, then swap it into the slot.
    std::shared_ptr<CxImage> frame
        = spare_ && spare_.use_count() == 1 ? std::move(spare_) : std::make_shared<CxImage>();
    ChannelStats stats;
    {
        std::lock_guard renderLock(rendererMutex_);
        previewRenderer_.Render(preview, *frame);
        stats = previewRenderer_.Stats(preview, PipelineStage::Tone);
    }
    std::array<std::array<std::uint32_t, 256>, 3> histogram {};
    for (int y = 0; y < frame->GetHeight(); y += 4) {
        const std::uint8_t* row = frame->GetBits() + std::size_t(y) * frame->GetEffWidth();
        for (int x = 0; x < frame->GetWidth(); x += 4) {
            ++histogram[0][row[3 * x]];
            ++histogram[1][row[3 * x + 1]];
            ++histogram[2][row[3 * x + 2]];
        }
    }
    {
        std::lock_guard slotLock(slotMutex_);
        std::swap(slotOwner_, frame);
    }
    spare_ = std::move(frame);
    {
        std::lock_guard sinkLock(sinkMutex_);
        if (sink_)
            sink_->FrameArrived();
    }

    // Capture work happens here, on the frame thread, outside the lock.
    std::optional<bool> shotWritten;
    std::optional<std::filesystem::path> video;
    bool videoFailed = false;
    bool videoFinished = false;
    if (shoot) {
        CxImage image;
        const std::shared_ptr<const CxImage> shown = LatestFrame();
        if (captureSize.width == previewSize.width && captureSize.height == previewSize.height) {
            CopyRegion(*shown,
                IsEmpty(crop) ? RECT {0, 0, previewSize.width, previewSize.height} : crop, image);
        } else {
            CxImage full;
            captureRenderer_.Render(capture, full);
            CopyRegion(full,
                IsEmpty(crop) ? RECT {0, 0, captureSize.width, captureSize.height}
                              : ScaleRect(crop, previewSize, captureSize),
                image);
        }
        Composite(image, run->overlay);
        shotWritten = WriteStill(*run, image);
    } else if (record) {
        const std::shared_ptr<const CxImage> shown = LatestFrame();
        CxImage image;
        CopyRegion(*shown,
            IsEmpty(crop) ? RECT {0, 0, previewSize.width, previewSize.height} : crop, image);
        Composite(image, run->overlay);
        if (!run->aviOpen) {
            std::error_code error;
            std::filesystem::create_directories(run->folder, error);
            run->aviOpen = run->avi.Open(
                run->folder, image.GetWidth(), image.GetHeight(), fps, run->config.codecFourcc);
        }
        // A resolution change, like a file grown to the AVI size limit, ends the recording
        // with the frames it has.
        const bool sizeChanged
            = run->aviOpen && !run->avi.Accepts(image.GetWidth(), image.GetHeight());
        const bool added = !sizeChanged && run->aviOpen && run->avi.AddFrame(image);
        const bool full = !sizeChanged && run->aviOpen && !added && run->avi.Full();
        videoFailed = !sizeChanged && !added && !full;
        const int elapsed = int((now - run->startMs) / 1000);
        const bool byFrames = !run->config.manualStop && !run->config.stopInSeconds;
        const bool reached = !run->config.manualStop
            && (byFrames ? run->avi.FrameCount() >= run->config.stopValue
                         : elapsed >= run->config.stopValue);
        if (videoFailed) {
            run->avi.Abandon();
        } else if (reached || stopRecording || sizeChanged || full) {
            video = FinishVideo(*run);
            videoFinished = true;
        }
    }

    lock.lock();
    ++framesProduced_;
    histogram_ = histogram;
    UpdateAutomaticsLocked(stats);
    if (guideFramesLeft_ > 0 && --guideFramesLeft_ == 0)
        RunGuideLocked();
    PostMessage(notify_, WM_CAMERA_FRAME, 0, LPARAM(std::llround(fps / 0.0012)));

    if (shotWritten) {
        if (!*shotWritten) {
            EndRunLocked(std::nullopt, kNoFile);
            return;
        }
        const int index = int(savedNames_.size()) - 1;
        ++run->filesDone;
        PostMessage(run->config.notifyWnd, WM_CAPTURE_COUNT, WPARAM(run->filesDone - 1), 0);
        if (run->filesDone >= run->total) {
            EndRunLocked(index, kLastFile);
            return;
        }
        PostMessage(run->config.notifyWnd, WM_CAPTURE_SAVED, WPARAM(index), kMoreFilesFollow);
        run->nextShotMs += run->intervalMs;
        if (run->nextShotMs < now)
            run->nextShotMs = now;
    } else if (record) {
        if (videoFailed) {
            EndRunLocked(std::nullopt, kNoFile);
            return;
        }
        if (!run->config.manualStop && !run->config.stopInSeconds) {
            PostMessage(run->config.notifyWnd, WM_CAPTURE_COUNT,
                WPARAM(std::max(0, run->avi.FrameCount() - 1)), 0);
        } else {
            const int elapsed = int((now - run->startMs) / 1000);
            if (elapsed != run->lastSecond) {
                run->lastSecond = elapsed;
                PostMessage(run->config.notifyWnd, WM_CAPTURE_COUNT, WPARAM(elapsed), 0);
            }
        }
        if (videoFinished) {
            if (video) {
                savedNames_.push_back(video->string());
                EndRunLocked(int(savedNames_.size()) - 1, kRecordingSaved);
            } else {
                EndRunLocked(std::nullopt, kNoFile);
            }
        }
    }
}

void CameraManager::UpdateAutomaticsLocked(const ChannelStats& stats)
{
    SimulatedCamera* cam = Current();
    if (!cam)
        return;
    CameraSettings& s = cam->MutableSettings();
    const int ch = s.showChannel;
    if (s.levelsAuto[ch]) {
        const int histogramChannel = ch == 3 ? 1 : ch;
        int low = stats.Percentile(histogramChannel, 0.005);
        int high = stats.Percentile(histogramChannel, 0.995);
        if (high <= low)
            high = std::min(255, low + 1), low = high - 1;
        s.levelsLow[ch] = low;
        s.levelsHigh[ch] = high;
    }
    if (s.cur.autoExposure && !s.aeLock && !s.longExposure) {
        const double mean = std::max(1.0, stats.Mean(1));
        const double ratio = std::clamp(double(s.cur.aeTarget) / mean, 0.5, 2.0);
        if (std::abs(ratio - 1.0) > 0.03) {
            const double wanted = double(std::uint32_t(s.cur.exposureUs)) * ratio;
            const bool autoGain = cam->Profile().gainFamily == 3;
            if (autoGain && wanted > cam->MaxExposureUs()
                && s.cur.analogGain < cam->Profile().info.analogGainMax)
                cam->SetAnalogGain(s.cur.analogGain + 1);
            else if (autoGain && ratio < 1.0
                && s.cur.analogGain > cam->Profile().info.analogGainMin)
                cam->SetAnalogGain(s.cur.analogGain - 1);
            else
                cam->SetExposureUs(std::uint32_t(std::min(wanted, 4.0e9)), true);
        }
    }
}

// ---------------------------------------------------------------- records

void CameraManager::GetMgrParameter(CameraMgrParameter& out)
{
    std::lock_guard lock(mutex_);
    out = CameraMgrParameter {};
    out.captureConfig = storedConfig_;
    out.recording = run_ ? 1 : 0;
    const SimulatedCamera* cam = Current();
    if (!cam)
        return;
    const CameraSettings& s = cam->Settings();
    out.exposureInRows = cam->Profile().exposureInRows;
    out.modelCode = cam->Profile().modelCode;
    out.gainFamily = cam->Profile().gainFamily;
    out.stopped = running_ ? 0 : 1;
    out.captureResolution = s.captureResolution;
    out.previewResolution = s.previewResolution;
    out.resolutionLock = s.resolutionLock;
    out.longExposure = s.longExposure;
    out.aeLock = s.aeLock;
    out.showChannel = s.showChannel;
    for (int c = 0; c < 4; ++c) {
        out.levelsGamma[c] = s.levelsGamma[c];
        out.levelsLow[c] = s.levelsLow[c];
        out.levelsHigh[c] = s.levelsHigh[c];
        out.levelsAuto[c] = s.levelsAuto[c];
    }
    out.dyeSetting = s.dye;
    out.groupCount = std::uint8_t(cam->Groups().size());
    for (const ParameterGroup& g : cam->Groups()) {
        out.groupNames.push_back(g.name);
        out.groupIds.push_back(g.id);
    }
}

void CameraManager::GetCurParameter(CameraCurParameter& out)
{
    std::lock_guard lock(mutex_);
    const SimulatedCamera* cam = Current();
    out = cam ? cam->Settings().cur : CameraCurParameter {};
}

void CameraManager::GetParameterInfo(CameraParameterInfo& out)
{
    std::lock_guard lock(mutex_);
    const SimulatedCamera* cam = Current();
    out = cam ? cam->Profile().info : CameraParameterInfo {};
}

// ---------------------------------------------------------------- camera list

int CameraManager::CameraCount()
{
    std::lock_guard lock(mutex_);
    return int(cameras_.size());
}

std::vector<std::string> CameraManager::CameraNames()
{
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    for (const auto& cam : cameras_)
        names.push_back(cam->Profile().info.cameraName);
    return names;
}

bool CameraManager::ChoiceCamera(int index)
{
    std::lock_guard lock(mutex_);
    if (running_ || index < 0 || index >= int(cameras_.size()))
        return false;
    current_ = index;
    crop_ = {};
    return true;
}

bool CameraManager::SetCamera(int index)
{
    {
        std::lock_guard lock(mutex_);
        if (index == -1 && !running_) {
            current_ = -1;
            return true;
        }
    }
    return ChoiceCamera(index);
}

bool CameraManager::RemoveCurrentCamera()
{
    std::lock_guard lock(mutex_);
    if (running_ || !Current())
        return false;
    const std::string path = Current()->DevicePath();
    cameras_.erase(cameras_.begin() + current_);
    // The device may be back under the same path before the program got round to removing
    // the camera it was told had left; it stays listed, as a camera that just arrived.
    const auto device = std::find_if(devices_.begin(), devices_.end(),
        [&](const Device& d) { return SameDevice(d.path, path); });
    if (device != devices_.end())
        cameras_.push_back(MakeCameraLocked(*device->profile, device->path));
    current_ = cameras_.empty() ? -1 : 0;
    crop_ = {};
    return true;
}

bool CameraManager::ChangeCamera(int* index, const std::string& devicePath, bool arrived)
{
    std::lock_guard lock(mutex_);
    int found = -1;
    for (int i = 0; i < int(cameras_.size()); ++i)
        if (SameDevice(cameras_[std::size_t(i)]->DevicePath(), devicePath))
            found = i;
    if (arrived) {
        const auto device = std::find_if(devices_.begin(), devices_.end(),
            [&](const Device& d) { return SameDevice(d.path, devicePath); });
        if (device == devices_.end())
            return false;
        if (found < 0) {
            cameras_.push_back(MakeCameraLocked(*device->profile, device->path));
            found = int(cameras_.size()) - 1;
            if (current_ < 0)
                current_ = found;
        }
        if (index)
            *index = found;
        return true;
    }
    if (found < 0)
        return false;
    if (index)
        *index = found;
    // The current camera stays listed until the program stopped it and removes it.
    if (found != current_) {
        cameras_.erase(cameras_.begin() + found);
        if (found < current_)
            --current_;
    }
    return true;
}

int CameraManager::ReflashCamera()
{
    std::lock_guard lock(mutex_);
    for (const Device& device : devices_) {
        const bool listed = std::any_of(cameras_.begin(), cameras_.end(),
            [&](const auto& cam) { return SameDevice(cam->DevicePath(), device.path); });
        if (!listed)
            cameras_.push_back(MakeCameraLocked(*device.profile, device.path));
    }
    if (current_ < 0 && !cameras_.empty() && !running_)
        current_ = 0;
    return int(cameras_.size());
}

void CameraManager::Shutdown()
{
    {
        std::lock_guard lock(mutex_);
        if (run_)
            run_->abort = true;
        running_ = false;
        EndGuideLocked();
    }
    wake_.notify_all();
    if (deterministic_) {
        Pump(0);
    } else {
        // Let the frame thread end the run (and finish a recording), then stop it.
        for (int i = 0; i < 1000; ++i) {
            {
                std::lock_guard lock(mutex_);
                if (!run_)
                    break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        StopEngine();
    }
    std::lock_guard sinkLock(sinkMutex_);
    sink_ = nullptr;
}

// ---------------------------------------------------------------- start and stop

bool CameraManager::Init(int previewResolution, CameraFrameSink* sink, HWND notify)
{
    {
        std::lock_guard lock(mutex_);
        SimulatedCamera* cam = Current();
        if (!cam || !PresentLocked(*cam) || running_)
            return false;
        cam->SetPreviewResolution(previewResolution & 0xFF);
        running_ = true;
        notify_ = notify;
        crop_ = {};
        nextFrameMs_ = NowLocked();
        StartEngineLocked();
        std::lock_guard sinkLock(sinkMutex_);
        sink_ = sink;
    }
    wake_.notify_all();
    return true;
}

bool CameraManager::UnInit()
{
    {
        std::lock_guard lock(mutex_);
        if (!running_)
            return true;
        if (run_) {
            // Busy: the run ends at the frame thread's next step; the caller retries.
            run_->abort = true;
            wake_.notify_all();
            return false;
        }
        running_ = false;
        EndGuideLocked();
    }
    std::lock_guard sinkLock(sinkMutex_);
    sink_ = nullptr;
    return true;
}

bool CameraManager::IsRunning()
{
    std::lock_guard lock(mutex_);
    return running_;
}

// ---------------------------------------------------------------- capture

bool CameraManager::Capture(const CaptureConfig& config)
{
    const char* extension = Extension(config.format);
    const std::string stem = config.fileName.empty() ? std::string("Image") : config.fileName;
    const bool video = config.format == CAPTURE_FORMAT_VIDEO;
    if (!extension || !IsSafeCaptureName(stem) || config.folder.empty()
        || (video && !AviWriter::IsSupportedCodec(config.codecFourcc)))
        return false;

    int width = 0, height = 0;
    {
        std::lock_guard lock(mutex_);
        SimulatedCamera* cam = Current();
        if (!cam || !running_ || run_ || !PresentLocked(*cam))
            return false;
        const SensorSize size = video ? cam->PreviewSize() : cam->CaptureSize();
        const RECT region = IsEmpty(crop_) ? RECT {0, 0, size.width, size.height}
            : video                        ? crop_
                                           : ScaleRect(crop_, cam->PreviewSize(), size);
        width = region.right - region.left;
        height = region.bottom - region.top;
    }
    QImage overlay;
    MeasureOverlayHook hook;
    {
        std::lock_guard lock(mutex_);
        hook = overlayHook_;
    }
    if (config.combinedMeasure && config.measure && hook)
        overlay = hook(config.measure, width, height);

    std::lock_guard lock(mutex_);
    if (run_ || !running_)
        return false;
    storedConfig_ = config;
    auto run = std::make_unique<CaptureRun>();
    run->config = config;
    run->folder = FolderOf(config.folder);
    run->stem = stem;
    run->video = video;
    run->total = !video && config.continuous && !config.useSaveDialog
        ? std::clamp(config.frameCount, 1, 20000)
        : 1;
    run->intervalMs = std::uint32_t(std::clamp(config.intervalMs, 1, 3600000));
    if (video) {
        const int limit = config.stopInSeconds ? 7200 : 10000;
        run->config.stopValue = std::clamp(config.stopValue, 1, limit);
    }
    run->startMs = NowLocked();
    run->nextShotMs = run->startMs;
    run->overlay = std::move(overlay);
    run_ = std::move(run);
    wake_.notify_all();
    return true;
}

void CameraManager::SetCaptureConfig(const CaptureConfig& config)
{
    std::lock_guard lock(mutex_);
    storedConfig_ = config;
}

bool CameraManager::StopRecording()
{
    std::lock_guard lock(mutex_);
    if (!run_ || !run_->video)
        return false;
    run_->stop = true;
    wake_.notify_all();
    return true;
}

bool CameraManager::SaveImageFileName(int index, std::string& out)
{
    std::lock_guard lock(mutex_);
    if (index < 0 || index >= int(savedNames_.size())) {
        out.clear();
        return false;
    }
    out = savedNames_[std::size_t(index)];
    return true;
}

void CameraManager::SetMeasureOverlayHook(MeasureOverlayHook hook)
{
    std::lock_guard lock(mutex_);
    overlayHook_ = std::move(hook);
}

// ---------------------------------------------------------------- live picture

bool CameraManager::ImageSize(int& width, int& height)
{
    std::lock_guard lock(mutex_);
    const SimulatedCamera* cam = Current();
    if (!cam)
        return false;
    const SensorSize size = cam->PreviewSize();
    width = size.width;
    height = size.height;
    return true;
}

RECT CameraManager::ShowRect()
{
    std::lock_guard lock(mutex_);
    const SimulatedCamera* cam = Current();
    if (!cam)
        return {};
    if (!IsEmpty(crop_))
        return crop_;
    const SensorSize size = cam->PreviewSize();
    return {0, 0, size.width, size.height};
}

void CameraManager::SetDestRect(const RECT& rect)
{
    std::lock_guard lock(mutex_);
    dest_ = rect;
}

RECT CameraManager::DestRect()
{
    std::lock_guard lock(mutex_);
    return dest_;
}

RECT CameraManager::MapDrawingRectLocked(const RECT& r) const
{
    const SimulatedCamera* cam = current_ >= 0 && current_ < int(cameras_.size())
        ? cameras_[std::size_t(current_)].get()
        : nullptr;
    if (!cam)
        return {};
    const SensorSize size = cam->PreviewSize();
    const RECT show = IsEmpty(crop_) ? RECT {0, 0, size.width, size.height} : crop_;
    const RECT dest
        = IsEmpty(dest_) ? RECT {0, 0, show.right - show.left, show.bottom - show.top} : dest_;
    const double sx = double(show.right - show.left) / double(dest.right - dest.left);
    const double sy = double(show.bottom - show.top) / double(dest.bottom - dest.top);
    auto mapX = [&](int x) {
        return std::clamp(show.left + int(std::floor((x - dest.left) * sx)), show.left, show.right);
    };
    auto mapY = [&](int y) {
        return std::clamp(show.top + int(std::floor((y - dest.top) * sy)), show.top, show.bottom);
    };
    RECT out {mapX(std::min(r.left, r.right)), mapY(std::min(r.top, r.bottom)),
        mapX(std::max(r.left, r.right)), mapY(std::max(r.top, r.bottom))};
    return out;
}

bool CameraManager::Crop(const RECT& drawingRect)
{
    std::lock_guard lock(mutex_);
    if (!running_)
        return false;
    const RECT sensor = MapDrawingRectLocked(drawingRect);
    if (sensor.right - sensor.left < 8 || sensor.bottom - sensor.top < 8)
        return false;
    crop_ = sensor;
    return true;
}

void CameraManager::RestoreCrop()
{
    std::lock_guard lock(mutex_);
    crop_ = {};
}

CameraFrameSink* CameraManager::DrawTarget()
{
    std::lock_guard sinkLock(sinkMutex_);
    return sink_;
}

void CameraManager::SetDrawTarget(CameraFrameSink* sink)
{
    std::lock_guard sinkLock(sinkMutex_);
    sink_ = sink;
}

std::shared_ptr<const CxImage> CameraManager::LatestFrame()
{
    std::lock_guard slotLock(slotMutex_);
    return slotOwner_;
}

bool CameraManager::DrawFrame(CameraFrameSink* sink, QPainter& painter, const QRect& exposed)
{
    if (!sink || DrawTarget() != sink)
        return false;
    const std::shared_ptr<const CxImage> frame = LatestFrame();
    if (!frame || !frame->IsValid())
        return false;
    RECT show = ShowRect();
    RECT dest = DestRect();
    show.right = std::min(show.right, frame->GetWidth());
    show.bottom = std::min(show.bottom, frame->GetHeight());
    if (IsEmpty(show))
        return false;
    if (IsEmpty(dest))
        dest = {0, 0, show.right - show.left, show.bottom - show.top};
    const QRect target(dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top);
    const QRect visible = target.intersected(exposed);
    if (visible.isEmpty())
        return true;

    // Scale the shown region to the destination once, in OpenCV, straight into the
    // painter's native 32-bit format, so Qt only copies pixels.
    const cv::Mat source(frame->GetHeight(), frame->GetWidth(), CV_8UC3,
        const_cast<std::uint8_t*>(frame->GetBits()), frame->GetEffWidth());
    const cv::Mat region
        = source(cv::Rect(show.left, show.top, show.right - show.left, show.bottom - show.top));
    if (paintBuffer_.width() != target.width() || paintBuffer_.height() != target.height())
        paintBuffer_ = QImage(target.size(), QImage::Format_RGB32);
    cv::Mat out(paintBuffer_.height(), paintBuffer_.width(), CV_8UC4, paintBuffer_.bits(),
        std::size_t(paintBuffer_.bytesPerLine()));
    if (region.cols == out.cols && region.rows == out.rows) {
        cv::cvtColor(region, out, cv::COLOR_BGR2BGRA);
    } else {
        cv::Mat scaled;
        cv::resize(region, scaled, out.size(), 0, 0,
            out.cols < region.cols ? cv::INTER_AREA : cv::INTER_LINEAR);
        cv::cvtColor(scaled, out, cv::COLOR_BGR2BGRA);
    }
    painter.drawImage(visible.topLeft(), paintBuffer_, visible.translated(-target.topLeft()));
    return true;
}

// ---------------------------------------------------------------- settings

bool CameraManager::Apply(const std::function<void(SimulatedCamera&)>& change)
{
    std::lock_guard lock(mutex_);
    SimulatedCamera* cam = Current();
    if (!cam)
        return false;
    change(*cam);
    return true;
}

bool CameraManager::ChangeGroups(const std::function<bool(SimulatedCamera&)>& change)
{
    std::string path;
    std::vector<ParameterGroup> groups;
    {
        std::lock_guard lock(mutex_);
        SimulatedCamera* cam = Current();
        if (!cam || !change(*cam))
            return false;
        path = cam->DevicePath();
        groups = cam->Groups();
    }
    // Written outside the lock so the frame thread never waits for the disk. A file that
    // cannot be written costs only the groups' survival past this run.
    if (!groupStore_.Save(path, groups))
        qWarning("The parameter groups could not be written to their file.");
    return true;
}

std::unique_ptr<SimulatedCamera> CameraManager::MakeCameraLocked(
    const CameraProfile& profile, const std::string& devicePath)
{
    auto camera = std::make_unique<SimulatedCamera>(profile, devicePath, NowLocked());
    camera->RestoreGroups(groupStore_.Load(devicePath));
    return camera;
}

bool CameraManager::Read(const std::function<void(const SimulatedCamera&)>& look)
{
    std::lock_guard lock(mutex_);
    const SimulatedCamera* cam = Current();
    if (!cam)
        return false;
    look(*cam);
    return true;
}

bool CameraManager::SetResPreview(int index)
{
    std::lock_guard lock(mutex_);
    SimulatedCamera* cam = Current();
    if (!cam || !cam->SetPreviewResolution(index))
        return false;
    crop_ = {};
    return true;
}

bool CameraManager::SetAwb()
{
    return WhiteBalance(nullptr);
}

bool CameraManager::SetAreaAwb(const RECT& drawingRect)
{
    return WhiteBalance(&drawingRect);
}

bool CameraManager::WhiteBalance(const RECT* drawingRect)
{
    RenderSettings settings;
    RECT region;
    {
        std::lock_guard lock(mutex_);
        SimulatedCamera* cam = Current();
        if (!cam || !running_ || !cam->Profile().info.hasWhiteBalance)
            return false;
        const SensorSize size = cam->PreviewSize();
        settings = cam->Render(size);
        region = drawingRect ? MapDrawingRectLocked(*drawingRect)
            : IsEmpty(crop_) ? RECT {0, 0, size.width, size.height}
                             : crop_;
    }
    if (IsEmpty(region))
        return false;
    ChannelStats stats;
    {
        std::lock_guard renderLock(rendererMutex_);
        stats = previewRenderer_.Stats(settings, PipelineStage::Linear, &region);
    }
    // Grey world: a blank field is grey, so equal channel means are white. Clipped pixels
    // hide the true colour, so an overexposed field (or a black one) is refused.
    if (stats.SaturatedFraction() > 0.01 || stats.Mean(1) < 8.0)
        return false;
    std::lock_guard lock(mutex_);
    SimulatedCamera* cam = Current();
    if (!cam)
        return false;
    const CameraCurParameter& cur = cam->Settings().cur;
    const double green = stats.Mean(1);
    cam->SetChannelGains(int(std::lround(cur.redGain * green / std::max(1.0, stats.Mean(2)))),
        cur.greenGain, int(std::lround(cur.blueGain * green / std::max(1.0, stats.Mean(0)))));
    cam->MutableSettings().cur.wbMode = 0;
    return true;
}

bool CameraManager::BlackBalance()
{
    std::lock_guard lock(mutex_);
    SimulatedCamera* cam = Current();
    if (!cam || !running_)
        return false;
    // The sensor's optically black rows give each channel's dark offset.
    for (int c = 0; c < 3; ++c)
        cam->MutableSettings().blackBalance[c] = cam->Profile().darkOffset[c];
    return true;
}

bool CameraManager::CalcFlatField()
{
    RenderSettings settings;
    {
        std::lock_guard lock(mutex_);
        SimulatedCamera* cam = Current();
        if (!cam || !running_ || !cam->Profile().info.hasFlatField)
            return false;
        settings = cam->Render(cam->PreviewSize());
        settings.flatField = false;
    }
    ChannelStats stats;
    {
        std::lock_guard renderLock(rendererMutex_);
        stats = previewRenderer_.Stats(settings, PipelineStage::Linear);
    }
    // The reference must be neither clipped nor dark, or the correction would amplify noise.
    if (stats.SaturatedFraction() > 0.01 || stats.Mean(1) < 20.0)
        return false;
    std::lock_guard lock(mutex_);
    SimulatedCamera* cam = Current();
    if (!cam)
        return false;
    cam->SetFlatFieldCalibrated();
    cam->MutableSettings().cur.flatField = 1;
    return true;
}

bool CameraManager::CalcAreaLevels(const RECT& drawingRect)
{
    RenderSettings settings;
    RECT region;
    {
        std::lock_guard lock(mutex_);
        SimulatedCamera* cam = Current();
        if (!cam || !running_)
            return false;
        settings = cam->Render(cam->PreviewSize());
        region = MapDrawingRectLocked(drawingRect);
    }
    if (IsEmpty(region))
        return false;
    ChannelStats stats;
    {
        std::lock_guard renderLock(rendererMutex_);
        stats = previewRenderer_.Stats(settings, PipelineStage::Tone, &region);
    }
    std::lock_guard lock(mutex_);
    SimulatedCamera* cam = Current();
    if (!cam)
        return false;
    const int ch = cam->Settings().showChannel;
    const int histogramChannel = ch == 3 ? 1 : ch;
    int low = stats.Percentile(histogramChannel, 0.005);
    int high = stats.Percentile(histogramChannel, 0.995);
    if (high <= low)
        high = std::min(255, low + 1), low = high - 1;
    cam->SetLevels(low, high);
    return true;
}

bool CameraManager::FluorescenceGuide(HWND window, int step)
{
    std::lock_guard lock(mutex_);
    SimulatedCamera* cam = Current();
    if (!cam || !running_ || (step != 1 && step != 2) || !cam->Profile().info.hasFluoTools)
        return false;
    guideWindow_ = window;
    guideStep_ = step;
    // The guide measures a few frames before it settles.
    guideFramesLeft_ = 3;
    wake_.notify_all();
    return true;
}

void CameraManager::RunGuideLocked()
{
    SimulatedCamera* cam = Current();
    if (!cam)
        return;
    RenderSettings settings = cam->Render(cam->PreviewSize());
    ChannelStats stats;
    {
        std::lock_guard renderLock(rendererMutex_);
        stats = previewRenderer_.Stats(settings, PipelineStage::Linear);
    }
    CameraSettings& s = cam->MutableSettings();
    if (guideStep_ == 1) {
        // Imaging: exposure so that the brightest labelled structures reach about 80 %.
        s.cur.autoExposure = 0;
        const double top = std::max(1, stats.Percentile(1, 0.999));
        const double wanted = double(std::uint32_t(s.cur.exposureUs)) * 200.0 / top;
        cam->SetExposureUs(std::uint32_t(std::clamp(wanted, 1.0, 4.0e9)), true);
    } else {
        // Optimise: the black level takes out the background, the gain stretches the rest.
        const int background = stats.Percentile(1, 0.05);
        cam->SetBlackLevel(std::max(0, background - 2));
        const double top = std::max(1, stats.Percentile(1, 0.999) - background);
        const double gainDb = 20.0 * std::log10(std::max(1.0, 220.0 / top));
        cam->SetAnalogGain(s.cur.analogGain + int(gainDb / 0.0351));
    }
    PostMessage(guideWindow_, WM_FLUOGUIDE_DONE, WPARAM(guideStep_), 0);
}

void CameraManager::EndGuideLocked()
{
    if (guideFramesLeft_ == 0)
        return;
    guideFramesLeft_ = 0;
    // Without frames the guide cannot finish, and the wizard waits for this notice before it
    // lets the operator go on; the notice has no way to say "not done", and the settings are
    // simply left as they were.
    PostMessage(guideWindow_, WM_FLUOGUIDE_DONE, WPARAM(guideStep_), 0);
}

void CameraManager::RestartLongExposure()
{
    std::lock_guard lock(mutex_);
    nextFrameMs_ = NowLocked() + std::uint64_t(Current() ? Current()->FrameIntervalMs() : 0);
    wake_.notify_all();
}

// ---------------------------------------------------------------- drawing

void CameraManager::DrawHistogramData(QPainter& painter, const RECT& rect)
{
    std::array<std::array<std::uint32_t, 256>, 3> histogram;
    bool colour = true;
    int channel = 3;
    {
        std::lock_guard lock(mutex_);
        histogram = histogram_;
        const SimulatedCamera* cam = Current();
        if (cam) {
            colour = cam->Profile().colourSensor && !cam->Settings().cur.monochrome;
            channel = cam->Settings().showChannel;
        }
    }
    const int w = rect.right - rect.left;
    const int h = rect.bottom - rect.top;
    if (w <= 1 || h <= 1)
        return;
    std::vector<int> channels;
    if (!colour)
        channels = {1};
    else if (channel == 3)
        channels = {0, 1, 2};
    else
        channels = {channel};
    // Scale to the tallest inner bin: a clipped end would flatten everything else.
    std::uint32_t peak = 1;
    for (int c : channels)
        for (int v = 1; v < 255; ++v)
            peak = std::max(peak, histogram[std::size_t(c)][std::size_t(v)]);
    const QColor colours[3] = {QColor(0, 0, 255), QColor(0, 160, 0), QColor(255, 0, 0)};
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (int c : channels) {
        QPainterPath path;
        for (int v = 0; v < 256; ++v) {
            const double x = rect.left + v * (w - 1) / 255.0;
            const double y = rect.bottom - 1
                - std::min(1.0, double(histogram[std::size_t(c)][std::size_t(v)]) / peak) * (h - 1);
            if (v == 0)
                path.moveTo(x, y);
            else
                path.lineTo(x, y);
        }
        painter.setPen(QPen(colour ? colours[c] : QColor(70, 70, 70), 1.0));
        painter.drawPath(path);
    }
    painter.restore();
}

void CameraManager::DrawHistogramFrame(QPainter& painter, const RECT& rect)
{
    int low = 0, high = 255;
    {
        std::lock_guard lock(mutex_);
        if (const SimulatedCamera* cam = Current()) {
            const int ch = cam->Settings().showChannel;
            low = cam->Settings().levelsLow[ch];
            high = cam->Settings().levelsHigh[ch];
        }
    }
    const int w = rect.right - rect.left;
    const int h = rect.bottom - rect.top;
    if (w <= 1 || h <= 1)
        return;
    painter.save();
    painter.setPen(QPen(QColor(90, 90, 90), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(rect.left, rect.top, w - 1, h - 1));
    painter.setPen(QPen(QColor(40, 40, 40), 1, Qt::DashLine));
    for (int level : {low, high}) {
        const int x = rect.left + level * (w - 1) / 255;
        painter.drawLine(x, rect.top, x, rect.bottom - 1);
    }
    painter.restore();
}

void CameraManager::DrawTemperature(QPainter& painter, const RECT& rect)
{
    std::vector<std::pair<double, double>> history;
    double target = 0;
    int minimum = -30, maximum = 30;
    {
        std::lock_guard lock(mutex_);
        const SimulatedCamera* cam = Current();
        if (!cam || !cam->Profile().info.hasCooling)
            return;
        history = temperatureHistory_;
        target = cam->Settings().cur.coolingValue;
        minimum = cam->Profile().info.coolingMin;
        maximum = std::max(cam->Profile().info.coolingMax, int(SimulatedCamera::kAmbientCelsius));
    }
    const int w = rect.right - rect.left;
    const int h = rect.bottom - rect.top;
    if (w <= 1 || h <= 1)
        return;
    const double low = minimum - 5.0, high = maximum + 5.0;
    auto yOf = [&](double t) { return rect.bottom - 1 - (t - low) / (high - low) * (h - 1); };
    painter.save();
    painter.setPen(QPen(QColor(90, 90, 90), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(rect.left, rect.top, w - 1, h - 1));
    painter.setPen(QPen(QColor(0, 90, 200), 1, Qt::DashLine));
    painter.drawLine(QPointF(rect.left, yOf(target)), QPointF(rect.right - 1, yOf(target)));
    if (history.size() > 1) {
        // The last two minutes, one sample a second, newest at the right edge.
        const double span = 120.0;
        const double end = history.back().first;
        QPainterPath path;
        bool first = true;
        for (const auto& [seconds, celsius] : history) {
            if (seconds < end - span)
                continue;
            const double x = rect.right - 1 - (end - seconds) / span * (w - 1);
            if (first)
                path.moveTo(x, yOf(celsius));
            else
                path.lineTo(x, yOf(celsius));
            first = false;
        }
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(QColor(210, 40, 40), 1.5));
        painter.drawPath(path);
    }
    painter.restore();
}

bool CameraManager::CurrentTemperature(float& celsius)
{
    std::lock_guard lock(mutex_);
    const SimulatedCamera* cam = Current();
    if (!cam || !cam->Profile().info.hasCooling)
        return false;
    celsius = float(cam->TemperatureAt(NowLocked()));
    return true;
}

void CameraManager::SetTemperatureReceiver(HWND window)
{
    std::lock_guard lock(mutex_);
    temperatureReceiver_ = window;
    StartEngineLocked();
    wake_.notify_all();
}

// ---------------------------------------------------------------- simulation hooks

std::string CameraManager::PlugCamera(const CameraProfile& profile)
{
    std::string path;
    PlugHandler handler;
    {
        std::lock_guard lock(mutex_);
        std::string key = profile.key;
        std::transform(key.begin(), key.end(), key.begin(),
            [](unsigned char c) { return char(std::toupper(c)); });
        // A device keeps its path across unplugging, as a real one in the same port does,
        // so its parameter groups (kept by path) come back with it: the smallest serial
        // that no present device of the model holds.
        const std::string prefix = "SIM#" + key + "#";
        for (int serial = 1;; ++serial) {
            path = prefix + std::to_string(serial);
            if (std::none_of(devices_.begin(), devices_.end(),
                    [&](const Device& d) { return SameDevice(d.path, path); }))
                break;
        }
        devices_.push_back({&profile, path});
        handler = plugHandler_;
    }
    if (handler)
        handler(path, true);
    return path;
}

bool CameraManager::UnplugCamera(const std::string& devicePath)
{
    PlugHandler handler;
    {
        std::lock_guard lock(mutex_);
        const auto device = std::find_if(devices_.begin(), devices_.end(),
            [&](const Device& d) { return SameDevice(d.path, devicePath); });
        if (device == devices_.end())
            return false;
        devices_.erase(device);
        handler = plugHandler_;
    }
    wake_.notify_all();
    if (handler)
        handler(devicePath, false);
    return true;
}

void CameraManager::SetPlugHandler(PlugHandler handler)
{
    std::lock_guard lock(mutex_);
    plugHandler_ = std::move(handler);
}

void CameraManager::RequestCaptureFromCamera()
{
    std::lock_guard lock(mutex_);
    captureRequest_ = true;
    wake_.notify_all();
}
