/*
 * Draws numbered icons from whichever source holds them: a region of a shared sheet first,
 * otherwise a single picture kept in a slot of imgNew. drawSmallImage fills slots lazily through
 * createImage, which tries the packaged picture, the memory cache and the store before it asks the
 * server. Until onIconPicture puts the answer into the slot, the icon paints as a transparent
 * placeholder. The sheets are used only once both init and loadBigRMS have found their data. All
 * state lives in one Statics per client instance.
 */
#include "ui/SmallImage.h"

#include <algorithm>
#include <stdexcept>

#include "base/ClientInstance.h"
#include "store/Rms.h"
#include "platform/Log.h"
#include "content/AssetNames.h"
#include "ui/CanvasState.h"
#include "wire/TemplateMessages.h"

namespace rs {

namespace {

// One picture is shared by all waiting slots. canDraw recognises it by pointer, so a fresh
// placeholder for each icon would make icons still on their way count as drawable.
ImagePtr placeholder() {
  auto& s = SmallImage::S();
  // Transparent: an icon that is not there yet shows nothing.
  if (!s.imgEmpty) s.imgEmpty = Image::createImage(1, 1);
  return s.imgEmpty;
}

void request(int id) {
  auto& s = SmallImage::S();
  ++s.requests;
  if (s.requestIcon) s.requestIcon(id);
}

// The version the server announced for `id`, or nullopt before it announced any.
std::optional<int8_t> announcedVersion(int id) {
  const auto& v = SmallImage::S().newSmallVersion;
  if (v.empty()) return std::nullopt;
  // An id past the end of the announced list counts as version 0, not as unknown. With versions
  // {3, 7}, id 1 gives 7 and id 5 gives 0.
  return static_cast<size_t>(id) < v.size() ? v[static_cast<size_t>(id)] : int8_t{0};
}

// A picture kept from an earlier answer, while its version is the announced one.
ImagePtr storedPicture(int id) {
  const auto rec = Rms::loadRMS(SmallImage::storedIconRecord(id));
  // A usable record has the version byte and at least one picture byte.
  if (!rec || rec->size() < 2) return nullptr;
  const auto announced = announcedVersion(id);
  // Before any announcement there is nothing to compare with, so a stored picture of whatever
  // version is accepted.
  if (announced && *announced != (*rec)[0]) return nullptr;
  return Image::createImage(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(rec->data()) + 1,
                                                     rec->size() - 1));
}

}  // namespace

SmallImage::Statics& SmallImage::S() { return per<SmallImage::Statics>(); }

void Small::paint(mGraphics& g, int transform, int x, int y, int anchor) {
  if (!img) return;
  g.drawRegion(img, 0, 0, img->getWidth(), img->getHeight(), transform, x, y, anchor);
}

// A table that breaks off is not rejected: the records before the break are returned together with
// the error text. Ids beyond them simply have no sheet region and use single pictures.
SmallImage::IconTable SmallImage::decodeIconTable(std::span<const uint8_t> bytes) {
  IconTable out;
  std::vector<smsg::IconRegion> regions;
  myReader r(std::span<const int8_t>(reinterpret_cast<const int8_t*>(bytes.data()), bytes.size()));
  try {
    smsg::ImageTable::decodeInto(r, regions);
  } catch (const ReadError& e) {
    out.error = e.what();  // the regions read so far stay
  }
  out.records.reserve(regions.size());
  for (const auto& g : regions) out.records.push_back(IconRecord{g.sheet, g.x, g.y, g.w, g.h});
  return out;
}

void SmallImage::init() {
  auto& s = S();
  auto data = Rms::loadRMS("TV_image");
  // A game data table without entries leaves the sheets to the downloaded table of this zoom.
  if (!data || data->size() <= 2) {
    // If this record is missing too, the short one is still decoded below.
    if (auto downloaded = Rms::loadRMS("x" + std::to_string(mGraphics::S().zoomLevel) + "TV_image")) data = downloaded;
  }
  if (!data) return;  // no table: icons come one by one
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(data->data()), data->size());
  IconTable table = decodeIconTable(bytes);
  if (!table.error.empty())
    plat::logError("Loi readImage: ", table.error, "i= ", table.records.size());
  // Set even when the table came out empty. drawSmallImage holds back on the play screen only
  // while there is no table at all.
  s.smallImg = std::move(table.records);
}

void SmallImage::loadBigRMS() {
  auto& s = S();
  if (s.imgbig) return;
  std::array<ImagePtr, 5> sheets;
  bool any = false;
  for (int i = 0; i < assets::kBigSheets && i < 5; ++i) {
    // The downloaded sheet ("x" + zoom + "Big" + i) first, else the packaged one.
    const auto stored = Rms::loadRMS("x" + std::to_string(mGraphics::S().zoomLevel) + "Big" + std::to_string(i));
    if (stored) sheets[static_cast<size_t>(i)] = Image::createImage(*stored, 0, static_cast<int>(stored->size()));
    // Tests the picture and not the record, so a stored sheet that yields no picture also falls
    // back to the packaged one.
    if (!sheets[static_cast<size_t>(i)]) {
      try {
        sheets[static_cast<size_t>(i)] = Image::createImage(assets::bigSheet(i));
      } catch (const std::exception& e) {
        // A missing sheet is only logged. Its entry stays null, and sheetRegion then reports the
        // icons on it as not covered.
        plat::logWarn(e.what());
      }
    }
    any = any || sheets[static_cast<size_t>(i)] != nullptr;
  }
  // With no sheet at all, stay unloaded so a later call tries again.
  if (any) s.imgbig = std::move(sheets);
}

void SmallImage::loadBigImage() {
  placeholder();
  loadBigRMS();
}

// The icon table and the filled slots stay. With imgbig unset, sheetRegion finds nothing, and the
// next loadBigRMS reads the sheets again.
void SmallImage::clearBig() {
  auto& s = S();
  s.imgbig.reset();
  s.imageRaw.clear();
}

namespace {
// The sheet and region that hold `id`, when the table and that sheet are loaded.
const SmallImage::IconRecord* sheetRegion(int id, ImagePtr* sheetOut) {
  auto& s = SmallImage::S();
  if (!s.smallImg || !s.imgbig || static_cast<size_t>(id) >= s.smallImg->size()) return nullptr;
  const SmallImage::IconRecord& rec = (*s.smallImg)[static_cast<size_t>(id)];
  // A record outside these bounds is treated as not covered. {2, 240, 0, 16, 16} passes, while {2,
  // 256, 0, 16, 16} sends the icon to the single pictures.
  const bool inRange = rec[0] >= 0 && rec[0] < 5 &&
                       std::all_of(rec.begin() + 1, rec.end(), [](int v) { return v >= 0 && v <= 255; });
  if (!inRange) return nullptr;
  const ImagePtr& sheet = (*s.imgbig)[static_cast<size_t>(rec[0])];
  if (!sheet) return nullptr;
  *sheetOut = sheet;
  // Points into smallImg, so it is valid only until init replaces the table.
  return &rec;
}
}  // namespace

// Only looks and never loads: an id that has not been drawn yet gives false unless a sheet covers
// it.
bool SmallImage::canDraw(int id) {
  if (id < 0) return false;
  ImagePtr sheet;
  if (sheetRegion(id, &sheet)) return true;
  const auto& s = S();
  if (!s.imgNew || static_cast<size_t>(id) >= s.imgNew->size()) return false;
  const Small* small = (*s.imgNew)[static_cast<size_t>(id)].get();
  return small && small->img && small->img != s.imgEmpty;
}

void SmallImage::drawSmallImage(mGraphics& g, int id, int x, int y, int transform, int anchor) {
  if (id < 0) return;
  auto& s = S();
  // Also guarantees that imgNew is set, which the slot lookup further down relies on. For id 7
  // with five slots, createImage grows the list to eight.
  if (!s.imgNew || s.imgNew->size() < static_cast<size_t>(id) + 1) createImage(id);
  ImagePtr sheet;
  if (const IconRecord* rec = sheetRegion(id, &sheet)) {
    g.drawRegionDevice(sheet, (*rec)[1], (*rec)[2], (*rec)[3], (*rec)[4], transform, x, y, anchor);
    return;
  }
  if (!s.smallImg && CanvasState::isCurrent(CanvasState::S().gameScr)) return;
  Small* small = static_cast<size_t>(id) < s.imgNew->size() ? (*s.imgNew)[static_cast<size_t>(id)].get() : nullptr;
  if (!small) {
    // The new slot is painted from the next call on, not in this one.
    createImage(id);
    return;
  }
  small->paint(g, transform, x, y, anchor);
  if (CanvasState::S().gameTick % 1000 == 0) {
    ++small->timePaint;
    ++small->timeUpdate;
  }
}

void SmallImage::createImage(int id) {
  if (id < 0) return;
  auto& s = S();
  if (!s.imgNew) s.imgNew.emplace();
  if (s.imgNew->size() < static_cast<size_t>(id) + 1) s.imgNew->resize(static_cast<size_t>(id) + 1);
  auto& slot = (*s.imgNew)[static_cast<size_t>(id)];
  try {
    slot = std::make_unique<Small>(Image::createImage(assets::smallIcon(id)), id);
    return;
  } catch (const std::exception&) {
    // not built in
  }
  if (mGraphics::S().zoomLevel >= 2) {
    // Uses find, since indexing the map would add a null entry for each id that is looked up.
    if (auto it = s.imageRaw.find(id); it != s.imageRaw.end() && it->second) {
      slot = std::make_unique<Small>(it->second, id);
      return;
    }
  }
  if (ImagePtr kept = storedPicture(id)) {
    slot = std::make_unique<Small>(kept, id);
    // After update has dropped the slots, the icon is rebuilt from memory without reading the
    // store.
    if (mGraphics::S().zoomLevel >= 2) s.imageRaw[id] = kept;
    return;
  }
  // The slot is filled before the request goes out. Later draws then find it and do not ask again
  // while the answer is pending.
  slot = std::make_unique<Small>(placeholder(), id);
  request(id);
}

void SmallImage::update() {
  auto& s = S();
  if (CanvasState::S().gameTick % 1000 != 0) return;
  s.smallCount = 0;
  if (!s.imgNew) return;
  for (const auto& small : *s.imgNew)
    if (small) ++s.smallCount;
  // Drops all single pictures at once; those still in use are rebuilt as they are drawn. With 250
  // loaded and 400 announced, 400 null slots remain.
  if (s.smallCount >= 201 && CanvasState::S().lowGraphic) {
    s.imgNew.emplace();
    s.imgNew->resize(static_cast<size_t>(std::max<int>(0, s.maxSmall)));
  }
}

void SmallImage::onIconVersions(const std::vector<int8_t>& versions) {
  auto& s = S();
  // maxSmall is an int16_t, so the list is cut at its largest value: of 40000 versions, 32767 are
  // kept.
  const size_t n = std::min<size_t>(versions.size(), 32767);
  s.newSmallVersion.assign(versions.begin(), versions.begin() + static_cast<std::ptrdiff_t>(n));
  s.maxSmall = static_cast<int16_t>(n);
  // Placeholders go as well as pictures, so an icon still waiting is looked up afresh on its next
  // draw.
  s.imgNew.emplace();
  s.imgNew->resize(n);
}

void SmallImage::onIconPicture(int id, std::span<const uint8_t> pictureBytes) {
  if (id < 0) return;
  ImagePtr img = Image::createImage(pictureBytes);
  // Bytes that give no picture leave both the slot and the stored record as they were.
  if (!img) return;
  auto& s = S();
  if (!s.imgNew) s.imgNew.emplace();
  if (s.imgNew->size() < static_cast<size_t>(id) + 1) s.imgNew->resize(static_cast<size_t>(id) + 1);
  auto& slot = (*s.imgNew)[static_cast<size_t>(id)];
  // Without a stored entry the picture would be lost and asked for again.
  if (slot)
    slot->img = img;
  else
    slot = std::make_unique<Small>(img, id);
  if (mGraphics::S().zoomLevel >= 2) s.imageRaw[id] = img;
  Rms::Bytes rec;
  rec.reserve(pictureBytes.size() + 1);
  // Must stay the first byte, because storedPicture compares it and decodes the rest. A 300-byte
  // picture of version 7 becomes a 301-byte record starting with 7.
  rec.push_back(announcedVersion(id).value_or(0));
  rec.insert(rec.end(), pictureBytes.begin(), pictureBytes.end());
  Rms::saveRMS(storedIconRecord(id), rec);
}

// The zoom level is part of the name, so pictures for different zooms do not overwrite each other.
std::string SmallImage::storedIconRecord(int id) {
  return "x" + std::to_string(mGraphics::S().zoomLevel) + "icon" + std::to_string(id);
}

}  // namespace rs
