// The file is an ordinary INI settings file with one section per camera and one array
// entry per group; every setting has its own key, so files stay readable and a setting
// added later simply takes its default when an older file lacks it.
#include "platform/cameramgr/ParameterGroupStore.h"

#include "platform/files/AtomicFile.h"
#include "platform/files/OwnFolder.h"
#include "platform/files/RegularFile.h"

#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <limits>
#include <string_view>
#include <system_error>
#include <utility>

namespace {

// Calls visit(key, field) for every stored field of the settings.
template <class Settings, class Visit>
void VisitFields(Settings& s, Visit&& visit)
{
    auto& c = s.cur;
    visit(QStringLiteral("autoExposure"), c.autoExposure);
    visit(QStringLiteral("exposureUs"), c.exposureUs);
    visit(QStringLiteral("aeTarget"), c.aeTarget);
    visit(QStringLiteral("analogGain"), c.analogGain);
    visit(QStringLiteral("redGain"), c.redGain);
    visit(QStringLiteral("greenGain"), c.greenGain);
    visit(QStringLiteral("blueGain"), c.blueGain);
    visit(QStringLiteral("blackLevel"), c.blackLevel);
    visit(QStringLiteral("wbMode"), c.wbMode);
    visit(QStringLiteral("colorEnhance"), c.colorEnhance);
    visit(QStringLiteral("flipH"), c.flipH);
    visit(QStringLiteral("flipV"), c.flipV);
    visit(QStringLiteral("monochrome"), c.monochrome);
    visit(QStringLiteral("wideData"), c.wideData);
    visit(QStringLiteral("flatField"), c.flatField);
    visit(QStringLiteral("frameSpeed"), c.frameSpeed);
    visit(QStringLiteral("bayerMode"), c.bayerMode);
    visit(QStringLiteral("gainValue"), c.gainValue);
    visit(QStringLiteral("gamma"), c.gamma);
    visit(QStringLiteral("contrast"), c.contrast);
    visit(QStringLiteral("saturation"), c.saturation);
    visit(QStringLiteral("previewResolution"), s.previewResolution);
    visit(QStringLiteral("captureResolution"), s.captureResolution);
    visit(QStringLiteral("resolutionLock"), s.resolutionLock);
    visit(QStringLiteral("longExposure"), s.longExposure);
    visit(QStringLiteral("longExposureValue"), s.longExposureValue);
    visit(QStringLiteral("aeLock"), s.aeLock);
    visit(QStringLiteral("showChannel"), s.showChannel);
    for (int i = 0; i < 4; ++i) {
        visit(QStringLiteral("levelsGamma%1").arg(i), s.levelsGamma[i]);
        visit(QStringLiteral("levelsLow%1").arg(i), s.levelsLow[i]);
        visit(QStringLiteral("levelsHigh%1").arg(i), s.levelsHigh[i]);
        visit(QStringLiteral("levelsAuto%1").arg(i), s.levelsAuto[i]);
    }
    auto& d = s.dye;
    visit(QStringLiteral("dyeApply"), d.apply);
    visit(QStringLiteral("dyeIndex"), d.dyeIndex);
    visit(QStringLiteral("dyeListIndex"), d.listIndex);
    visit(QStringLiteral("dyeExcitationNm"), d.excitationNm);
    visit(QStringLiteral("dyeEmissionNm"), d.emissionNm);
    visit(QStringLiteral("dyeRed"), d.red);
    visit(QStringLiteral("dyeGreen"), d.green);
    visit(QStringLiteral("dyeBlue"), d.blue);
    for (int i = 0; i < 3; ++i)
        visit(QStringLiteral("blackBalance%1").arg(i), s.blackBalance[i]);
}

// Whether the text is the kind of file Save writes (give or take an edit by hand): camera
// sections of "key=value" lines, blank lines and comments, nothing else. QSettings reads
// any bytes without complaint and drops what it cannot place, so damage (a binary file, a
// stray line, a header cut short) shows only here.
bool IsGroupsFileText(std::string_view text)
{
    if (text.find('\0') != std::string_view::npos)
        return false;
    bool inCamera = false;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[') {
            inCamera = line.back() == ']' && line.starts_with("[Camera-");
            if (!inCamera)
                return false;
        } else if (!inCamera || line.find('=') == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

// Device paths hold characters QSettings reads as key structure ('/', '\\').
QString SectionOf(const std::string& devicePath)
{
    return QStringLiteral("Camera-")
        + QString::fromLatin1(QUrl::toPercentEncoding(QByteArray::fromStdString(devicePath)));
}

} // namespace

ParameterGroupStore::ParameterGroupStore(std::filesystem::path file)
    : file_(std::move(file))
{ }

std::filesystem::path ParameterGroupStore::DefaultFile()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (folder.isEmpty())
        return {};
    return std::filesystem::path(folder.toStdString()) / "camera-groups.ini";
}

void ParameterGroupStore::MarkUnreadable() const
{
    if (told_)
        return;
    told_ = true;
    notices_.push_back({GroupFileNotice::Kind::Unreadable, file_});
}

bool ParameterGroupStore::NotSaved() const
{
    notices_.push_back({GroupFileNotice::Kind::NotSaved, file_});
    return false;
}

std::vector<GroupFileNotice> ParameterGroupStore::TakeNotices()
{
    std::lock_guard lock(mutex_);
    return std::exchange(notices_, {});
}

std::vector<ParameterGroup> ParameterGroupStore::Load(const std::string& devicePath) const
{
    std::vector<ParameterGroup> groups;
    // Groups another user could have planted are no groups of the user's.
    if (file_.empty() || !files::IsOwnFolder(file_.parent_path()))
        return groups;
    std::lock_guard lock(mutex_);
    // Looked at through the regular-file reader first: QSettings would wait on a pipe for
    // good, and takes a damaged file without a word.
    std::error_code error;
    const auto bytes = files::ReadSmallFile(file_, kMaxFileBytes, &error);
    if (!bytes) {
        if (error != std::errc::no_such_file_or_directory)
            MarkUnreadable();
        return groups;
    }
    if (!IsGroupsFileText(*bytes))
        MarkUnreadable();
    // What QSettings can still place is used: a stray line costs no other group.
    QSettings settings(QString::fromStdString(file_.string()), QSettings::IniFormat);
    settings.beginGroup(SectionOf(devicePath));
    const int count = std::min(settings.beginReadArray(QStringLiteral("groups")), kMaxStoredGroups);
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        ParameterGroup group;
        group.name = settings.value(QStringLiteral("name")).toByteArray().toStdString();
        const int id = settings.value(QStringLiteral("id")).toInt();
        group.id = std::uint8_t(std::clamp(id, 0, 255));
        VisitFields(group.settings, [&](const QString& key, auto& field) {
            using Field = std::remove_reference_t<decltype(field)>;
            const QVariant value = settings.value(key);
            bool ok = false;
            const qlonglong number = value.toLongLong(&ok);
            if (ok)
                field = Field(std::clamp<qlonglong>(
                    number, std::numeric_limits<Field>::min(), std::numeric_limits<Field>::max()));
        });
        groups.push_back(std::move(group));
    }
    settings.endArray();
    settings.endGroup();
    return groups;
}

bool ParameterGroupStore::Save(
    const std::string& devicePath, const std::vector<ParameterGroup>& groups) const
{
    if (file_.empty())
        return true;
    std::lock_guard lock(mutex_);
    std::error_code error;
    std::filesystem::create_directories(file_.parent_path(), error);
    // Nor are they written where another user could read or change them.
    if (!files::IsOwnFolder(file_.parent_path()))
        return NotSaved();
    // QSettings reads the file before it writes it (the other cameras' sections stay), so
    // what is there is looked at again: a damaged or unreadable file, or a pipe, is kept
    // aside first instead of being waited on or written over. A folder is no file of ours
    // to move.
    const auto bytes = files::ReadSmallFile(file_, kMaxFileBytes, &error);
    if (!bytes && error == std::errc::is_a_directory)
        return NotSaved();
    const bool missing = !bytes && error == std::errc::no_such_file_or_directory;
    if (!missing && (!bytes || !IsGroupsFileText(*bytes))) {
        MarkUnreadable();
        if (!files::MoveAside(file_, ".bak", &error)
            && error != std::errc::no_such_file_or_directory)
            return NotSaved();
    }
    QSettings settings(QString::fromStdString(file_.string()), QSettings::IniFormat);
    const QString section = SectionOf(devicePath);
    settings.remove(section);
    if (!groups.empty()) {
        settings.beginGroup(section);
        settings.beginWriteArray(QStringLiteral("groups"), int(groups.size()));
        for (int i = 0; i < int(groups.size()); ++i) {
            const ParameterGroup& group = groups[std::size_t(i)];
            settings.setArrayIndex(i);
            // Bytes, not text: a name is kept exactly, whatever its encoding.
            settings.setValue(QStringLiteral("name"), QByteArray::fromStdString(group.name));
            settings.setValue(QStringLiteral("id"), int(group.id));
            VisitFields(group.settings, [&](const QString& key, const auto& field) {
                settings.setValue(key, qlonglong(field));
            });
        }
        settings.endArray();
        settings.endGroup();
    }
    settings.sync();
    if (settings.status() != QSettings::NoError)
        return NotSaved();
    return true;
}
