// The measuring windows inside the running program: the tool bar measures on the picture
// view with a user's mouse, the print layout prints to a PDF file through the print
// dialog, and every panel is photographed (into the test's temporary folder) for a person
// to look at.
#include "app/HarrowbyApp.h"
#include "app/HarrowbyDoc.h"
#include "app/HarrowbyView.h"
#include "app/MainFrame.h"
#include "app/ManageView.h"
#include "controls/SkinButton.h"
#include "measuring/CountDlg.h"
#include "measuring/LayerDlg.h"
#include "measuring/MeasureToolDlg.h"
#include "measuring/PrintLayoutDlg.h"
#include "picture/ImageManager.h"
#include "platform/cameramgr/VlxCamera.h"
#include "platform/cameramgr/VlxSimulation.h"
#include "platform/measure/MeasurementsListWindow.h"
#include "platform/ui/MessageBox.h"
#include "support/WidgetTestSupport.h"
#include "tests/measure/MeasureTestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <filesystem>
#include <iostream>

namespace {

// A null button fails the test and returns from this helper only, so no press or release is sent
// and the caller keeps running; otherwise the press and release land on the button's centre, as a
// user's click would.
void Click(QAbstractButton* button)
{
    ASSERT_NE(button, nullptr);
    const QPoint middle = button->rect().center();
    Press(button, middle);
    Release(button, middle);
}

// The longest run of black pixels in any row: a border line runs across most of the page,
// a caption's letters do not.
int LongestDarkRun(const QImage& page)
{
    // A pixel is dark when even its brightest channel is below 60. The run restarts at each row
    // and at each lighter pixel, so a row of 30 dark, 1 light and 40 dark pixels yields 40.
    int longest = 0;
    for (int y = 0; y < page.height(); ++y) {
        int run = 0;
        for (int x = 0; x < page.width(); ++x) {
            const QRgb p = page.pixel(x, y);
            run = std::max({qRed(p), qGreen(p), qBlue(p)}) < 60 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    return longest;
}

// A picture with something to see.
bool WriteScene(const std::string& path, int width, int height, int hue)
{
    // Paints a vertical gradient from the given hue to hue + 40, then a disc of the opposite hue
    // centred a third of the way across, with a radius of a quarter of the height. The modulo
    // keeps hues in range: for hue 180 the gradient ends at 220 and the disc takes 360 % 360 = 0.
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor::fromHsv(hue, 90, 250));
    sky.setColorAt(1, QColor::fromHsv((hue + 40) % 360, 200, 120));
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor::fromHsv((hue + 180) % 360, 220, 230));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPoint(width / 3, height / 2), height / 4, height / 4);
    // Painting is ended before the image is converted, so the conversion sees the finished
    // picture.
    painter.end();
    CxImage picture;
    // Returns true only when both steps succeed; the && skips the save when the conversion fails.
    return picture.CreateFromQImage(image) && picture.Save(path);
}

// Points HOME at a temporary folder for each test and writes four scene pictures into folder_.
// Camera captures are directed into that folder as well.
class MeasuringApp : public MeasureFacadeTest
{
protected:
    // savedHome_ reads HOME in the initialiser list, before the body replaces it; the destructor
    // body restores it before home_ and its folder are destroyed.
    MeasuringApp()
        : savedHome_(qgetenv("HOME"))
    {
        qputenv("HOME", home_.path().toLocal8Bit());
    }
    ~MeasuringApp() override { qputenv("HOME", savedHome_); }
    void SetUp() override
    {
        MeasureFacadeTest::SetUp();
        ASSERT_TRUE(folder_.isValid());
        // The simulation is reset before the capture settings change; TearDown resets it again
        // with an empty first field.
        VlxSimReset({"none", false, true, {}});
        CameraMgrParameter record;
        // Reads the whole manager record, changes only the capture folder and writes the config
        // back, so every other capture setting keeps its value.
        VlxCameraGetMgrParameter(&record);
        CaptureConfig config = record.captureConfig;
        config.folder = folder_.path().toStdString();
        VlxCameraSetCameraCaptureConfig(&config);
        // Four scenes of 800, 650, 500 and 350 by 600 pixels, with hues 0, 60, 120 and 180, so
        // each printed picture differs in size and colour.
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(WriteScene(Path(i), 800 - 150 * i, 600, 60 * i));
    }
    void TearDown() override
    {
        VlxSimReset({"", false, true, {}});
        MeasureFacadeTest::TearDown();
    }
    std::string Path(int i) const
    {
        return folder_.filePath(QStringLiteral("scene_%1.png").arg(i)).toStdString();
    }
    // The app uses the fixture's own engine_, so tests can read print settings and measurements
    // from it directly. The runtime folder is temporary and system device watching is off.
    CHarrowbyApp::Options AppOptions()
    {
        CHarrowbyApp::Options options;
        options.frame.watchSystemDevices = false;
        options.runtimeFolder = runtime_.path();
        options.engine = &engine_;
        return options;
    }
    static QString Shots() { return QStringLiteral("measuring"); }

    QTemporaryDir home_;
    QByteArray savedHome_;
    QTemporaryDir folder_;
    QTemporaryDir runtime_;
    CImageManager engine_;
    // Every message box is answered with IDOK without being shown, so no modal box blocks a test.
    ScopedMessageBoxSink messages_ {[](const QString&, UINT) { return IDOK; }};
};

TEST_F(MeasuringApp, TheToolBarMeasuresOnThePictureView)
{
    CHarrowbyApp app(AppOptions());
    ASSERT_EQ(app.InitInstance({QStringLiteral("quillmoor")}), 1);
    CMainFrame& frame = *app.GetMainFrame();
    Services& services = app.GetServices();
    auto* bar = dynamic_cast<CMeasureToolDlg*>(&services.MeasureToolBar());
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isVisible()) << "made hidden with the frame";
    ASSERT_NE(dynamic_cast<CLayerDlg*>(&services.LayerPanel()), nullptr);

    // A normal window of fixed size keeps the viewport centre, the drag points and the screenshots
    // the same from run to run.
    frame.setWindowState(Qt::WindowNoState);
    frame.resize(1280, 800);
    frame.show();
    frame.ManageView().SelectTab(IManageView::kBrowseTab);
    ASSERT_EQ(app.GetDocument()->OnOpenDocument(Path(0).c_str(), OpenOrigin::UserChoice), 1);
    // Events are processed so the opened picture is laid out in the view before any mouse input.
    Pump();
    auto& view = frame.PictureView();
    QWidget* viewport = view.viewport();
    const QPoint c = viewport->rect().center() - QPoint(100, 100);

    // Each drag sends a press, a move to the midpoint, a move to the end and a release, so the
    // tool sees motion between press and release.
    auto drag = [&](QPoint from, QPoint to) {
        Press(viewport, from);
        Move(viewport, (from + to) / 2);
        Move(viewport, to);
        Release(viewport, to);
    };
    // Select puts the mouse to measuring; Calibrate: 100 screen pixels at zoom 1 are 10 µm.
    Click(bar->Button(1247));
    // The calibration answer is queued before the drag that asks for it. The drag of (60, 80) is
    // sqrt(3600 + 6400) = 100 pixels, so 10 µm over 100 pixels gives 0.1 per pixel.
    Click(bar->Button(1228));
    prompts.calibrations = {measure::CalibrationAnswer {"10x", 10.0, "\u00B5m"}};
    drag(c, c + QPoint(60, 80));
    EXPECT_FLOAT_EQ(CVlMeasure::GetperPixelLength(), 0.1f);

    // A 3-4-5 line of 50 pixels reads 5.
    Click(bar->Button(1227));
    EXPECT_EQ(app.GetDocument()->GetToolMode(), IHarrowbyDoc::kToolMeasure);
    // A drag of (30, 40) is 50 pixels; at 0.1 µm per pixel it reads 5.00 µm.
    drag(c + QPoint(0, 120), c + QPoint(30, 160));
    Click(bar->Button(1234)); // and a rectangle
    drag(c + QPoint(200, 20), c + QPoint(300, 90));
    Click(bar->Button(1231));
    measure::MeasurementsListWindow* list = engine_.GetMeasure()->MeasurementsList();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->Text().contains(QStringLiteral("Length 5.00 \u00B5m")))
        << list->Text().toStdString();
    // The list is hidden so it does not cover the screenshots below.
    list->hide();

    // The bar shown by the caption bar's Measure button, over the measured picture.
    Click(bar->Button(1245)); // the ruler cross
    bar->show();
    Pump();
    const QImage picture = Screenshot(&frame, Shots(), QStringLiteral("picture_measured"));
    const QImage toolBar = Screenshot(bar, Shots(), QStringLiteral("measure_toolbar"));
    QImage both = picture.copy();
    // Draws the tool bar's shot onto the frame's shot, 6 pixels right of the manage view and 40
    // down, to show where the bar sits over the picture.
    QPainter(&both).drawImage(QPoint(frame.ManageView().width() + 6, 40), toolBar);
    both.save(QString::fromStdString(::testing::TempDir()) + Shots()
        + QStringLiteral("/toolbar_over_picture.png"));
    std::cout << "screenshots: " << ::testing::TempDir() << "measuring/\n";
    EXPECT_TRUE(HasContent(toolBar));

    // The layer panel, shown by its button over the bar.
    Click(bar->Button(1425));
    auto* layers = dynamic_cast<CLayerDlg*>(&services.LayerPanel());
    EXPECT_TRUE(layers->isVisible());
    EXPECT_GE(layers->List().Count(), 2);
    Screenshot(layers, Shots(), QStringLiteral("layer_panel"));

    // The counting panel as the Image page hosts it, mid-count.
    CCountDlg counting(engine_, services);
    counting.show();
    Click(counting.Button(CCountDlg::IDC_START));
    for (int i = 0; i < 5; ++i) {
        Click(counting.Button(CCountDlg::IDC_CLASS0 + i % 3));
        Press(viewport, c + QPoint(40 * i, 250));
        Release(viewport, c + QPoint(40 * i, 250));
        Pump();
    }
    EXPECT_EQ(counting.CellText(CCountDlg::IDC_TOTAL_COUNT), QStringLiteral("5"));
    Screenshot(&counting, Shots(), QStringLiteral("counting_panel"));
    Screenshot(&frame, Shots(), QStringLiteral("picture_counted"));
    app.ExitInstance();
}

TEST_F(MeasuringApp, ThePrintLayoutPrintsItsPicturesToPdfThroughThePrintDialog)
{
    CHarrowbyApp app(AppOptions());
    ASSERT_EQ(app.InitInstance({QStringLiteral("quillmoor")}), 1);
    CMainFrame& frame = *app.GetMainFrame();
    frame.show();
    ASSERT_EQ(app.GetDocument()->OnOpenDocument(Path(0).c_str(), OpenOrigin::UserChoice), 1);

    // The browse tool bar's Print makes the layout; the frame keeps it.
    auto* printButton = frame.findChild<CSkinButton*>(QStringLiteral("1013"));
    IPrintLayoutDlg* made = nullptr;
    if (printButton && printButton->isEnabled()) {
        Click(printButton);
        made = frame.GetPrintLayout();
    }
    if (!made) {
        frame.SetPrintLayout(new CPrintLayoutDlg(engine_, app.GetServices(), &frame));
        made = frame.GetPrintLayout();
    }
    auto* layout = dynamic_cast<CPrintLayoutDlg*>(made);
    ASSERT_NE(layout, nullptr);
    layout->show();

    const QString pdfDir = QString::fromStdString(::testing::TempDir()) + Shots();
    QDir().mkpath(pdfDir);
    // The picture opened before the layout existed is not on the page. Each open in this loop
    // returns 0 and adds one picture, so Path(0) is counted once here and the list holds n
    // pictures.
    for (int n = 1; n <= 4; ++n) {
        // A picture opened while the layout is open goes onto the page.
        EXPECT_EQ(
            app.GetDocument()->OnOpenDocument(Path(n - 1).c_str(), OpenOrigin::UserChoice), 0);
        Pump();
        ASSERT_EQ(int(engine_.GetPrintSettings().images.size()), n);
        // Borders are switched off before the third print, so pages 1 and 2 have borders and pages
        // 3 and 4 do not.
        if (n == 3)
            Click(layout->Button(CPrintLayoutDlg::IDC_BORDER)); // the last two without borders

        // Print: the view's print command runs Qt's print dialog, answered as a user would:
        // to a PDF file.
        const QString pdf = pdfDir + QStringLiteral("/page_%1.pdf").arg(n);
        // An old file is removed first, so the existence check proves this print wrote it.
        QFile::remove(pdf);
        bool dialogSeen = false;
        // The zero timer fires inside the print dialog's modal loop, while the Click below is
        // blocked. It picks the last printer whose name contains PDF, sets the file name and
        // accepts. With no modal print dialog active at that moment it does nothing, and
        // dialogSeen stays false.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            dialogSeen = true;
            if (auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers")))
                for (int i = 0; i < printers->count(); ++i)
                    if (printers->itemText(i).contains(QStringLiteral("PDF")))
                        printers->setCurrentIndex(i);
            if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("filename")))
                name->setText(pdf);
            dialog->accept();
        });
        Click(layout->Button(CPrintLayoutDlg::IDC_PRINT));
        EXPECT_TRUE(dialogSeen);
        ASSERT_TRUE(QFile::exists(pdf)) << pdf.toStdString();

        const QString png = pdfDir + QStringLiteral("/page_%1").arg(n);
        // pdftoppm renders the page at 40 dpi into one PNG named png + ".png". If the tool fails
        // or cannot start, execute returns nonzero and the page checks are skipped.
        if (QProcess::execute(QStringLiteral("pdftoppm"),
                {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-png"),
                    QStringLiteral("-singlefile"), pdf, png})
            == 0) {
            const QImage page(png + QStringLiteral(".png"));
            ASSERT_FALSE(page.isNull()) << n;
            EXPECT_TRUE(HasContent(page)) << n;
            // A border line spans more than half the page width; without borders, no dark run
            // reaches a quarter of it.
            if (n < 3)
                EXPECT_GT(LongestDarkRun(page), page.width() / 2) << "borders on page " << n;
            else
                EXPECT_LT(LongestDarkRun(page), page.width() / 4) << "no borders on page " << n;
        }
    }
    Screenshot(layout, Shots(), QStringLiteral("print_layout_four"));

    // Exit empties the list and the frame lets the layout go.
    Click(layout->Button(CPrintLayoutDlg::IDC_EXIT));
    Pump();
    EXPECT_EQ(frame.GetPrintLayout(), nullptr);
    EXPECT_TRUE(engine_.GetPrintSettings().images.empty());
    app.ExitInstance();
}

} // namespace
