/*
 * Builds item options from their wire form and produces their display texts. readItemOption takes
 * the two numbers off the message, and the constructor rewrites the thousands ids and copies the
 * matching template, on which both text methods depend.
 */
#include "world/Item.h"

#include <algorithm>
#include <limits>

#include "wire/myReader.h"
#include "platform/Log.h"

namespace rs {

namespace {
constexpr int kDisplayOnly[] = {21, 34, 35, 36, 57, 58, 72, 102, 107, 200};

int32_t timesThousand(int32_t v) {
  // Saturate: a wire value near the int32 limits must not overflow.
  const int64_t wide = static_cast<int64_t>(v) * 1000;
  // 3,000,000 times 1000 exceeds the range and becomes 2,147,483,647.
  return static_cast<int32_t>(std::clamp<int64_t>(wide, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}
}  // namespace

ItemOption::ItemOption(int id, int32_t p, std::span<const ItemOptionTemplate> templates) : param(p) {
  switch (id) {
    case 22: id = 6; param = timesThousand(p); break;
    case 23: id = 7; param = timesThousand(p); break;
    case 251: id = 0; param = timesThousand(p); break;
    case 252: id = 47; param = timesThousand(p); break;
    default: break;
  }
  // The lookup uses the rewritten id as an index, so wire id 22 gets the template at 6. A negative
  // or too large id keeps its number but has no template, and its texts are empty.
  optionTemplateId = id;
  if (id >= 0 && static_cast<size_t>(id) < templates.size()) optionTemplate = templates[id];
}

std::string ItemOption::getOptionString() const {
  if (!optionTemplate) return {};
  const std::string value = std::to_string(param);
  std::string out;
  // With param 50, "HP +#" becomes "HP +50"; each "#" is replaced.
  for (char c : optionTemplate->name) {
    if (c == '#') out += value;
    else out += c;
  }
  return out;
}

std::string ItemOption::getOptiongColor() const {
  if (!optionTemplate) return {};
  std::string out = optionTemplate->name;
  out.erase(std::remove(out.begin(), out.end(), '$'), out.end());
  return out;
}

bool ItemOption::IsValidOption() const {
  // Tests the id after the constructor's rewriting.
  return std::find(std::begin(kDisplayOnly), std::end(kDisplayOnly), optionTemplateId) == std::end(kDisplayOnly);
}

std::optional<ItemOption> readItemOption(myReader& r, std::span<const ItemOptionTemplate> templates) {
  try {
    // The id comes before the value on the wire, so these reads must keep their order.
    const int id = r.readShort();
    const int32_t param = r.readInt();
    return ItemOption(id, param, templates);
  } catch (const std::exception& e) {
    plat::logWarn(">>>>read.ItemOption  errr:", e.what());
    return std::nullopt;
  }
}

}  // namespace rs
