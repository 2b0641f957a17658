#include "world/NClass.h"
