#include "world/SkillTemplate.h"
