// The folders recordings were started in, noted in a small file of the manager's, so that
// after a crash the next start finishes a cut recording wherever it was made, not only in
// the capture folder that start begins with. Qt-free; UI thread.
#pragma once

#include "platform/files/NotedFolders.h"

using RecordingFolders = files::NotedFolders;
