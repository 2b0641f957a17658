// The screens' slots are the UI kit's (the play screen of the world layer has one too).
#pragma once

#include "ui/ScreenSlot.h"
