#include "world/ItemTemplate.h"
