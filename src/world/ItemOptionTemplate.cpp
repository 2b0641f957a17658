#include "world/ItemOptionTemplate.h"
