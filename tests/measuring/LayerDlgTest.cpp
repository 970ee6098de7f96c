// The layer panel on the real engine and library: the layers a measuring tool needs, the
// check rules, deleting, naming, and the layer file saved, loaded and refused.
#include "MeasuringFixture.h"

#include "controls/SkinButton.h"
#include "controls/SkinEdit.h"
#include "picture/DataFolder.h"

#include <QTableWidget>

#include <fstream>

namespace measuring_test {
namespace {

using measuring::LayerListModel;

class LayerDlgTest : public MeasuringTest
{
protected:
    std::vector<QString> LibraryNames()
    {
        std::vector<QString> names;
        engine_->GetLayersName(names);
        return names;
    }
    std::vector<std::string> ListNames()
    {
        std::vector<std::string> names;
        for (const auto& row : layers_->List().Rows())
            names.push_back(row.name);
        return names;
    }
    void ClickId(int id) { Click(layers_->findChild<CSkinButton*>(QString::number(id))); }
    // Layers 0..3 with row 1 current.
    void FourLayers()
    {
        LoadPicture();
        layers_->EnsureLayers();
        layers_->SetNamePrompt([](QString&) { return true; });
        ClickId(CLayerDlg::IDC_NEW);
        ClickId(CLayerDlg::IDC_NEW);
        ASSERT_EQ(layers_->List().Count(), 4);
        layers_->OnCellButtonClicked(1, LayerListModel::kCurColumn);
    }
};

TEST_F(LayerDlgTest, EnsureLayersMakesADrawingLayerCurrent)
{
    layers_->EnsureLayers();
    EXPECT_EQ(ListNames(), (std::vector<std::string> {"Background", "Layer01"}));
    EXPECT_EQ(LibraryNames().size(), 2u);
    EXPECT_EQ(engine_->GetCurrentLayerIndex(), 1);
    EXPECT_TRUE(layers_->List().Row(1).current);
    EXPECT_FALSE(layers_->List().Row(0).current);

    // With the Background current, the next tool moves the current layer to row 1.
    layers_->OnCellButtonClicked(0, LayerListModel::kCurColumn);
    LoadPicture();
    layers_->OnCellButtonClicked(0, LayerListModel::kCurColumn);
    ASSERT_EQ(engine_->GetCurrentLayerIndex(), 0);
    layers_->EnsureLayers();
    EXPECT_EQ(engine_->GetCurrentLayerIndex(), 1);
    EXPECT_TRUE(layers_->List().Row(1).current);
    EXPECT_EQ(layers_->List().Count(), 2) << "no further layer";
}

TEST_F(LayerDlgTest, CheckRulesAndDeletingShiftRowsUp)
{
    FourLayers();
    // The current row cannot be hidden; row 0's Visible is ignored.
    layers_->OnCellButtonClicked(1, LayerListModel::kVisibleColumn);
    EXPECT_TRUE(layers_->List().Row(1).visible);
    layers_->OnCellButtonClicked(0, LayerListModel::kVisibleColumn);
    EXPECT_TRUE(layers_->List().Row(0).visible);
    EXPECT_TRUE(engine_->IsLayerVisible(0));
    layers_->OnCellButtonClicked(3, LayerListModel::kVisibleColumn);
    EXPECT_FALSE(layers_->List().Row(3).visible);
    EXPECT_FALSE(engine_->IsLayerVisible(3));

    // Deleting row 2: row 2 now shows the former row 3, hidden as it was.
    const std::string third = ListNames()[3];
    layers_->SelectRow(2);
    ClickId(CLayerDlg::IDC_DELETE);
    ASSERT_EQ(layers_->List().Count(), 3);
    EXPECT_EQ(ListNames()[2], third);
    EXPECT_FALSE(layers_->List().Row(2).visible);
    EXPECT_EQ(layers_->Table()->rowCount(), 3);
    EXPECT_EQ(LibraryNames().size(), 3u);

    // The Background is neither deleted nor renamed.
    std::vector<QString> shown;
    ScopedMessageBoxSink sink([&](const QString& text, UINT) {
        shown.push_back(text);
        return IDOK;
    });
    layers_->SelectRow(0);
    ClickId(CLayerDlg::IDC_DELETE);
    ClickId(CLayerDlg::IDC_RENAME);
    EXPECT_EQ(shown,
        (std::vector<QString> {QStringLiteral("Background layer can not be deleted."),
            QStringLiteral("Background can't be renamed!")}));
    EXPECT_EQ(layers_->List().Count(), 3);

    // An empty new name is refused; a rename reaches list and library.
    layers_->SetNamePrompt([](QString& name) {
        name.clear();
        return true;
    });
    ClickId(CLayerDlg::IDC_NEW);
    EXPECT_EQ(shown.back(), QStringLiteral("Please enter the layer name!"));
    EXPECT_EQ(layers_->List().Count(), 3);
    layers_->SetNamePrompt([](QString& name) {
        name = QStringLiteral("Nuclei");
        return true;
    });
    layers_->SelectRow(1);
    ClickId(CLayerDlg::IDC_RENAME);
    EXPECT_EQ(ListNames()[1], "Nuclei");
    EXPECT_EQ(LibraryNames()[1], QStringLiteral("Nuclei"));
}

TEST_F(LayerDlgTest, SaveLoadAndAMalformedFileRefused)
{
    EXPECT_EQ(layers_->PathEdit()->text().toStdString(), DataFolderPath() + "LayerInfo.txt");
    FourLayers();
    ASSERT_TRUE(engine_->SelectLineTool());
    engine_->GetMeasure()->OnLButtonDown({0, 0});
    engine_->GetMeasure()->OnMouseMove({30, 40});
    engine_->GetMeasure()->OnLButtonUp({30, 40});

    std::vector<QString> shown;
    ScopedMessageBoxSink sink([&](const QString& text, UINT) {
        shown.push_back(text);
        return IDOK;
    });
    const std::string file = folder_.File("layers.txt");
    layers_->PathEdit()->setText(QString::fromStdString(file));
    ClickId(CLayerDlg::IDC_SAVE);
    ASSERT_TRUE(shown.empty());
    const auto saved = ListNames();

    // Changes after the save are undone by the load.
    layers_->SelectRow(3);
    ClickId(CLayerDlg::IDC_DELETE);
    ASSERT_EQ(layers_->List().Count(), 3);
    ClickId(CLayerDlg::IDC_LOAD);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(ListNames(), saved);
    EXPECT_TRUE(layers_->List().Row(1).current);

    // A malformed file is refused and nothing changes.
    std::ofstream(folder_.File("bad.txt")) << "this is no layer file\n\x01\x02";
    layers_->PathEdit()->setText(QString::fromStdString(folder_.File("bad.txt")));
    ClickId(CLayerDlg::IDC_LOAD);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0],
        QStringLiteral("This file could not be read as a layer file; nothing was changed."));
    EXPECT_EQ(ListNames(), saved);
    EXPECT_EQ(LibraryNames().size(), saved.size());

    // A save into a missing folder is reported.
    layers_->PathEdit()->setText(QString::fromStdString(folder_.File("no/such/layers.txt")));
    ClickId(CLayerDlg::IDC_SAVE);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], QStringLiteral("The layers could not be saved to this file."));
}

} // namespace
} // namespace measuring_test
