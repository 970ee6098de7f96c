// Open and save dialogs over Qt's file dialog.
#include "picture/ImageFileDialog.h"

#include "platform/imagekit/ImageFormat.h"
#include "resources/ResourceIds.h"
#include "resources/StringTable.h"

#include <QFileDialog>
#include <QFileInfo>

QStringList ImageFileDialogFilters(bool open)
{
    QStringList filters;
    for (const ImageFileType& row : ImageFileTypes()) {
        if (!(open ? row.readable : row.writable))
            continue;
        QString patterns = QString::fromUtf8(row.filter);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << QString::fromUtf8(row.description) + QStringLiteral(" (") + patterns
                + QLatin1Char(')');
    }
    return filters;
}

// Shows Qt's dialog titled by the string resource. On OK, `name` receives the first selected path
// and *type the format id of the chosen filter's row; cancelling or selecting nothing returns 0
// and leaves both as they were.
BOOL PromptForImageFile(std::string& name, const std::string* initialFolder, UINT /*titleId*/,
    std::uint32_t extraFlags, BOOL open, int* type)
{
    const std::string_view title = LoadResString(open ? IDS_OPEN_IMAGE_FILE : IDS_SAVE_IMAGE_FILE);
    QFileDialog dialog(nullptr, QString::fromUtf8(title.data(), qsizetype(title.size())));
    // OFN_OVERWRITEPROMPT is always added here, so the save branch always keeps Qt's overwrite
    // confirmation, whatever extraFlags holds.
    const std::uint32_t flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | extraFlags;
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    if (open)
        dialog.setFileMode(
            flags & OFN_FILEMUSTEXIST ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    else
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !(flags & OFN_OVERWRITEPROMPT));

    const ImageFormatId preselected = type && *type != 0 ? *type : ImageFormat::Bmp;
    const QStringList filters = ImageFileDialogFilters(open);
    dialog.setNameFilters(filters);
    const int index = FindFileTypeIndex(preselected, open);
    // A format with no filter in this direction gives a negative index, and the first filter is
    // preselected instead.
    dialog.selectNameFilter(filters.value(index < 0 ? 0 : index));
    // The default extension is the first pattern's three letters after "*.".
    const std::string pattern = GetFileTypeFilter(preselected);
    // Example: a first pattern of "*.jpg" gives the suffix "jpg". A pattern shorter than five
    // characters sets no default suffix.
    if (pattern.size() >= 5)
        dialog.setDefaultSuffix(QString::fromStdString(pattern.substr(2, 3)));

    if (open && initialFolder && !initialFolder->empty())
        dialog.setDirectory(QString::fromStdString(*initialFolder));
    if (!name.empty()) {
        const QFileInfo initial(QString::fromStdString(name));
        // Only a name with a '/' moves the dialog to its folder, and that folder wins over
        // initialFolder. A bare name is only preselected.
        if (name.find('/') != std::string::npos)
            dialog.setDirectory(initial.absolutePath());
        dialog.selectFile(initial.fileName());
    }

    if (dialog.exec() != QDialog::Accepted)
        return 0;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return 0;
    name = chosen.front().toStdString();
    if (type)
        *type = FileTypeIdAt(int(filters.indexOf(dialog.selectedNameFilter())), open);
    return 1;
}
