// The one camera manager the Vlx functions work on: made on first use with the cameras
// the setting names, replaced by the simulation's reset. UI thread only.
#pragma once

#include "platform/cameramgr/CameraManager.h"

#include <functional>

CameraManager& VlxManager();
// Shuts the current manager down and puts a new one made with `options` in its place.
void VlxReplaceManager(const CameraManager::Options& options);
// Shuts the current manager down; the next VlxManager() makes the program's own one as on
// its first use, with `adjust` applied to those options first.
void VlxResetToFirstUse(std::function<void(CameraManager::Options&)> adjust);
