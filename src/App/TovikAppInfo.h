#pragma once

#include "Models/AppInfo.h"

// The program's own name, version, build and notice, fixed when it was built.
AppInfo tovikAppInfo();
