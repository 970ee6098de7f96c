// The measurement tool bar's button table.
#include "measuring/MeasureToolTable.h"

#include "resources/ResourceIds.h"

namespace measuring {

namespace {

using K = ButtonKind;
using A = ButtonAction;

// Each skin set is normal n, pressed n + 1, hover n + 3 and disabled n + 2.
constexpr std::array<MeasureButton, kMeasureButtonCount> kButtons {{
    {1249, 1, 1, K::Check, IDS_TIP_SHOW_SCALE_LINE, A::ScaleLine, -1, -1, {522, 519, 521, 520}},
    {1228, 1, 22, K::Push, IDS_TIP_CALIBRATE, A::Calibrate, 0, -1, {559, 560, 562, 561}},
    {1229, 1, 43, K::Push, IDS_TIP_CALIBRATE_TABLE, A::CalibrateTable, 1, -1, {563, 564, 566, 565}},
    {1246, 1, 64, K::Push, IDS_TIP_DECIMAL, A::Decimal, 19, -1, {555, 556, 558, 557}},
    {1231, 1, 85, K::Push, IDS_TIP_MEASUREMENTS_LIST, A::MeasurementsList, 13, -1,
        {567, 568, 570, 569}},
    {1425, 1, 106, K::Push, IDS_TIP_LAYER, A::Layer, -1, -1, {664, 669, 663, 670}},
    {1426, 1, 127, K::Push, IDS_TIP_CLEAR_ALL, A::ClearAll, -1, -1, {668, 665, 667, 666}},
    {1026, 1, 147, K::Check, IDS_TIP_LOCK, A::Lock, -1, -1, {507, 508, 510, 509}},
    {1245, 1, 167, K::Check, IDS_TIP_RULER, A::Ruler, -1, -1, {672, 673, 675, 674}},
    {1247, 28, 1, K::Check, IDS_TIP_SELECT, A::Select, 10, 0, {481, 482, 484, 483}},
    {1227, 28, 22, K::Check, IDS_TIP_LINE, A::Tool, 2, 1, {485, 486, 488, 487}},
    {1232, 28, 43, K::Check, IDS_TIP_PARALLEL, A::Tool, 20, 11, {489, 490, 492, 491}},
    {1233, 28, 64, K::Check, IDS_TIP_PERPENDICULAR, A::Tool, 23, 14, {499, 500, 502, 501}},
    {1234, 28, 85, K::Check, IDS_TIP_RECTANGLE, A::Tool, 3, 2, {511, 512, 514, 513}},
    {1235, 28, 107, K::Check, IDS_TIP_TWO_POINT_CIRCLE, A::Tool, 4, 10, {523, 524, 526, 525}},
    {1236, 28, 126, K::Check, IDS_TIP_THREE_POINT_CIRCLE, A::Tool, 5, 3, {527, 528, 530, 529}},
    {1237, 28, 147, K::Check, IDS_TIP_DIAMETER_CIRCLE, A::Tool, 21, 12, {531, 532, 534, 533}},
    {1238, 50, 1, K::Check, IDS_TIP_CONCENTRIC_CIRCLE, A::Tool, 22, 13, {535, 536, 538, 537}},
    {1453, 50, 22, K::Check, IDS_TIP_POLYLINE, A::Tool, 24, 15, {689, 690, 692, 691}},
    {1239, 50, 42, K::Check, IDS_TIP_POLYGON, A::Tool, 6, 4, {515, 516, 518, 517}},
    {1243, 50, 63, K::Check, IDS_TIP_ARC, A::Tool, 18, 9, {543, 544, 546, 545}},
    {1240, 50, 84, K::Check, IDS_TIP_ANGLE, A::Tool, 7, 5, {539, 540, 542, 541}},
    {1241, 50, 105, K::Check, IDS_TIP_COUNT, A::Tool, 8, 6, {547, 548, 550, 549}},
    {1244, 50, 126, K::Check, IDS_TIP_ANNOTATE, A::Tool, 9, 7, {551, 552, 554, 553}},
    {1242, 50, 146, K::Check, IDS_TIP_DELETE_MEASUREMENT, A::Tool, 15, 8, {503, 504, 506, 505}},
}};

} // namespace

// The array order is the shared index that buttons_, checks_ and every lookup here rely on.
const std::array<MeasureButton, kMeasureButtonCount>& MeasureButtons()
{
    return kButtons;
}

// This is a linear scan of the 25 rows. The ids in the table are all distinct, so at most one row
// matches; for example, id 1247 gives index 9, the Select button.
std::optional<int> ButtonIndexForId(int id)
{
    for (int i = 0; i < kMeasureButtonCount; ++i)
        if (kButtons[std::size_t(i)].id == id)
            return i;
    return std::nullopt;
}

// Outside measure mode no button is ticked, whatever the item.
std::optional<int> ButtonToTick(unsigned item, bool measureMode)
{
    if (!measureMode)
        return std::nullopt;
    // Rows with itemCode -1 are skipped before the unsigned cast; otherwise -1 would become the
    // largest unsigned value and could match. The item codes are distinct, so item 0 gives index 9
    // (Select), item 7 gives 23 (Annotate), and items 16 and above give none.
    for (int i = 0; i < kMeasureButtonCount; ++i)
        if (kButtons[std::size_t(i)].itemCode >= 0
            && unsigned(kButtons[std::size_t(i)].itemCode) == item)
            return i;
    return std::nullopt;
}

} // namespace measuring
