// Picture counts per body part type: what the content loader checks is what the part
// record's layout reads (wire/TemplateMessages.h), so the two cannot drift apart.
#pragma once

#include "wire/TemplateMessages.h"

namespace rs::content {

using smsg::partPictureCount;

}  // namespace rs::content
