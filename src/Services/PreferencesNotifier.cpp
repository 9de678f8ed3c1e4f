#include "Services/PreferencesNotifier.h"
