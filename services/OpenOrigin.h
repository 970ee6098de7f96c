// Where an open of a picture comes from, told with every open so that one routing table
// decides where the picture goes. Qt-free, for the routing rules.
#pragma once

// Only the user's choice of a picture goes to a receiver that collects pictures (the print
// layout, the fluorescence channel panes); every open the program makes by itself is
// shown as if no such receiver were open.
enum class OpenOrigin
{
    UserChoice, // a thumbnail click, Open, a file named on the command line
    TabSwitch, // a tab shows its picture again
    FolderLoad, // the first picture of a folder the strip was just given
    AfterDelete, // what the strip leads with once the shown picture went to the trash
    AfterSave, // the copy Save or Save As wrote
    ToolResult, // the picture HDR, Combine All, fusion or stitching made
    LiveCanvas, // the blank canvas the live picture's measurements are drawn on
};
