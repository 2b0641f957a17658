/*
 * Writes the info resource, whose text assets::infoText builds from the highest icon number plus
 * one, since icon numbers count from 0.
 */
#include "assetgen/Info.h"

#include "content/AssetNames.h"
#include "content/IconSheets.h"

namespace rs::assetgen {

bool writeInfo(Output& out, std::string& error) {
  const std::string text = assets::infoText(icons::maxId() + 1);
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  if (!out.writeBytes(assets::kInfoResource, {p, text.size()})) return error = out.error(), false;
  return true;
}

}  // namespace rs::assetgen
