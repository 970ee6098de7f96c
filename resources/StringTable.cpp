// The string table's entries, sorted by id for a binary search.
#include "resources/StringTable.h"

#include "resources/ResourceIds.h"

#include <algorithm>
#include <array>
#include <utility>

// The maker's registry key and web site are chosen when the program is built.
#ifndef QM_MAKER_KEY
#define QM_MAKER_KEY "Varrek"
#endif
#ifndef QM_MAKER_SITE
// The web address shown for IDS_WEB_SITE; a build can define QM_MAKER_SITE to replace this
// default, and like the other maker macros it must expand to a constant expression that can
// initialise a std::string_view inside the constexpr table below.
#define QM_MAKER_SITE "https://www.example.org/"
#endif
#ifndef QM_MAKER_PHONE
// Fallback for the phone line of the About text (IDS_ABOUT_PHONE), used only when the build has
// not already defined QM_MAKER_PHONE; the label is part of the value, so an override must carry
// its own label.
#define QM_MAKER_PHONE "Tel: +1 555 0100"
#endif
#ifndef QM_MAKER_EMAIL
// Fallback for the e-mail line of the About text (IDS_ABOUT_EMAIL); as with the phone line, the
// text is shown exactly as given, label included.
#define QM_MAKER_EMAIL "E-mail: support@example.org"
#endif

namespace {

// One row of the table: a numeric resource id and the UTF-8 text it names, kept together so a
// single sorted array serves both as the key list and as the value store.
struct Entry
{
    // The sort and search key; its value comes from ResourceIds.h, and only this number decides
    // where the entry must sit in kStrings.
    std::uint32_t id;
    // A view of a string literal, which lives for the whole program, so the view LoadResString
    // hands out stays valid after the call and needs no copy or owner.
    std::string_view text;
};

// std::to_array deduces the element count from the initializer, so adding or removing a row needs
// no size change. Rows must be in ascending order of the numeric id values, not of their names or
// of the order they were added. A new id goes where its number falls between its neighbours, or
// the static_assert below stops the build.
constexpr auto kStrings = std::to_array<Entry>({
    {IDR_MAINFRAME, "Quillmoor\n\nQuillmoor\n\n\nQuillmoor.Document\nQuillmoor Document"},
    {IDS_LISTEN_REGISTER_FAILED, "Register Camera Listen make a error, Register Fail!"},
    {IDS_LISTEN_UNREGISTER_FAILED, "UnRegister Camera Listen make a error, Unregister Fail!"},
    {IDS_ABOUT_VERSION, "Version 3.7"},
    {IDS_CLOSE_STILL_BUSY,
        "The camera is still busy saving a capture. Stop the capture and close Quillmoor now?\n"
        "Choose No to wait for the capture to end."},
    {IDS_ABOUT_PHONE, QM_MAKER_PHONE},
    {IDS_ABOUT_EMAIL, QM_MAKER_EMAIL},
    {IDS_STITCH_IMAGE, "StitchImage"},
    {IDS_SECTION_MAIN_CONTROL, "Main Control"},
    {IDS_SECTION_EXPOSURE_CONTROL, "Exposure Control"},
    {IDS_SECTION_TEMPERATURE, "Temperature"},
    {IDS_SECTION_PARAMETER, "Parameter"},
    {IDS_TRASH_FAILED, "The file could not be moved to the trash, so it stays in the list."},
    {IDS_NOTE_NOT_MOVED,
        "The file was renamed, but its note could not be stored under the new name; it stays "
        "under the old one."},
    {IDS_NOTE_NOT_STORED, "The note could not be stored."},
    {IDS_SECTION_IMAGE_PROCESSING, "Image Processing"},
    {IDS_SECTION_HDR_IMAGE, "HDR Image"},
    {IDS_SECTION_LABEL, "Label"},
    {IDS_SECTION_COUNTERS, "Compteurs"},
    {IDS_STITCH_PROGRESS_TITLE, "The progress of stitch images"},
    {IDS_STITCH_STATE, "State:"},
    {IDS_STITCH_WAITING, "Waiting, stitching images..."},
    {IDS_STITCH_SUCCESS, "Stitch image success!"},
    {IDS_STITCH_FAILURE, "Stitch image failure!"},
    {IDS_TIP_SHOW_SCALE_LINE, "Show Scale Line"},
    {IDS_TIP_CALIBRATE, "Calibrate"},
    {IDS_TIP_CALIBRATE_TABLE, "Calibrate Table"},
    {IDS_TIP_DECIMAL, "Decimal"},
    {IDS_TIP_MEASUREMENTS_LIST, "Measurements List"},
    {IDS_TIP_LAYER, "Layer"},
    {IDS_TIP_CLEAR_ALL, "Clear all"},
    {IDS_TIP_LOCK, "Lock"},
    {IDS_TIP_RULER, "Ruler"},
    {IDS_TIP_SELECT, "Select"},
    {IDS_TIP_LINE, "Line"},
    {IDS_TIP_PARALLEL, "Parallel"},
    {IDS_TIP_PERPENDICULAR, "Perpendicular"},
    {IDS_TIP_RECTANGLE, "Rectangle"},
    {IDS_TIP_TWO_POINT_CIRCLE, "2Point Circle"},
    {IDS_TIP_THREE_POINT_CIRCLE, "3Point Circle"},
    {IDS_TIP_DIAMETER_CIRCLE, "Diameter Circle"},
    {IDS_TIP_CONCENTRIC_CIRCLE, "Concentric Circle"},
    {IDS_TIP_POLYLINE, "Polyline"},
    {IDS_TIP_POLYGON, "Polygon"},
    {IDS_TIP_ARC, "Arc"},
    {IDS_TIP_ANGLE, "Angle"},
    {IDS_TIP_COUNT, "Count"},
    {IDS_TIP_ANNOTATE, "Annotate"},
    {IDS_TIP_DELETE_MEASUREMENT, "Delete"},
    {IDS_ASK_DELETE_MEASUREMENTS, "Are you sure to delete all measurements?"},
    {IDS_COUNT_EXPORT_FAILED, "The counts could not be written to this file."},
    {IDS_LAYER_ENTER_NAME, "Please enter the layer name!"},
    {IDS_LAYER_BACKGROUND_NO_DELETE, "Background layer can not be deleted."},
    {IDS_LAYER_BACKGROUND_NO_RENAME, "Background can't be renamed!"},
    {IDS_LAYER_SAVE_FAILED, "The layers could not be saved to this file."},
    {IDS_LAYER_LOAD_FAILED, "This file could not be read as a layer file; nothing was changed."},
    {IDS_PRINT_IMAGES_FULL, "Print images are full!"},
    {IDS_CAPTURE_NAME_REFUSED,
        "The capture was not started: choose a folder, and a file name without slashes, \"..\" "
        "or control characters."},
    {IDS_CAPTURE_REFUSED,
        "The capture was not started: the camera must be playing and no other capture or "
        "recording may be running."},
    {IDS_CAPTURE_SAVE_FAILED, "The picture could not be saved as %1: %2."},
    {IDS_SEQUENCE_SAVE_FAILED,
        "The sequence stopped after %3 of %4 pictures: %1 could not be saved (%2). The "
        "pictures saved before it are kept."},
    {IDS_RECORDING_SAVE_FAILED, "The recording could not be saved as %1: %2."},
    {IDS_RECORDING_CUT_SHORT,
        "The recording %1 was cut short (%2): it was kept with its first %3 frames."},
    {IDS_GROUP_NAME_EMPTY, "Group name cannot null!"},
    {IDS_GROUP_FULL, "Group full, cannot add!"},
    {IDS_GROUP_SAVED, "Save parameter successed!"},
    {IDS_GROUP_NOT_FOUND_LOAD, "Group not exists, cannot load!"},
    {IDS_GROUP_NOT_FOUND_DELETE, "Group not exists, cannot delete!"},
    {IDS_GROUP_ADD_REFUSED, "The camera did not accept a new group; nothing was saved."},
    {IDS_DEGREE_CELSIUS, "℃"},
    {IDS_WB_WIZARD_TITLE, "White Balance Wizard"},
    {IDS_WB_INTRO,
        "This wizard is for getting proper white balance. Settings must be initialized before "
        "carrying out the wizard. "},
    {IDS_WB_LIGHT,
        "Microscope settings\nPlease adjust the light intensity of microscope properly. If the "
        "illumination is too dark or too bright, proper white balance cannot be obtained.\nSome "
        "filters, such as blue filter, might be needed."},
    {IDS_WB_BLANK,
        "Move slide to blank area, away from specimen but still on glass.\nIf you use stereo "
        "microscope (epi-illumination), use white paper instead of specimen."},
    {IDS_WB_DONE, "White balance succeeded."},
    {IDS_WB_OVEREXPOSED,
        "White balance failed due to overexposure.\nPlease retry by reducing the light intensity "
        "of microscope, for example ND filter could be used. Or try to set exposure manually."},
    {IDS_WB_MANUAL, "Please set exposure manually, then get white balance again."},
    {IDS_WB_CANCEL, "Cancel"},
    {IDS_WB_INITIALIZE, "Initialize settings and continue"},
    {IDS_WB_NEXT, "Next"},
    {IDS_WB_GET, "Get white balance"},
    {IDS_WB_FINISH, "Finish"},
    {IDS_WB_RETRY, "Retry"},
    {IDS_WB_SET_EXPOSURE, "Set exposure manually"},
    {IDS_WB_CAMERA_STOPPED,
        "The camera is not running. Start the camera, then continue the wizard."},
    {IDS_TIP_FULL_SCREEN, "Full Screen"},
    {IDS_TIP_RESTORE, "Restore"},
    {IDS_TIP_FLIP_HORIZONTAL, "Flip Horizontal"},
    {IDS_TIP_FLIP_VERTICAL, "Flip Vertical"},
    {IDS_TIP_COMPARISON, "Comparison"},
    {IDS_TIP_BLACK_GROUND, "Black Ground"},
    {IDS_EXTEND_DOF_CAPTION, "Extend deep of field"},
    {IDS_EXTEND_DOF_TITLE, "Multi-focus image fusion"},
    {IDS_EXTEND_DOF_BROWSE, "Brower"},
    {IDS_EXTEND_DOF_ADD, "Add"},
    {IDS_EXTEND_DOF_DELETE, "Delete"},
    {IDS_EXTEND_DOF_ADD_ALL, "Add all"},
    {IDS_EXTEND_DOF_DELETE_ALL, "Delete all"},
    {IDS_EXTEND_DOF_FUSION, "Fusion"},
    {IDS_EXTEND_DOF_CANCEL, "Cancel"},
    {IDS_READ_IMAGE_FAILED, "Read image %1 failed."},
    {IDS_IMAGE_CANNOT_BE_ADDED, "%1 can't be added."},
    {IDS_IMAGE_SIZE_CHANGED,
        "%1 can't be fused: it can no longer be read at the size it was added with."},
    {IDS_FUSION_SAVE_FAILED, "The fused image could not be saved."},
    {IDS_HDR_BUTTON, "HDR"},
    {IDS_EXPOSURE_LOW, "Exposure Low:"},
    {IDS_EXPOSURE_HIGH, "Exposure High:"},
    {IDS_EXPOSURE_SUITABLE, "Exposure Suitable:"},
    {IDS_COMBINE_FAILED, "Combine the image failed!"},
    {IDS_FLUO_START, "Start"},
    {IDS_FLUO_CLOSE_ALL, "Close All"},
    {IDS_FLUO_POSITION, "Position:"},
    {IDS_FLUO_CURRENT, "Current:"},
    {IDS_FLUO_DYE_TYPE, "Dye Type:"},
    {IDS_FLUO_OPTIMIZE, "Optimize"},
    {IDS_FLUO_APPLY_COLOR, "Apply Color"},
    {IDS_FLUO_COMBINE_ALL, "Combine All"},
    {IDS_FLUO_NO_IMAGES, "No images!"},
    {IDS_SIZE_NOT_MATCH, "Size does not match!"},
    {IDS_FLUO_TOP_LEFT, "Top left"},
    {IDS_FLUO_TOP_RIGHT, "Top right"},
    {IDS_FLUO_BOTTOM_LEFT, "Buttom left"},
    {IDS_FLUO_BOTTOM_RIGHT, "Buttom right"},
    {IDS_FLUO_IMAGE, "Image:"},
    {IDS_FLUO_OPEN, "Open"},
    {IDS_FLUO_CLOSE, "Close"},
    {IDS_CALIBRATIONS_DAMAGED,
        "The calibration table %1 is damaged or cannot be read. The calibrations read from it "
        "are kept and the rest are left out; before the table is saved again, the file is kept "
        "beside it as a .bak file."},
    {IDS_GROUPS_FILE_UNREADABLE,
        "The parameter groups file %1 is damaged or cannot be read, so groups saved in it are "
        "missing. Before groups are saved again, the file is kept beside it as a .bak file."},
    {IDS_GROUPS_NOT_SAVED,
        "The parameter groups could not be written to %1; they are kept only until Quillmoor "
        "ends."},
    {IDS_SETTINGS_NOT_REGULAR,
        "The settings file %1 is not a regular file, so it is not read. Quillmoor runs with its "
        "default settings and does not save them this time."},
    {IDS_NOT_REGULAR_FILE, "%1 is not a regular file and cannot be opened."},
    {AFX_IDS_APP_TITLE, "Quillmoor"},
    {IDS_TAB_CAPTURE, "Capture"},
    {IDS_TAB_BROWSE, "Browse"},
    {IDS_TAB_IMAGE, "Image"},
    {IDS_FILE_NOT_EXISTS, "This file not exists!"},
    {IDS_SECTION_COLOR_CONTROL, "Color Control"},
    {IDS_SECTION_FILE_SAVE, "File Save"},
    {IDS_IMAGE_INFORMATION, "Image Information"},
    {IDS_PATH, "Path"},
    {IDS_VIDEO_COMPRESSOR_SETTINGS, "Video Compressor Settings"},
    {IDS_UNKNOWN_DEVICE, "Unknown Device"},
    {IDS_ABOUT, "About Quillmoor"},
    {IDS_PLAY, "   Play"},
    {IDS_STOP, "   Stop"},
    {IDS_ALREADY_RUNNING, "Quillmoor is running!"},
    {IDS_ATTENTION, "Attention"},
    {IDS_ASK_DELETE_IMAGE, "Do you want to delete the image?"},
    {IDS_MENU_DELETE, "Delete"},
    {IDS_NO_CAMERA, "No Camera!"},
    {IDS_CAMERA_INIT_FAILED, "Camera Initialization Failed!"},
    {IDS_HELP, "Help"},
    {IDS_HELP_FILE, "Quill_moor_En_3.7.pdf"},
    {IDS_ASK_SHOW_IMAGE, "Do you want to show the image?"},
    {IDS_ATTENTION_SHOW, "Attention"},
    {IDS_FORMAT_CANNOT_SHOW, "The format image can not show!"},
    {IDS_NO_COLOR_TEMPERATURE_AREA,
        "No color temperature area or color temperature had exposed to the area!"},
    {IDS_FLAT_FIELDING_FAILED, "FlatFielding failed!"},
    {IDS_TIP_ROTATE_RIGHT, "Rotate Right"},
    {IDS_TIP_ROTATE_LEFT, "Rotate Left"},
    {IDS_TIP_ZOOM_IN, "Zoom In"},
    {IDS_TIP_ZOOM_OUT, "Zoom Out"},
    {IDS_TIP_ZOOM_ACTUAL, "1:1"},
    {IDS_TIP_ZOOM_FIT, "Zoom Fit"},
    {IDS_TIP_MOVE, "Move"},
    {IDS_TIP_CROP, "Crop"},
    {IDS_TIP_DELETE, "Delete"},
    {IDS_TIP_UNDO, "Undo"},
    {IDS_TIP_PRINT, "Print"},
    {IDS_TIP_SAVE, "Save"},
    {IDS_TIP_SAVE_AS, "Save As"},
    {IDS_SECTION_FLUORESCENCE, "Fluorescence"},
    {IDS_MENU_CROP, "Crop"},
    {IDS_HELP_OPEN_FAILED, "Open the file of help failed!"},
    {IDS_CURRENT_PICTURE, "Current Picture:"},
    {IDS_REGISTRY_KEY, QM_MAKER_KEY},
    {IDS_ASK_RENAME_FILES, "Are you sure you want to rename files!"},
    {IDS_RENAME_EXISTS, "File already exists, cannot rename!"},
    {IDS_RENAME_FAILED, "Rename faild!"},
    {IDS_TIP_OPEN, "Open"},
    {IDS_FLUO_SYNTHESIS_INCOMPLETE, "Fluorescent synthesis is not complete!"},
    {IDS_CONTINUOUS_SHOOTING, "Continuous Shooting"},
    {IDS_VIDEO, "Video"},
    {IDS_UNIT_FRAME, "Frame"},
    {IDS_UNIT_SECONDS, "Sec"},
    {IDS_RULER_UNIT, "Unit:"},
    {IDS_WEB_SITE, QM_MAKER_SITE},
    {IDS_SELECT_DIRECTORY, "Select a directory"},
    {IDS_OPEN_IMAGE_FILE, "Open image file"},
    {IDS_SAVE_IMAGE_FILE, "Save image file"},
    {IDS_CHANNEL_RGB, "RGB"},
    {IDS_CHANNEL_B, "B"},
    {IDS_CHANNEL_G, "G"},
    {IDS_CHANNEL_R, "R"},
    {IDS_CHANNEL_GRAY, "Gray"},
    {IDS_EXPOSURE_LABEL, "Exposure:"},
    {IDS_GAIN_LABEL, "Gain:"},
    {IDS_SECTION_FLUORESCENCE_COLOR, "Fluorescence Color"},
    {IDS_ASK_SAVE_EDITED, "This picture is edited. Do you want to save?"},
    {IDS_AUTO_WB, "Auto WB"},
    {IDS_MANUAL_WB, "Manual WB"},
});

// Checked at compile time through the static_assert, so a misordered table never reaches
// LoadResString, whose binary search would silently miss entries on unsorted input.
constexpr bool IsSorted()
{
    // Compares each row with the one before it. Starting at 1 means a table with zero or one entry
    // counts as sorted. The strict >= test also rejects two equal ids side by side: ids 40, 40
    // give 40 >= 40 and return false.
    for (std::size_t i = 1; i < kStrings.size(); ++i)
        if (kStrings[i - 1].id >= kStrings[i].id)
            return false;
    // Reached only when every neighbouring pair rose strictly, which makes every id in the table
    // unique.
    return true;
}
// Turns a duplicate or out-of-order id into a build error instead of a string that quietly fails
// to load at run time.
static_assert(IsSorted(), "string ids must be unique and ascending");

} // namespace

// Looks the id up by binary search over the sorted kStrings, about eight comparisons for a table
// of this size. It returns an empty view for an id the table lacks rather than signalling an
// error, so callers receive no text to show in that case.
std::string_view LoadResString(std::uint32_t id)
{
    // The comparator takes an Entry on the left and the bare id on the right, the argument order
    // lower_bound uses. That lets the search run on the raw key without building a temporary
    // Entry. The result is the first row whose id is not less than the key. With rows 10, 20, 30 a
    // key of 20 lands on 20, a key of 25 lands on 30, and a key of 35 lands on end().
    const auto found = std::lower_bound(kStrings.begin(), kStrings.end(), id,
        [](const Entry& entry, std::uint32_t key) { return entry.id < key; });
    // Both checks are needed: end() means the id is larger than every row, and an id mismatch
    // means it fell into a gap. In the 10, 20, 30 example, 25 points at 30, so the mismatch gives
    // the empty view, while 20 returns its text.
    return found != kStrings.end() && found->id == id ? found->text : std::string_view {};
}
