// The one camera manager the Vlx functions work on: made on first use with the cameras
// the setting names, replaced by the simulation's reset. UI thread only.
#pragma once

#include "platform/cameramgr/CameraManager.h"

CameraManager& VlxManager();
// Shuts the current manager down and puts a new one made with `options` in its place.
void VlxReplaceManager(const CameraManager::Options& options);
