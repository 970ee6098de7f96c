// The "Fluorescence" section of the Image page: up to four pictures of one field, taken
// through different filters, go into the channel panes of the multi-view container, are
// tinted with their dyes' colours and summed into one colour picture "combine" beside the
// last one loaded, which is listed and opened.
//
// While a synthesis runs, the document hands every picture the user opens (outside the
// Capture tab) to this panel instead of the main view: OnImageOpened with its path, then
// OnImageOpenedActive, which loads it into the pane at the current position.
//
// Threads: the panel lives on the UI thread. Combine All converts and sums on a worker
// that posts its end; while it runs the panel refuses a second start and every change of
// the panes, and it joins the worker before it dies. The worker uses the panes' engines,
// so the main frame has it joined (WaitForCombine) before it destroys the panes; the
// worker only posts, so the UI thread can wait for it.
#pragma once

#include "imaging/FluoChannels.h"
#include "picture/CombineParams.h"
#include "platform/ui/MessageWindow.h"
#include "services/BrowseServices.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

#include <atomic>
#include <thread>
#include <vector>

class CImageManager;
class CSkinButton;
class CSkinComboBox;
class CSkinSlider;
class QFrame;
class QLabel;
class QProgressBar;
class Services;

class CFluoCombineDlg : public QWidget, public MessageWindow, public IFluoCombineDlg
{
public:
    static constexpr int IDD = 643;
    static constexpr int IDC_START = 1462;
    static constexpr int IDC_CLOSE_ALL = 1463;
    static constexpr int IDC_POSITION_FIRST = 1464; // to 1467
    static constexpr int IDC_CLEAR_FIRST = 1468; // to 1471
    static constexpr int IDC_SLIDER = 1093;
    static constexpr int IDC_SWATCH_FIRST = 1399; // to 1405
    static constexpr int IDC_CURRENT_SWATCH = 1407;
    static constexpr int IDC_CURRENT_TEXT = 1408;
    static constexpr int IDC_DYE_LIST = 1397;
    static constexpr int IDC_OPTIMIZE = 1334;
    static constexpr int IDC_APPLY_COLOR = 1322;
    static constexpr int IDC_COMBINE_ALL = 1444;
    static constexpr int IDC_IMAGE_LIST = 1148;
    static constexpr int IDC_POSITION_LIST = 1443;

    // `shared` is the main view's engine: it colours and sums, and carries the flag that
    // tells the document and the strip that a synthesis runs.
    CFluoCombineDlg(Services& services, CImageManager& shared, QWidget* parent = nullptr);
    ~CFluoCombineDlg() override;

    // IFluoCombineDlg
    void OnImageOpened(const QString& path) override;
    void OnImageOpenedActive() override;
    void WaitForCombine() override;

    void UpdateControls();
    void UpdatePositionChecks();
    void RefreshLists();

    // The commands.
    void OnStart();
    void OnCloseAll();
    void OnApplyColor();
    // Starts the combination; FALSE, with nothing started, while one runs or when the
    // last loaded path gives no folder or extension (then with a message).
    BOOL OnCombineAll();
    void ClearPane(int pane);
    void SetPosition(int position);
    void SetOptimize(bool on);
    // A swatch, as a click on it: 0 red ... 6 white.
    void ChooseSwatch(int swatch);
    // A dye chosen in the dye list by name.
    void ChooseDye(const QString& name);
    // The hue slider moved to `index`.
    void OnSliderMoved(int index);

    bool IsCombining() const { return worker_.joinable(); }
    // Waits for a running combination and handles its end at once, as its notice would
    // (tests, which run no event loop).
    void CompleteCombine();

    const imaging::FluoChannels& Channels() const { return channels_; }
    QColor CurrentColour() const { return current_; }
    const ChannelColor& AppliedColour() const { return colours_[0]; }
    QString LastCombinedPath() const { return lastCombined_; }
    CSkinSlider* Slider() const { return slider_; }
    CSkinComboBox* DyeList() const { return dyeList_; }
    QLabel* CurrentText() const { return currentText_; }
    QWidget* Control(int id) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void ApplyDyeChoice(imaging::SwatchKind kind);
    // Loads `path` into the pane at the position and takes the channel over.
    bool LoadChannel(const QString& path);
    IImagePaneDlg* PaneAt(int index);
    FluoCombineParams MakeParams(bool optimize) const;
    void FinishCombine();
    void SelectBrightfield();
    QRect SwatchRect(int swatch) const;

    Services& services_;
    CImageManager& shared_;
    QImage background_;
    imaging::FluoChannels channels_;
    std::vector<QString> imageList_;
    std::vector<std::string> dyeNames_;
    DyeTableMap dyeTable_;
    QString lastCombined_;
    QString lastLoaded_;
    QString openedPath_; // the picture last opened or asked for
    QColor current_ {255, 255, 255};
    std::vector<ChannelColor> colours_;
    bool optimize_ = false;

    CSkinButton* start_ = nullptr;
    CSkinButton* closeAll_ = nullptr;
    CSkinButton* positions_[imaging::kChannelCount] {};
    CSkinButton* clears_[imaging::kChannelCount] {};
    QLabel* positionLabel_ = nullptr;
    CSkinSlider* slider_ = nullptr;
    QFrame* swatches_[7] {};
    QFrame* currentSwatch_ = nullptr;
    QLabel* currentLabel_ = nullptr;
    QLabel* currentText_ = nullptr;
    QLabel* dyeLabel_ = nullptr;
    CSkinComboBox* dyeList_ = nullptr;
    CSkinButton* optimizeBox_ = nullptr;
    QLabel* optimizeLabel_ = nullptr;
    CSkinButton* applyColor_ = nullptr;
    CSkinButton* combineAll_ = nullptr;
    CSkinComboBox* imagePicker_ = nullptr; // hidden: the list's file names
    CSkinComboBox* positionPicker_ = nullptr; // hidden: mirrors the position
    QProgressBar* progress_ = nullptr;

    // The running combination: the worker stores its result and the name the sum got
    // before it posts.
    std::thread worker_;
    unsigned job_ = 0; // numbers the workers, so a late notice is not taken for a newer job
    std::string output_;
    std::atomic<int> result_ {0};
    std::atomic<bool> trueColourGif_ {false}; // the notice the worker leaves to the UI thread
};
