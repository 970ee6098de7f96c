// The program's one document: the entry through which every picture is opened, and the
// mouse tool on the picture. The picture itself lives in the picture engine.
#pragma once

#include "services/ShellServices.h"

#include <QObject>

#include <string>

class CImageManager;
class Services;

class CHarrowbyDoc : public QObject, public IHarrowbyDoc
{
public:
    CHarrowbyDoc(CImageManager& engine, Services& services, QObject* parent = nullptr);
    ~CHarrowbyDoc() override;

    // A tab switch asking for the picture shown already keeps it as it is, with its edits
    // and without the question.
    BOOL OnOpenDocument(const char* path, OpenOrigin origin) override;

    int GetToolMode() const override { return toolMode_; }
    void SetToolMode(int mode) override { toolMode_ = mode; }
    int GetOpenRequestIndex() const override { return openRequestIndex_; }
    void SetOpenRequestIndex(int index) override { openRequestIndex_ = index; }
    void SetIgnoreNextOpen(BOOL ignore) override { ignoreNextOpen_ = ignore; }
    BOOL SaveModified() override;
    BOOL GetIgnoreNextOpen() const { return ignoreNextOpen_; }
    // The picture the tabs come back to follows its file to the new name.
    void OnFileRenamed(const std::string& oldPath, const std::string& newPath) override;

    // The last picture opened while the engine announces opens: what the Browse and Image
    // tabs show again.
    const std::string& GetLastPicturePath() const { return lastPicturePath_; }

private:
    bool IsShown(const char* path) const;
    // Runs `call` once the open has returned, so a panel that opens a picture itself in
    // answer never re-enters this open.
    template <class Call>
    void Later(Call call);
    void ResetAfterLoad();

    CImageManager& engine_;
    Services& services_;
    int toolMode_ = kToolPan;
    int openRequestIndex_ = 0;
    BOOL ignoreNextOpen_ = 0;
    std::string lastPicturePath_;
};
