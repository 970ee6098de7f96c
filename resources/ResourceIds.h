// Numeric ids of the string table and of the bitmap resources that skin the controls.
#pragma once

#include <array>
#include <cstdint>

// String ids. Most are the program's historical ids, which other tools and the
// translations key on, so they never change. Texts that never had an id take
// theirs from the program-own range below, which no historical id falls into.
inline constexpr std::uint32_t kOwnStringIdFirst = 50000;
// Inclusive bound, so the range holds 1000 ids. The highest id named below is 50804, and every
// fixed id lies outside the range (128, 57344 and 61446 upward). A new text takes an unnamed value
// inside it and must also be added to kAllStringIds, or nothing that walks that array will check
// it has a text.
inline constexpr std::uint32_t kOwnStringIdLast = 50999;

// 128 is the lowest string id in this file. Together with 57344, it is one of the two fixed ids
// that sit outside the block starting at 61446.
inline constexpr std::uint32_t IDR_MAINFRAME = 128; // document string of the single template
// 57344 is 0xE000. It lies above the program-own range and below the block that starts at 61446.
inline constexpr std::uint32_t AFX_IDS_APP_TITLE = 57344;

// The three tab captions take the consecutive ids 61446..61448. The fixed ids from here to 61619
// rise line by line but leave gaps, such as 61450, 61451 and 61453. Those gaps lie outside
// kOwnStringIdFirst..kOwnStringIdLast, so new texts do not take them.
inline constexpr std::uint32_t IDS_TAB_CAPTURE = 61446;
inline constexpr std::uint32_t IDS_TAB_BROWSE = 61447;
inline constexpr std::uint32_t IDS_TAB_IMAGE = 61448;
inline constexpr std::uint32_t IDS_FILE_NOT_EXISTS = 61449;
// Section titles that have a fixed id keep it here. The Capture page's other titles are at
// 50100..50103 and the Image page's at 50300..50303, so one page draws its titles from both
// ranges.
inline constexpr std::uint32_t IDS_SECTION_COLOR_CONTROL = 61452;
inline constexpr std::uint32_t IDS_SECTION_FILE_SAVE = 61454;
inline constexpr std::uint32_t IDS_IMAGE_INFORMATION = 61455;
inline constexpr std::uint32_t IDS_PATH = 61456;
inline constexpr std::uint32_t IDS_VIDEO_COMPRESSOR_SETTINGS = 61461;
inline constexpr std::uint32_t IDS_UNKNOWN_DEVICE = 61462;
inline constexpr std::uint32_t IDS_ABOUT = 61467;
inline constexpr std::uint32_t IDS_PLAY = 61474;
// IDS_PLAY and IDS_STOP are adjacent, 61474 and 61475, and each keeps its own text.
inline constexpr std::uint32_t IDS_STOP = 61475;
inline constexpr std::uint32_t IDS_ALREADY_RUNNING = 61476;
inline constexpr std::uint32_t IDS_ATTENTION = 61477;
inline constexpr std::uint32_t IDS_ASK_DELETE_IMAGE = 61478;
inline constexpr std::uint32_t IDS_MENU_DELETE = 61479;
inline constexpr std::uint32_t IDS_NO_CAMERA = 61480;
inline constexpr std::uint32_t IDS_CAMERA_INIT_FAILED = 61481;
inline constexpr std::uint32_t IDS_HELP = 61482;
inline constexpr std::uint32_t IDS_HELP_FILE = 61483;
inline constexpr std::uint32_t IDS_ASK_SHOW_IMAGE = 61487;
// IDS_ATTENTION_SHOW (61488) is a separate id from IDS_ATTENTION (61477), so the two texts can
// differ.
inline constexpr std::uint32_t IDS_ATTENTION_SHOW = 61488;
inline constexpr std::uint32_t IDS_FORMAT_CANNOT_SHOW = 61489;
inline constexpr std::uint32_t IDS_NO_COLOR_TEMPERATURE_AREA = 61490;
inline constexpr std::uint32_t IDS_FLAT_FIELDING_FAILED = 61491;
// The tool tip ids run without a gap from 61492 to 61504, thirteen ids in all. The open tip sits
// apart at 61533, and the live tool bar's further tips are at 50640..50645.
inline constexpr std::uint32_t IDS_TIP_ROTATE_RIGHT = 61492;
inline constexpr std::uint32_t IDS_TIP_ROTATE_LEFT = 61493;
inline constexpr std::uint32_t IDS_TIP_ZOOM_IN = 61494;
inline constexpr std::uint32_t IDS_TIP_ZOOM_OUT = 61495;
inline constexpr std::uint32_t IDS_TIP_ZOOM_ACTUAL = 61496;
inline constexpr std::uint32_t IDS_TIP_ZOOM_FIT = 61497;
inline constexpr std::uint32_t IDS_TIP_MOVE = 61498;
inline constexpr std::uint32_t IDS_TIP_CROP = 61499;
// IDS_TIP_DELETE, IDS_MENU_DELETE (61479) and IDS_TIP_DELETE_MEASUREMENT (50424) are three
// distinct ids. A tip, a menu item and a measuring tool can therefore word "delete" differently.
inline constexpr std::uint32_t IDS_TIP_DELETE = 61500;
inline constexpr std::uint32_t IDS_TIP_UNDO = 61501;
inline constexpr std::uint32_t IDS_TIP_PRINT = 61502;
inline constexpr std::uint32_t IDS_TIP_SAVE = 61503;
inline constexpr std::uint32_t IDS_TIP_SAVE_AS = 61504;
inline constexpr std::uint32_t IDS_SECTION_FLUORESCENCE = 61505;
// The crop menu text (61509) and the crop tip (61499) are separate ids.
inline constexpr std::uint32_t IDS_MENU_CROP = 61509;
inline constexpr std::uint32_t IDS_HELP_OPEN_FAILED = 61511;
inline constexpr std::uint32_t IDS_CURRENT_PICTURE = 61528;
inline constexpr std::uint32_t IDS_REGISTRY_KEY = 61529;
inline constexpr std::uint32_t IDS_ASK_RENAME_FILES = 61530;
inline constexpr std::uint32_t IDS_RENAME_EXISTS = 61531;
inline constexpr std::uint32_t IDS_RENAME_FAILED = 61532;
inline constexpr std::uint32_t IDS_TIP_OPEN = 61533;
// This fluorescence text keeps a fixed id. The other fluorescence texts are in the program-own
// range at 50718..50734.
inline constexpr std::uint32_t IDS_FLUO_SYNTHESIS_INCOMPLETE = 61546;
// 61547..61550 are consecutive: two capture-mode names followed by two unit texts.
inline constexpr std::uint32_t IDS_CONTINUOUS_SHOOTING = 61547;
inline constexpr std::uint32_t IDS_VIDEO = 61548;
inline constexpr std::uint32_t IDS_UNIT_FRAME = 61549;
inline constexpr std::uint32_t IDS_UNIT_SECONDS = 61550;
inline constexpr std::uint32_t IDS_RULER_UNIT = 61574;
inline constexpr std::uint32_t IDS_WEB_SITE = 61576;
inline constexpr std::uint32_t IDS_SELECT_DIRECTORY = 61581;
inline constexpr std::uint32_t IDS_OPEN_IMAGE_FILE = 61582;
inline constexpr std::uint32_t IDS_SAVE_IMAGE_FILE = 61583;
// The five channel names take 61597..61601 in the order RGB, B, G, R, gray. An offset from
// IDS_CHANNEL_RGB therefore maps 0..4 to that order; for example, +2 gives IDS_CHANNEL_G (61599).
inline constexpr std::uint32_t IDS_CHANNEL_RGB = 61597;
inline constexpr std::uint32_t IDS_CHANNEL_B = 61598;
inline constexpr std::uint32_t IDS_CHANNEL_G = 61599;
inline constexpr std::uint32_t IDS_CHANNEL_R = 61600;
inline constexpr std::uint32_t IDS_CHANNEL_GRAY = 61601;
// The exposure and gain labels are adjacent, 61608 and 61609.
inline constexpr std::uint32_t IDS_EXPOSURE_LABEL = 61608;
inline constexpr std::uint32_t IDS_GAIN_LABEL = 61609;
inline constexpr std::uint32_t IDS_SECTION_FLUORESCENCE_COLOR = 61611;
inline constexpr std::uint32_t IDS_ASK_SAVE_EDITED = 61617;
inline constexpr std::uint32_t IDS_AUTO_WB = 61618;
// 61619 is the highest string id in the file.
inline constexpr std::uint32_t IDS_MANUAL_WB = 61619;

// Program-own ids (kOwnStringIdFirst..kOwnStringIdLast).
inline constexpr std::uint32_t IDS_LISTEN_REGISTER_FAILED = 50000;
// The first block holds 50000..50003. The values 50004..50009 are not named here.
inline constexpr std::uint32_t IDS_LISTEN_UNREGISTER_FAILED = 50001;
inline constexpr std::uint32_t IDS_ABOUT_VERSION = 50002;
// This is the last of the consecutive ids at the start of the range.
inline constexpr std::uint32_t IDS_CLOSE_STILL_BUSY = 50003;
// The About box's telephone and e-mail lines (build settings, as the web site).
inline constexpr std::uint32_t IDS_ABOUT_PHONE = 50010;
// The About box's phone and e-mail lines are 50010 and 50011. The values 50012..50019 are not
// named here.
inline constexpr std::uint32_t IDS_ABOUT_EMAIL = 50011;
inline constexpr std::uint32_t IDS_STITCH_IMAGE = 50020; // the stitching result's base name
// Browsing.
inline constexpr std::uint32_t IDS_TRASH_FAILED = 50200;
// 50201, between IDS_TRASH_FAILED and this id, has no name in this file.
inline constexpr std::uint32_t IDS_NOTE_NOT_MOVED = 50202;
inline constexpr std::uint32_t IDS_NOTE_NOT_STORED = 50203;
// The Image page: section titles that had no id of their own, and the stitching texts.
inline constexpr std::uint32_t IDS_SECTION_IMAGE_PROCESSING = 50300;
// The four section titles run 50300..50303. The stitching texts start after a gap, at 50310.
inline constexpr std::uint32_t IDS_SECTION_HDR_IMAGE = 50301;
inline constexpr std::uint32_t IDS_SECTION_LABEL = 50302;
inline constexpr std::uint32_t IDS_SECTION_COUNTERS = 50303;
// The stitching texts run 50310..50314. The stitching result's base name sits apart, at 50020 in
// the first block.
inline constexpr std::uint32_t IDS_STITCH_PROGRESS_TITLE = 50310;
inline constexpr std::uint32_t IDS_STITCH_STATE = 50311;
inline constexpr std::uint32_t IDS_STITCH_WAITING = 50312;
inline constexpr std::uint32_t IDS_STITCH_SUCCESS = 50313;
inline constexpr std::uint32_t IDS_STITCH_FAILURE = 50314;
// Depth of field, HDR and fluorescence combining.
inline constexpr std::uint32_t IDS_EXTEND_DOF_CAPTION = 50700;
// The 50700 block runs 50700..50734 without a gap across the depth-of-field, HDR, combining and
// fluorescence texts. A new text inside it would therefore shift nothing only if given 50735 or
// above.
inline constexpr std::uint32_t IDS_EXTEND_DOF_TITLE = 50701;
inline constexpr std::uint32_t IDS_EXTEND_DOF_BROWSE = 50702;
inline constexpr std::uint32_t IDS_EXTEND_DOF_ADD = 50703;
inline constexpr std::uint32_t IDS_EXTEND_DOF_DELETE = 50704;
inline constexpr std::uint32_t IDS_EXTEND_DOF_ADD_ALL = 50705;
inline constexpr std::uint32_t IDS_EXTEND_DOF_DELETE_ALL = 50706;
inline constexpr std::uint32_t IDS_EXTEND_DOF_FUSION = 50707;
inline constexpr std::uint32_t IDS_EXTEND_DOF_CANCEL = 50708;
inline constexpr std::uint32_t IDS_READ_IMAGE_FAILED = 50709;
inline constexpr std::uint32_t IDS_IMAGE_CANNOT_BE_ADDED = 50710;
inline constexpr std::uint32_t IDS_IMAGE_SIZE_CHANGED = 50711;
inline constexpr std::uint32_t IDS_FUSION_SAVE_FAILED = 50712;
// The HDR texts are 50713..50716 inside the 50700 block: the button caption, then three exposure
// verdicts.
inline constexpr std::uint32_t IDS_HDR_BUTTON = 50713;
inline constexpr std::uint32_t IDS_EXPOSURE_LOW = 50714;
inline constexpr std::uint32_t IDS_EXPOSURE_HIGH = 50715;
inline constexpr std::uint32_t IDS_EXPOSURE_SUITABLE = 50716;
inline constexpr std::uint32_t IDS_COMBINE_FAILED = 50717;
// The fluorescence texts here run 50718..50734. Their fixed-id sibling
// IDS_FLUO_SYNTHESIS_INCOMPLETE stays at 61546.
inline constexpr std::uint32_t IDS_FLUO_START = 50718;
inline constexpr std::uint32_t IDS_FLUO_CLOSE_ALL = 50719;
inline constexpr std::uint32_t IDS_FLUO_POSITION = 50720;
inline constexpr std::uint32_t IDS_FLUO_CURRENT = 50721;
inline constexpr std::uint32_t IDS_FLUO_DYE_TYPE = 50722;
inline constexpr std::uint32_t IDS_FLUO_OPTIMIZE = 50723;
inline constexpr std::uint32_t IDS_FLUO_APPLY_COLOR = 50724;
inline constexpr std::uint32_t IDS_FLUO_COMBINE_ALL = 50725;
inline constexpr std::uint32_t IDS_FLUO_NO_IMAGES = 50726;
inline constexpr std::uint32_t IDS_SIZE_NOT_MATCH = 50727;
// The four corner texts are consecutive, 50728..50731, in the order top left, top right, bottom
// left, bottom right.
inline constexpr std::uint32_t IDS_FLUO_TOP_LEFT = 50728;
inline constexpr std::uint32_t IDS_FLUO_TOP_RIGHT = 50729;
inline constexpr std::uint32_t IDS_FLUO_BOTTOM_LEFT = 50730;
inline constexpr std::uint32_t IDS_FLUO_BOTTOM_RIGHT = 50731;
inline constexpr std::uint32_t IDS_FLUO_IMAGE = 50732;
inline constexpr std::uint32_t IDS_FLUO_OPEN = 50733;
inline constexpr std::uint32_t IDS_FLUO_CLOSE = 50734;
// Files the program reads that are damaged, unreadable or no regular files.
inline constexpr std::uint32_t IDS_CALIBRATIONS_DAMAGED = 50800;
// 50800..50804 are the highest program-own values, 195 below kOwnStringIdLast.
inline constexpr std::uint32_t IDS_GROUPS_FILE_UNREADABLE = 50801;
inline constexpr std::uint32_t IDS_GROUPS_NOT_SAVED = 50802;
inline constexpr std::uint32_t IDS_SETTINGS_NOT_REGULAR = 50803;
inline constexpr std::uint32_t IDS_NOT_REGULAR_FILE = 50804;

// Measuring panels and the print layout.
inline constexpr std::uint32_t IDS_TIP_SHOW_SCALE_LINE = 50400;
// The blocks are not declared in numeric order. The 50400 block follows the 50800 one, and 50100
// comes later still, so the whole file has to be checked before a value is taken.
inline constexpr std::uint32_t IDS_TIP_CALIBRATE = 50401;
inline constexpr std::uint32_t IDS_TIP_CALIBRATE_TABLE = 50402;
inline constexpr std::uint32_t IDS_TIP_DECIMAL = 50403;
inline constexpr std::uint32_t IDS_TIP_MEASUREMENTS_LIST = 50404;
inline constexpr std::uint32_t IDS_TIP_LAYER = 50405;
inline constexpr std::uint32_t IDS_TIP_CLEAR_ALL = 50406;
inline constexpr std::uint32_t IDS_TIP_LOCK = 50407;
inline constexpr std::uint32_t IDS_TIP_RULER = 50408;
inline constexpr std::uint32_t IDS_TIP_SELECT = 50409;
inline constexpr std::uint32_t IDS_TIP_LINE = 50410;
inline constexpr std::uint32_t IDS_TIP_PARALLEL = 50411;
inline constexpr std::uint32_t IDS_TIP_PERPENDICULAR = 50412;
inline constexpr std::uint32_t IDS_TIP_RECTANGLE = 50413;
inline constexpr std::uint32_t IDS_TIP_TWO_POINT_CIRCLE = 50414;
inline constexpr std::uint32_t IDS_TIP_THREE_POINT_CIRCLE = 50415;
inline constexpr std::uint32_t IDS_TIP_DIAMETER_CIRCLE = 50416;
inline constexpr std::uint32_t IDS_TIP_CONCENTRIC_CIRCLE = 50417;
inline constexpr std::uint32_t IDS_TIP_POLYLINE = 50418;
inline constexpr std::uint32_t IDS_TIP_POLYGON = 50419;
inline constexpr std::uint32_t IDS_TIP_ARC = 50420;
inline constexpr std::uint32_t IDS_TIP_ANGLE = 50421;
inline constexpr std::uint32_t IDS_TIP_COUNT = 50422;
inline constexpr std::uint32_t IDS_TIP_ANNOTATE = 50423;
inline constexpr std::uint32_t IDS_TIP_DELETE_MEASUREMENT = 50424;
// After the tool tips (50400..50424), the measuring texts continue at 50425 with prompts and
// failures.
inline constexpr std::uint32_t IDS_ASK_DELETE_MEASUREMENTS = 50425;
inline constexpr std::uint32_t IDS_COUNT_EXPORT_FAILED = 50426;
inline constexpr std::uint32_t IDS_LAYER_ENTER_NAME = 50427;
inline constexpr std::uint32_t IDS_LAYER_BACKGROUND_NO_DELETE = 50428;
inline constexpr std::uint32_t IDS_LAYER_BACKGROUND_NO_RENAME = 50429;
inline constexpr std::uint32_t IDS_LAYER_SAVE_FAILED = 50430;
inline constexpr std::uint32_t IDS_LAYER_LOAD_FAILED = 50431;
// The print layout's one text closes the measuring block at 50432.
inline constexpr std::uint32_t IDS_PRINT_IMAGES_FULL = 50432;
// Why the camera manager refused a capture.
inline constexpr std::uint32_t IDS_CAPTURE_NAME_REFUSED = 50470;
// The capture refusals and lost-file texts share 50470..50475, above the measuring block's end at
// 50432.
inline constexpr std::uint32_t IDS_CAPTURE_REFUSED = 50471;
// Why a capture lost a file, or a recording was cut short.
inline constexpr std::uint32_t IDS_CAPTURE_SAVE_FAILED = 50472;
inline constexpr std::uint32_t IDS_SEQUENCE_SAVE_FAILED = 50473;
inline constexpr std::uint32_t IDS_RECORDING_SAVE_FAILED = 50474;
// 50475 is the last id of the capture block.
inline constexpr std::uint32_t IDS_RECORDING_CUT_SHORT = 50475;

// Tool tips of the live tool bar that had no id of their own.
inline constexpr std::uint32_t IDS_TIP_FULL_SCREEN = 50640;
// The block 50640..50645 sits between the groups and white-balance block (50600..50621) and the
// 50700 block.
inline constexpr std::uint32_t IDS_TIP_RESTORE = 50641;
inline constexpr std::uint32_t IDS_TIP_FLIP_HORIZONTAL = 50642;
inline constexpr std::uint32_t IDS_TIP_FLIP_VERTICAL = 50643;
inline constexpr std::uint32_t IDS_TIP_COMPARISON = 50644;
inline constexpr std::uint32_t IDS_TIP_BLACK_GROUND = 50645;

// Section titles of the Capture page that had no id of their own.
inline constexpr std::uint32_t IDS_SECTION_MAIN_CONTROL = 50100;
// The Capture page titles, 50100..50103, have the lowest block after the first one, though they
// are declared near the end of the file.
inline constexpr std::uint32_t IDS_SECTION_EXPOSURE_CONTROL = 50101;
inline constexpr std::uint32_t IDS_SECTION_TEMPERATURE = 50102;
inline constexpr std::uint32_t IDS_SECTION_PARAMETER = 50103;

// The parameter groups, cooling and white-balance texts of the Capture page.
inline constexpr std::uint32_t IDS_GROUP_NAME_EMPTY = 50600;
// The groups, cooling and white-balance texts run 50600..50621 without a gap. The degree sign
// text, 50606, sits between the group texts and the wizard texts.
inline constexpr std::uint32_t IDS_GROUP_FULL = 50601;
inline constexpr std::uint32_t IDS_GROUP_SAVED = 50602;
inline constexpr std::uint32_t IDS_GROUP_NOT_FOUND_LOAD = 50603;
inline constexpr std::uint32_t IDS_GROUP_NOT_FOUND_DELETE = 50604;
inline constexpr std::uint32_t IDS_GROUP_ADD_REFUSED = 50605;
inline constexpr std::uint32_t IDS_DEGREE_CELSIUS = 50606;
// The white-balance wizard texts are 50607..50621, the title first.
inline constexpr std::uint32_t IDS_WB_WIZARD_TITLE = 50607;
inline constexpr std::uint32_t IDS_WB_INTRO = 50608;
inline constexpr std::uint32_t IDS_WB_LIGHT = 50609;
inline constexpr std::uint32_t IDS_WB_BLANK = 50610;
inline constexpr std::uint32_t IDS_WB_DONE = 50611;
inline constexpr std::uint32_t IDS_WB_OVEREXPOSED = 50612;
inline constexpr std::uint32_t IDS_WB_MANUAL = 50613;
inline constexpr std::uint32_t IDS_WB_CANCEL = 50614;
inline constexpr std::uint32_t IDS_WB_INITIALIZE = 50615;
inline constexpr std::uint32_t IDS_WB_NEXT = 50616;
inline constexpr std::uint32_t IDS_WB_GET = 50617;
inline constexpr std::uint32_t IDS_WB_FINISH = 50618;
inline constexpr std::uint32_t IDS_WB_RETRY = 50619;
inline constexpr std::uint32_t IDS_WB_SET_EXPOSURE = 50620;
inline constexpr std::uint32_t IDS_WB_CAMERA_STOPPED = 50621;

// Every string id above, so a test can prove each one has its text.
inline constexpr auto kAllStringIds = std::to_array<std::uint32_t>({
    IDR_MAINFRAME,
    AFX_IDS_APP_TITLE,
    IDS_TAB_CAPTURE,
    IDS_TAB_BROWSE,
    IDS_TAB_IMAGE,
    IDS_FILE_NOT_EXISTS,
    IDS_SECTION_COLOR_CONTROL,
    IDS_SECTION_FILE_SAVE,
    IDS_IMAGE_INFORMATION,
    IDS_PATH,
    IDS_VIDEO_COMPRESSOR_SETTINGS,
    IDS_UNKNOWN_DEVICE,
    IDS_ABOUT,
    IDS_PLAY,
    IDS_STOP,
    IDS_ALREADY_RUNNING,
    IDS_ATTENTION,
    IDS_ASK_DELETE_IMAGE,
    IDS_MENU_DELETE,
    IDS_NO_CAMERA,
    IDS_CAMERA_INIT_FAILED,
    IDS_HELP,
    IDS_HELP_FILE,
    IDS_ASK_SHOW_IMAGE,
    IDS_ATTENTION_SHOW,
    IDS_FORMAT_CANNOT_SHOW,
    IDS_NO_COLOR_TEMPERATURE_AREA,
    IDS_FLAT_FIELDING_FAILED,
    IDS_TIP_ROTATE_RIGHT,
    IDS_TIP_ROTATE_LEFT,
    IDS_TIP_ZOOM_IN,
    IDS_TIP_ZOOM_OUT,
    IDS_TIP_ZOOM_ACTUAL,
    IDS_TIP_ZOOM_FIT,
    IDS_TIP_MOVE,
    IDS_TIP_CROP,
    IDS_TIP_DELETE,
    IDS_TIP_UNDO,
    IDS_TIP_PRINT,
    IDS_TIP_SAVE,
    IDS_TIP_SAVE_AS,
    IDS_SECTION_FLUORESCENCE,
    IDS_MENU_CROP,
    IDS_HELP_OPEN_FAILED,
    IDS_CURRENT_PICTURE,
    IDS_REGISTRY_KEY,
    IDS_ASK_RENAME_FILES,
    IDS_RENAME_EXISTS,
    IDS_RENAME_FAILED,
    IDS_TIP_OPEN,
    IDS_FLUO_SYNTHESIS_INCOMPLETE,
    IDS_CONTINUOUS_SHOOTING,
    IDS_VIDEO,
    IDS_UNIT_FRAME,
    IDS_UNIT_SECONDS,
    IDS_RULER_UNIT,
    IDS_WEB_SITE,
    IDS_SELECT_DIRECTORY,
    IDS_OPEN_IMAGE_FILE,
    IDS_SAVE_IMAGE_FILE,
    IDS_CHANNEL_RGB,
    IDS_CHANNEL_B,
    IDS_CHANNEL_G,
    IDS_CHANNEL_R,
    IDS_CHANNEL_GRAY,
    IDS_EXPOSURE_LABEL,
    IDS_GAIN_LABEL,
    IDS_SECTION_FLUORESCENCE_COLOR,
    IDS_ASK_SAVE_EDITED,
    IDS_AUTO_WB,
    IDS_MANUAL_WB,
    IDS_LISTEN_REGISTER_FAILED,
    IDS_LISTEN_UNREGISTER_FAILED,
    IDS_ABOUT_VERSION,
    IDS_CLOSE_STILL_BUSY,
    IDS_ABOUT_PHONE,
    IDS_ABOUT_EMAIL,
    IDS_STITCH_IMAGE,
    IDS_SECTION_MAIN_CONTROL,
    IDS_SECTION_EXPOSURE_CONTROL,
    IDS_SECTION_TEMPERATURE,
    IDS_SECTION_PARAMETER,
    IDS_GROUP_NAME_EMPTY,
    IDS_GROUP_FULL,
    IDS_GROUP_SAVED,
    IDS_GROUP_NOT_FOUND_LOAD,
    IDS_GROUP_NOT_FOUND_DELETE,
    IDS_GROUP_ADD_REFUSED,
    IDS_DEGREE_CELSIUS,
    IDS_WB_WIZARD_TITLE,
    IDS_WB_INTRO,
    IDS_WB_LIGHT,
    IDS_WB_BLANK,
    IDS_WB_DONE,
    IDS_WB_OVEREXPOSED,
    IDS_WB_MANUAL,
    IDS_WB_CANCEL,
    IDS_WB_INITIALIZE,
    IDS_WB_NEXT,
    IDS_WB_GET,
    IDS_WB_FINISH,
    IDS_WB_RETRY,
    IDS_WB_SET_EXPOSURE,
    IDS_WB_CAMERA_STOPPED,
    IDS_TRASH_FAILED,
    IDS_NOTE_NOT_MOVED,
    IDS_NOTE_NOT_STORED,
    IDS_SECTION_IMAGE_PROCESSING,
    IDS_SECTION_HDR_IMAGE,
    IDS_SECTION_LABEL,
    IDS_SECTION_COUNTERS,
    IDS_STITCH_PROGRESS_TITLE,
    IDS_STITCH_STATE,
    IDS_STITCH_WAITING,
    IDS_STITCH_SUCCESS,
    IDS_STITCH_FAILURE,
    IDS_EXTEND_DOF_CAPTION,
    IDS_EXTEND_DOF_TITLE,
    IDS_EXTEND_DOF_BROWSE,
    IDS_EXTEND_DOF_ADD,
    IDS_EXTEND_DOF_DELETE,
    IDS_EXTEND_DOF_ADD_ALL,
    IDS_EXTEND_DOF_DELETE_ALL,
    IDS_EXTEND_DOF_FUSION,
    IDS_EXTEND_DOF_CANCEL,
    IDS_READ_IMAGE_FAILED,
    IDS_IMAGE_CANNOT_BE_ADDED,
    IDS_IMAGE_SIZE_CHANGED,
    IDS_FUSION_SAVE_FAILED,
    IDS_HDR_BUTTON,
    IDS_EXPOSURE_LOW,
    IDS_EXPOSURE_HIGH,
    IDS_EXPOSURE_SUITABLE,
    IDS_COMBINE_FAILED,
    IDS_FLUO_START,
    IDS_FLUO_CLOSE_ALL,
    IDS_FLUO_POSITION,
    IDS_FLUO_CURRENT,
    IDS_FLUO_DYE_TYPE,
    IDS_FLUO_OPTIMIZE,
    IDS_FLUO_APPLY_COLOR,
    IDS_FLUO_COMBINE_ALL,
    IDS_FLUO_NO_IMAGES,
    IDS_SIZE_NOT_MATCH,
    IDS_FLUO_TOP_LEFT,
    IDS_FLUO_TOP_RIGHT,
    IDS_FLUO_BOTTOM_LEFT,
    IDS_FLUO_BOTTOM_RIGHT,
    IDS_FLUO_IMAGE,
    IDS_FLUO_OPEN,
    IDS_FLUO_CLOSE,
    IDS_CALIBRATIONS_DAMAGED,
    IDS_GROUPS_FILE_UNREADABLE,
    IDS_GROUPS_NOT_SAVED,
    IDS_SETTINGS_NOT_REGULAR,
    IDS_NOT_REGULAR_FILE,
    IDS_TIP_SHOW_SCALE_LINE,
    IDS_TIP_CALIBRATE,
    IDS_TIP_CALIBRATE_TABLE,
    IDS_TIP_DECIMAL,
    IDS_TIP_MEASUREMENTS_LIST,
    IDS_TIP_LAYER,
    IDS_TIP_CLEAR_ALL,
    IDS_TIP_LOCK,
    IDS_TIP_RULER,
    IDS_TIP_SELECT,
    IDS_TIP_LINE,
    IDS_TIP_PARALLEL,
    IDS_TIP_PERPENDICULAR,
    IDS_TIP_RECTANGLE,
    IDS_TIP_TWO_POINT_CIRCLE,
    IDS_TIP_THREE_POINT_CIRCLE,
    IDS_TIP_DIAMETER_CIRCLE,
    IDS_TIP_CONCENTRIC_CIRCLE,
    IDS_TIP_POLYLINE,
    IDS_TIP_POLYGON,
    IDS_TIP_ARC,
    IDS_TIP_ANGLE,
    IDS_TIP_COUNT,
    IDS_TIP_ANNOTATE,
    IDS_TIP_DELETE_MEASUREMENT,
    IDS_ASK_DELETE_MEASUREMENTS,
    IDS_COUNT_EXPORT_FAILED,
    IDS_LAYER_ENTER_NAME,
    IDS_LAYER_BACKGROUND_NO_DELETE,
    IDS_LAYER_BACKGROUND_NO_RENAME,
    IDS_LAYER_SAVE_FAILED,
    IDS_LAYER_LOAD_FAILED,
    IDS_PRINT_IMAGES_FULL,
    IDS_CAPTURE_NAME_REFUSED,
    IDS_CAPTURE_REFUSED,
    IDS_CAPTURE_SAVE_FAILED,
    IDS_SEQUENCE_SAVE_FAILED,
    IDS_RECORDING_SAVE_FAILED,
    IDS_RECORDING_CUT_SHORT,
    IDS_TIP_FULL_SCREEN,
    IDS_TIP_RESTORE,
    IDS_TIP_FLIP_HORIZONTAL,
    IDS_TIP_FLIP_VERTICAL,
    IDS_TIP_COMPARISON,
    IDS_TIP_BLACK_GROUND,
});

// Bitmap resources of the shell and the skinned controls ("skin/res/<id>.bmp"). Sets are
// listed in the order the controls take them: normal, pressed, hover, disabled.
inline constexpr std::uint32_t IDB_ABOUT_LOGO = 610; // 121 x 41
// Each id names the file skin/res/<id>.bmp, so changing a value changes which file is loaded; for
// example, IDB_EMBLEM reads skin/res/387.bmp. The sizes in the comments are those images' width x
// height in pixels.
inline constexpr std::uint32_t IDB_EMBLEM = 387; // 24 x 24
// The four button images are the consecutive values 194..197. Most sets below are not consecutive,
// so every state image is named rather than computed from its normal id.
inline constexpr std::uint32_t IDB_BUTTON = 194; // 69 x 19 push button set
inline constexpr std::uint32_t IDB_BUTTON_HOVER = 195;
inline constexpr std::uint32_t IDB_BUTTON_PRESSED = 196;
inline constexpr std::uint32_t IDB_BUTTON_DISABLED = 197;
// The OK button set takes 198..201, directly after the push button set ends at 197.
inline constexpr std::uint32_t IDB_OK_BUTTON = 198; // 39 x 19
inline constexpr std::uint32_t IDB_OK_BUTTON_HOVER = 199;
inline constexpr std::uint32_t IDB_OK_BUTTON_PRESSED = 200;
inline constexpr std::uint32_t IDB_OK_BUTTON_DISABLED = 201;
// This is a three-image set with no hover image. The checked image, 179, is one below the normal
// image, and the disabled image, 181, is one above it.
inline constexpr std::uint32_t IDB_CHECK = 180; // 14 x 14; the pressed image is the checked look
inline constexpr std::uint32_t IDB_CHECK_CHECKED = 179;
inline constexpr std::uint32_t IDB_CHECK_DISABLED = 181;
// In the close, minimise, maximise, combo, narrow combo and spin sets, the normal id is the
// highest and the pressed id the lowest; for example, close is 285 normal and 282 pressed. The
// wide combo and restore sets do not follow this, so no offset rule holds across sets.
inline constexpr std::uint32_t IDB_CLOSE = 285; // 20 x 20 caption-bar close
inline constexpr std::uint32_t IDB_CLOSE_PRESSED = 282;
inline constexpr std::uint32_t IDB_CLOSE_HOVER = 284;
inline constexpr std::uint32_t IDB_CLOSE_DISABLED = 283;
inline constexpr std::uint32_t IDB_MINIMISE = 289; // 14 x 14
inline constexpr std::uint32_t IDB_MINIMISE_PRESSED = 286;
inline constexpr std::uint32_t IDB_MINIMISE_HOVER = 288;
inline constexpr std::uint32_t IDB_MINIMISE_DISABLED = 287;
inline constexpr std::uint32_t IDB_MAXIMISE = 331; // 14 x 14, shown while maximised
inline constexpr std::uint32_t IDB_MAXIMISE_PRESSED = 328;
inline constexpr std::uint32_t IDB_MAXIMISE_HOVER = 330;
inline constexpr std::uint32_t IDB_MAXIMISE_DISABLED = 329;
// Restore keeps its normal id highest at 356, but pressed is 355 and hover is the lowest at 353.
inline constexpr std::uint32_t IDB_RESTORE = 356; // 14 x 14, shown while restored
inline constexpr std::uint32_t IDB_RESTORE_PRESSED = 355;
inline constexpr std::uint32_t IDB_RESTORE_HOVER = 353;
inline constexpr std::uint32_t IDB_RESTORE_DISABLED = 354;
// Three ids serve four states. Pressed (290) and hover (291) are below the normal id.
inline constexpr std::uint32_t IDB_HELP_BUTTON = 292; // also its disabled look
inline constexpr std::uint32_t IDB_HELP_BUTTON_PRESSED = 290;
inline constexpr std::uint32_t IDB_HELP_BUTTON_HOVER = 291;
// This set has the same three-id shape as the help button, but its ids ascend, 660..662.
inline constexpr std::uint32_t IDB_MEASURE_BUTTON = 660; // also its disabled look
inline constexpr std::uint32_t IDB_MEASURE_BUTTON_PRESSED = 661;
inline constexpr std::uint32_t IDB_MEASURE_BUTTON_HOVER = 662;
// The name field and the edits have two images only, normal and disabled. This 159 width matches
// the wide combo and the wide edit.
inline constexpr std::uint32_t IDB_NAME_EDIT = 368; // 159 x 19 caption-bar camera name
inline constexpr std::uint32_t IDB_NAME_EDIT_DISABLED = 367;
// Here the normal id is the lowest, 624, followed by pressed 625, disabled 626 and hover 627.
inline constexpr std::uint32_t IDB_COMBO_WIDE = 624; // 159 x 19
inline constexpr std::uint32_t IDB_COMBO_WIDE_PRESSED = 625;
inline constexpr std::uint32_t IDB_COMBO_WIDE_HOVER = 627;
inline constexpr std::uint32_t IDB_COMBO_WIDE_DISABLED = 626;
inline constexpr std::uint32_t IDB_COMBO = 303; // 129 x 19
inline constexpr std::uint32_t IDB_COMBO_PRESSED = 300;
inline constexpr std::uint32_t IDB_COMBO_HOVER = 302;
inline constexpr std::uint32_t IDB_COMBO_DISABLED = 301;
inline constexpr std::uint32_t IDB_COMBO_NARROW = 307; // 55 x 19
inline constexpr std::uint32_t IDB_COMBO_NARROW_PRESSED = 304;
inline constexpr std::uint32_t IDB_COMBO_NARROW_HOVER = 306;
inline constexpr std::uint32_t IDB_COMBO_NARROW_DISABLED = 305;
// The edit's disabled image is one above its normal id. The wide edit reverses this (297 normal,
// 296 disabled), and the medium edit follows the first pattern (646, 647).
inline constexpr std::uint32_t IDB_EDIT = 294; // 49 x 19
inline constexpr std::uint32_t IDB_EDIT_DISABLED = 295;
inline constexpr std::uint32_t IDB_EDIT_WIDE = 297; // 159 x 19
inline constexpr std::uint32_t IDB_EDIT_WIDE_DISABLED = 296;
inline constexpr std::uint32_t IDB_EDIT_MEDIUM = 646; // 79 x 19
inline constexpr std::uint32_t IDB_EDIT_MEDIUM_DISABLED = 647;
// Each of the three ids, 360..362, is a whole 207 x 23 strip with a different tab raised, so
// switching tabs swaps the whole strip image.
inline constexpr std::uint32_t IDB_TABS_FIRST = 360; // 207 x 23 whole strip, first tab raised
inline constexpr std::uint32_t IDB_TABS_SECOND = 361;
inline constexpr std::uint32_t IDB_TABS_THIRD = 362;
// The expand image, 225, is one above the collapse image, 224.
inline constexpr std::uint32_t IDB_HEADER_EXPAND = 225; // header toggle, collapsed
inline constexpr std::uint32_t IDB_HEADER_COLLAPSE = 224; // header toggle, expanded
// The channel and active tracks share 162 x 14. All four slider tracks are 14 high, the same
// height as the 7 x 14 thumb.
inline constexpr std::uint32_t IDB_SLIDER_CHANNEL = 168; // 162 x 14
inline constexpr std::uint32_t IDB_SLIDER_ACTIVE = 169; // 162 x 14
inline constexpr std::uint32_t IDB_SLIDER_SHORT = 308; // 49 x 14
inline constexpr std::uint32_t IDB_SLIDER_LONG = 645; // 190 x 14
// The colour of the top-left pixel is the key colour, the one drawn as transparent, so the thumb's
// shape is cut from that one pixel.
inline constexpr std::uint32_t IDB_SLIDER_THUMB = 165; // 7 x 14, key colour at (0, 0)
// The levels track is 188 x 10. Its markers are 9 x 8 each; the low and high markers are adjacent,
// 325 and 326, while the mid marker sits apart at 687.
inline constexpr std::uint32_t IDB_LEVELS_TRACK = 583; // 188 x 10
inline constexpr std::uint32_t IDB_RANGE_TRACK = 323; // 256 x 13
inline constexpr std::uint32_t IDB_MARKER_LOW = 325; // 9 x 8
inline constexpr std::uint32_t IDB_MARKER_HIGH = 326; // 9 x 8
inline constexpr std::uint32_t IDB_MARKER_MID = 687; // 9 x 8
inline constexpr std::uint32_t IDB_TIME_EDIT = 319; // 36 x 19
inline constexpr std::uint32_t IDB_TIME_EDIT_DISABLED = 318;
// One file serves all four states, so the confirm button looks the same whether normal, pressed,
// hovered or disabled.
inline constexpr std::uint32_t IDB_TIME_CONFIRM = 320; // 19 x 19, all four states
// The up and down sets are 19 x 9 each and both put the normal id highest: up is 314..317 and down
// is 310..313.
inline constexpr std::uint32_t IDB_SPIN_UP = 317; // 19 x 9
inline constexpr std::uint32_t IDB_SPIN_UP_PRESSED = 314;
inline constexpr std::uint32_t IDB_SPIN_UP_HOVER = 316;
inline constexpr std::uint32_t IDB_SPIN_UP_DISABLED = 315;
inline constexpr std::uint32_t IDB_SPIN_DOWN = 313; // 19 x 9
inline constexpr std::uint32_t IDB_SPIN_DOWN_PRESSED = 310;
inline constexpr std::uint32_t IDB_SPIN_DOWN_HOVER = 312;
inline constexpr std::uint32_t IDB_SPIN_DOWN_DISABLED = 311;
