/*
 * Copies one client instance's state into a plain snapshot, then serves that snapshot as a JSON
 * line for the log or as single field texts for comparison. Only snapshotOf reads the live client;
 * the lookup and JSON functions work on the snapshot alone. A field's name is spelled out in
 * kFields, stateFieldText and toJsonLine, so adding or renaming one means changing all three.
 * StateLog buffers the lines and remembers a failed write until close reports it.
 */
#include "host/StateLog.h"

#include <cxxabi.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <typeinfo>

#include "base/ClientInstance.h"
#include "net/Sessions.h"
#include "resources/ResourceDownload.h"
#include "host/Main.h"
#include "ui/mScreen.h"
#include "platform/Log.h"
#include "ui/MsgDlg.h"
#include "ui/TField.h"
#include "world/Char.h"
#include "world/GameScr.h"
#include "world/ItemMap.h"
#include "world/Mob.h"
#include "world/Npc.h"
#include "world/TileMap.h"
#include "ui/CanvasState.h"
#include "wire/Utf8.h"

namespace rs {

namespace {

// Decides which names a script may use. A name listed here without a branch in stateFieldText
// would pass isStateField and then never equal any value. The order has no effect on the lookup.
constexpr std::string_view kFields[] = {"step", "instance", "updates", "screen", "dialog", "connected", "map",
                                        "zone", "x",        "y",      "hp",     "mp",        "chars",
                                        "mobs", "npcs",     "items",  "info",      "name", "field", "gold", "bag", "body",
                                        "menu", "percent", "resources", "mobx", "talk", "others", "focus", "focusHp"};

std::string screenName(const mScreen& screen) {
  if (const char* name = screen.className()) return name;
  // Unnamed screens still show up by their type: "rs::LoginScr" -> "LoginScr".
  const char* mangled = typeid(screen).name();
  int status = 0;
  // __cxa_demangle returns memory from malloc, so the pointer is released with std::free, not
  // delete. If demangling fails, the mangled name is used, so the screen still gets some name.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                   std::free);
  std::string name = status == 0 && demangled ? demangled.get() : mangled;
  const size_t colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

}  // namespace

StateSnapshot snapshotOf(ClientInstance& instance) {
  StateSnapshot s;
  s.instance = instance.index() + 1;
  // Without a registered host the count stays at 0.
  if (const Main* host = instance.state<Main::Statics>().main) s.updates = host->updateCount;
  const CanvasState::Statics& c = instance.state<CanvasState::Statics>();
  if (c.currentScreen) s.screen = screenName(*c.currentScreen);
  // The cast yields null both for no dialog and for a dialog of another type, and the text then
  // stays empty.
  if (const auto* msg = dynamic_cast<const MsgDlg*>(c.currentDialog)) s.dialog = msg->text;
  s.menu = c.menu.captionsText();
  const auto& download = instance.state<ResourceDownload::Statics>();
  s.percent = download.percent;
  s.resources = ResourceDownload::phaseName(download.phase);
  {
    // Sessions::main() takes no instance argument, so the scope ties the call to this instance;
    // the braces end it right after the read.
    InstanceScope scope(instance);
    s.connected = Sessions::main().isConnected();
  }
  if (const TField* f = instance.state<TField::Statics>().currentTField; f && f->isFocus)
    s.field = f->inputType == TField::INPUT_TYPE_PASSWORD ? f->passwordText : f->text;
  const Char& me = instance.state<Char>();
  s.name = me.cName;
  s.gold = me.xu;
  // The slot arrays hold null for an empty slot, so only filled ones are counted, not the array's
  // length.
  for (const auto& it : me.arrItemBag) s.bag += it ? 1 : 0;
  for (const auto& it : me.arrItemBody) s.body += it ? 1 : 0;
  const TileMap::Statics& map = instance.state<TileMap::Statics>();
  s.map = map.mapID;
  s.zone = map.zoneID;
  s.x = me.cx;
  s.y = me.cy;
  s.hp = me.cHP;
  s.mp = me.cMP;
  const GameScr::Statics& world = instance.state<GameScr::Statics>();
  s.chars = static_cast<int>(world.vCharInMap.size());
  s.mobs = static_cast<int>(world.vMob.size());
  s.npcs = static_cast<int>(world.vNpc.size());
  s.items = static_cast<int>(world.vItemMap.size());
  for (const auto& m : world.vMob) {
    // An entry is at least "-", so an empty string here means the first monster. Dead or null
    // monsters keep their place, so positions match the list: x 120, a dead one and x 340 give
    // "120,-,340".
    if (!s.mobx.empty()) s.mobx += ',';
    s.mobx += m && !m->isDead() ? std::to_string(m->x) : std::string("-");
  }
  s.talk = instance.state<Npc::Statics>().lastTalk;
  // Limits only the detailed list; chars above still counts everyone in vCharInMap.
  constexpr size_t kOthersShown = 4;
  for (size_t i = 0; i < world.vCharInMap.size() && i < kOthersShown; ++i) {
    const Char& o = *world.vCharInMap[i];
    if (!s.others.empty()) s.others += ' ';
    s.others += std::to_string(o.charID) + ":" + std::to_string(o.cx) + ":" + std::to_string(o.cy);
  }
  // If several focus pointers are set, the first in this order wins: monster, character, NPC,
  // item. The last two leave focusHp at its default of -1.
  if (me.mobFocus) {
    s.focus = "mob:" + std::to_string(me.mobFocus->mobId);
    s.focusHp = static_cast<int64_t>(me.mobFocus->hp);
  } else if (me.charFocus) {
    s.focus = "char:" + std::to_string(me.charFocus->charID);
    s.focusHp = me.charFocus->cHP;
  } else if (me.npcFocus) {
    s.focus = "npc:" + std::to_string(me.npcFocus->templateId);
  } else if (me.itemFocus) {
    s.focus = "item:" + std::to_string(me.itemFocus->itemMapID);
  }
  // info comes with the play screen's information lines.
  return s;
}

bool isStateField(std::string_view field) {
  for (std::string_view f : kFields) {
    if (f == field) return true;
  }
  return false;
}

std::optional<std::string> stateFieldText(const StateSnapshot& s, std::string_view f) {
  auto num = [](auto v) { return std::to_string(v); };
  if (f == "step") return num(s.step);
  if (f == "instance") return num(s.instance);
  if (f == "updates") return num(s.updates);
  if (f == "screen") return s.screen;
  if (f == "dialog") return s.dialog;
  if (f == "connected") return std::string(s.connected ? "true" : "false");
  if (f == "map") return num(s.map);
  if (f == "zone") return num(s.zone);
  if (f == "x") return num(s.x);
  if (f == "y") return num(s.y);
  if (f == "hp") return num(s.hp);
  if (f == "mp") return num(s.mp);
  if (f == "chars") return num(s.chars);
  if (f == "mobs") return num(s.mobs);
  if (f == "npcs") return num(s.npcs);
  if (f == "items") return num(s.items);
  if (f == "info") return s.info;
  if (f == "name") return s.name;
  if (f == "field") return s.field;
  if (f == "gold") return num(s.gold);
  if (f == "bag") return num(s.bag);
  if (f == "body") return num(s.body);
  if (f == "menu") return s.menu;
  if (f == "percent") return num(s.percent);
  if (f == "resources") return s.resources;
  if (f == "mobx") return s.mobx;
  if (f == "talk") return s.talk;
  if (f == "others") return s.others;
  if (f == "focus") return s.focus;
  if (f == "focusHp") return num(s.focusHp);
  // No value means an unknown name, which callers can tell apart from a known field whose text is
  // empty.
  return std::nullopt;
}

bool stateFieldEquals(const StateSnapshot& s, std::string_view field, std::string_view value) {
  // The 1 and 0 spellings are mapped for this field alone; for a number such as map, "1" must stay
  // "1".
  if (field == "connected") {
    if (value == "1") value = "true";
    if (value == "0") value = "false";
  }
  const std::optional<std::string> text = stateFieldText(s, field);
  return text && *text == value;
}

void appendJsonEscaped(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  // There is no increment in the loop header: a multi-byte sequence advances by its decoded size,
  // a plain byte by one at the bottom.
  for (size_t i = 0; i < text.size();) {
    // Without the unsigned cast, bytes from 0x80 up would be negative where char is signed and
    // would miss the UTF-8 branch.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      const utf8::Step st = utf8::next(text, i, utf8::kPerByte);
      if (st.ok) out.append(text.substr(i, st.size));
      else out += "\xEF\xBF\xBD";  // U+FFFD for the one bad byte
      i += st.size;
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += "\\u00";
          out.push_back(kHex[c >> 4]);
          out.push_back(kHex[c & 0xF]);
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
    ++i;
  }
}

std::string toJsonLine(const StateSnapshot& s) {
  std::string out;
  out.reserve(256);
  // Both helpers end with a comma, so neither can write the last field. The name goes out
  // unescaped and must be a plain literal.
  auto str = [&out](const char* name, const std::string& v) {
    out += '"';
    out += name;
    out += "\":\"";
    appendJsonEscaped(out, v);
    out += "\",";
  };
  auto num = [&out](const char* name, int64_t v) {
    out += '"';
    out += name;
    out += "\":";
    out += std::to_string(v);
    out += ',';
  };
  out += '{';
  num("step", s.step);
  num("instance", s.instance);
  num("updates", s.updates);
  str("screen", s.screen);
  str("dialog", s.dialog);
  out += "\"connected\":";
  out += s.connected ? "true," : "false,";
  num("map", s.map);
  num("zone", s.zone);
  num("x", s.x);
  num("y", s.y);
  num("hp", s.hp);
  num("mp", s.mp);
  num("chars", s.chars);
  num("mobs", s.mobs);
  num("npcs", s.npcs);
  num("items", s.items);
  str("info", s.info);
  str("name", s.name);
  str("field", s.field);
  num("gold", s.gold);
  num("bag", s.bag);
  num("body", s.body);
  out += "\"menu\":\"";
  appendJsonEscaped(out, s.menu);
  out += "\",";
  num("percent", s.percent);
  out += "\"resources\":\"";
  appendJsonEscaped(out, s.resources);
  out += "\",";
  str("mobx", s.mobx);
  out += "\"talk\":\"";
  appendJsonEscaped(out, s.talk);
  out += "\",\"others\":\"";
  appendJsonEscaped(out, s.others);
  out += "\",";
  str("focus", s.focus);
  // Written by hand as the last field, because JSON allows no comma before the closing brace. The
  // newline ends the record.
  out += "\"focusHp\":";
  out += std::to_string(s.focusHp);
  out += "}\n";
  return out;
}

StateLog::~StateLog() { close(); }

bool StateLog::open(const std::filesystem::path& file) {
  // Finishes a file that is still open before path_ and failed_ are reset for the new one, so its
  // failure is logged under its own path.
  close();
  path_ = file;
  failed_ = false;
  // Binary mode keeps the newline a single byte on every platform.
  file_ = std::fopen(file.string().c_str(), "wb");
  if (!file_) {
    plat::logError("state log ", file.string(), ": ", std::strerror(errno));
    return false;
  }
  // A large buffer: one line per step must not mean one write per step.
  std::setvbuf(file_, nullptr, _IOFBF, 1 << 16);
  return true;
}

void StateLog::write(const StateSnapshot& s) {
  if (!file_) return;
  const std::string line = toJsonLine(s);
  // A short write is only noted here and later lines are still tried. Because the stream is
  // buffered, a full disk may not show until a later write or the flush in close.
  if (std::fwrite(line.data(), 1, line.size(), file_) != line.size()) failed_ = true;
}

bool StateLog::close() {
  // A repeated close, such as the destructor's after an explicit one, returns the earlier result
  // without logging again.
  if (!file_) return !failed_;
  if (std::fflush(file_) != 0) failed_ = true;
  if (std::fclose(file_) != 0) failed_ = true;
  // The stream is gone after fclose even when that call fails, so the pointer is cleared in either
  // case.
  file_ = nullptr;
  if (failed_) plat::logError("state log ", path_.string(), ": write failed");
  return !failed_;
}

}  // namespace rs
