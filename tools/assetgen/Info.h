// The "info" blob the client sends with its description: which packaged set it carries.
#pragma once

#include <string>

#include "assetgen/Output.h"

namespace rs::assetgen {

bool writeInfo(Output& out, std::string& error);

}  // namespace rs::assetgen
