// The player's items: the bag (-36) and the worn items (-37) through the controller, the
// miscellany command 24, the server's encoders against the client's decoders, and the
// starting kit of the content.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/Content.h"
#include "content/StartingKit.h"
#include "base/ClientInstance.h"
#include "host/StateLog.h"
#include "wire/Message.h"
#include "wire/myReader.h"
#include "wire/myWriter.h"
#include "platform/Log.h"
#include "protocol/Controller.h"
#include "wire/ItemMessages.h"
#include "requests/Service.h"
#include "../support/RecordingSession.h"
#include "ui/SmallImage.h"
#include "world/Char.h"
#include "world/GameScr.h"
#include "world/Templates.h"
#include "ui/CanvasState.h"
#include "../support/MadeInstance.h"

namespace rs {
namespace {

using Bytes = std::vector<int8_t>;
using smsg::ItemRecord;
using smsg::ItemSlots;

// Ids of the four templates that SetUp registers. Only the shirt and the trousers have a body
// part, 57 and 58; the other two carry -1.
constexpr int16_t kBean = 0, kShirt = 1, kTrousers = 2, kBook = 3;

ItemTemplate tmpl(int16_t id, int8_t type, int16_t part) {
  ItemTemplate t;
  t.id = id;
  t.type = type;
  t.part = part;
  t.name = "item" + std::to_string(id);
  return t;
}

// Builds an item as the server would send it. The options are pairs of option id and value, in the
// order the client should keep them.
ItemRecord wire(int16_t id, int32_t quantity, std::vector<std::pair<int, int32_t>> options = {}) {
  ItemRecord w;
  w.templateId = id;
  w.quantity = quantity;
  w.info = "thông tin";
  w.options = std::move(options);
  return w;
}

class ItemsTest : public ::testing::Test {
 protected:
  // The instance is made and entered first, since the singletons filled afterwards belong to
  // whichever instance is current.
  void SetUp() override {
    ci_ = std::make_unique<test::MadeInstance>(0);
    scope_ = std::make_unique<InstanceScope>(*ci_);
    Service::gI().session = &session_;
    Templates::Statics& t = Templates::S();
    // Option templates 0 to 9. The # in a name is where the value goes, so "Op6 +#" with 5000
    // reads "Op6 +5000". There is no template 22, because that option is turned into 6 before it
    // is shown.
    for (int i = 0; i < 10; ++i) t.iOptionTemplates.push_back({i, "Op" + std::to_string(i) + " +#", 0});
    t.itemTemplates.add(tmpl(kBean, Item::TYPE_DAUTHAN, -1));
    t.itemTemplates.add(tmpl(kShirt, Item::TYPE_AO, 57));
    t.itemTemplates.add(tmpl(kTrousers, Item::TYPE_QUAN, 58));
    t.itemTemplates.add(tmpl(kBook, Item::TYPE_SACH, -1));
    // The race decides the parts shown where nothing is worn: with 1 the tests expect 149 for the
    // body and 150 for the legs.
    Char::myCharz().cgender = 1;
  }

  // Sends a payload along the same path as a received message, so decoding, dispatch and the
  // change of state are tested together. The payload starts after the command byte.
  void deliver(Cmd command, Bytes payload) {
    Message m(code(command), std::move(payload));
    Controller::gI().onMessage(m);
  }
  // Writes a payload by hand, for messages where the test wants control over the exact fields. The
  // bytes are copied out because the view belongs to the local writer.
  static Bytes build(const std::function<void(myWriter&)>& write) {
    myWriter w;
    write(w);
    return {w.view().begin(), w.view().end()};
  }
  // Bag: 5 beans, an empty slot, a shirt with option 22 = 5, 3 beans.
  static Bytes sampleBag() {
    return smsg::Bag::whole({wire(kBean, 5), std::nullopt, wire(kShirt, 1, {{22, 5}, {3, 7}}), wire(kBean, 3)}).encode();
  }
  // Reads a count from the state snapshot instead of the vectors. It counts filled slots, not
  // slots or quantities: the sample bag has four slots and gives 3.
  int logged(const char* field) const { return std::stoi(*stateFieldText(snapshotOf(*ci_), field)); }

  // The order of these members matters, as they are destroyed from the bottom up: the scope ends
  // before its instance goes, and the session outlives the instance whose Service points to it.
  test::RecordingSession session_;
  std::unique_ptr<ClientInstance> ci_;
  std::unique_ptr<InstanceScope> scope_;
  plat::LogCapture quiet_;
};

TEST_F(ItemsTest, WholeBagCountsBeansAndKeepsSlots) {
  deliver(Cmd::Bag, sampleBag());
  const Char& me = Char::myCharz();
  ASSERT_EQ(me.arrItemBag.size(), 4u);
  EXPECT_FALSE(me.arrItemBag[1]);
  const Item& shirt = *me.arrItemBag[2];
  EXPECT_EQ(shirt.indexUI, 2);
  EXPECT_EQ(shirt.info, "thông tin");
  EXPECT_EQ(shirt.compare, 0);
  ASSERT_EQ(shirt.itemOption.size(), 2u);
  // Option 22 is shown as option 6 with its value in thousands.
  EXPECT_EQ(shirt.itemOption[0]->optionTemplateId, 6);
  EXPECT_EQ(shirt.itemOption[0]->param, 5000);
  EXPECT_EQ(shirt.itemOption[0]->getOptionString(), "Op6 +5000");
  EXPECT_EQ(shirt.itemOption[1]->param, 7);
  EXPECT_EQ(me.arrItemBag[3]->indexUI, 3);
  // The potion counter is the sum over all bean stacks: 5 in slot 0 and 3 in slot 3.
  EXPECT_EQ(GameScr::S().hpPotion, 8);
  EXPECT_EQ(logged("bag"), 3);

  // A new bag replaces the old one and recounts.
  deliver(Cmd::Bag, smsg::Bag::whole({wire(kBook, 1)}).encode());
  EXPECT_EQ(me.arrItemBag.size(), 1u);
  EXPECT_EQ(GameScr::S().hpPotion, 0);
  EXPECT_EQ(logged("bag"), 1);
}

TEST_F(ItemsTest, QuantityChangesFollowTheBeansAndEmptySlots) {
  // The cases run in sequence on one bag, so each starts from what the one before left. The beans
  // go from 5 + 3 = 8 to 2 + 3 = 5, then 2 + 10 = 12, then 0 + 10 = 10, and stay there. Reordering
  // the rows changes the expected totals.
  struct Case {
    const char* what;
    int8_t slot;
    int32_t quantity;
    int32_t slotAfter;  // -1: the slot is empty afterwards
    int64_t beans;
  };
  const Case cases[] = {
      {"beans eaten", 0, 2, 2, 5},
      {"beans gained", 3, 10, 10, 12},
      {"last beans eaten", 0, 0, -1, 10},
      {"shirt gone", 2, 0, -1, 10},
      {"empty slot", 1, 4, -1, 10},
      {"slot past the bag", 4, 1, -1, 10},
      {"slot far past the bag", 127, 1, -1, 10},
      {"negative slot", -1, 1, -1, 10},
  };
  deliver(Cmd::Bag, sampleBag());
  const Char& me = Char::myCharz();
  for (const Case& c : cases) {
    deliver(Cmd::Bag, smsg::Bag::quantityOf(c.slot, c.quantity).encode());
    ASSERT_EQ(me.arrItemBag.size(), 4u) << c.what;
    // Slots outside the bag have no entry to look at; for them the unchanged size and bean count
    // are the whole check.
    if (c.slot >= 0 && c.slot < 4) {
      const auto& slot = me.arrItemBag[static_cast<size_t>(c.slot)];
      // A quantity of 0 empties the slot but keeps its place, so later slots do not move. A
      // quantity sent for an already empty slot creates nothing, as there is no item to give it
      // to.
      if (c.slotAfter < 0) EXPECT_FALSE(slot) << c.what;
      else EXPECT_EQ(slot ? slot->quantity : -1, c.slotAfter) << c.what;
    }
    EXPECT_EQ(GameScr::S().hpPotion, c.beans) << c.what;
  }
  EXPECT_EQ(logged("bag"), 1);  // only the 10 beans are left
  EXPECT_TRUE(quiet_.contains("slot 127 outside the bag of 4 ignored"));
  // Other kinds change nothing.
  deliver(Cmd::Bag, Bytes{1, 0});
  EXPECT_EQ(me.arrItemBag.size(), 4u);
}

TEST_F(ItemsTest, ABrokenBagLeavesTheBagAsItWas) {
  deliver(Cmd::Bag, sampleBag());
  // A copy, since a reference would follow the live bag and compare equal to itself.
  const auto before = Char::myCharz().arrItemBag;
  const Bytes other = smsg::Bag::whole({wire(kBook, 2), wire(kBean, 50), wire(kShirt, 1, {{1, 2}})}).encode();
  // Tries each proper prefix of a valid message. It starts at 1 so that the kind byte is present,
  // and stops short of the full size, which would rightly replace the bag. The 50 beans in the cut
  // message would show up in the counter if items were applied while being read.
  for (size_t keep = 1; keep < other.size(); ++keep) {
    deliver(Cmd::Bag, Bytes(other.begin(), other.begin() + static_cast<long>(keep)));
    EXPECT_EQ(Char::myCharz().arrItemBag, before) << keep;
    EXPECT_EQ(GameScr::S().hpPotion, 8) << keep;
  }
  // 255 slots announced, two present.
  deliver(Cmd::Bag, Bytes{0, -1, -1, -1});
  EXPECT_EQ(Char::myCharz().arrItemBag, before);
}

TEST_F(ItemsTest, WornItemsSetHeadAndParts) {
  Char& me = Char::myCharz();
  // Kind 0, head 31, then the worn slots. The shirt's template part, 57, becomes the body, while
  // the book has part -1 and changes no part.
  deliver(Cmd::Body, smsg::Body{0, 31, {wire(kShirt, 1, {{0, 12}}), std::nullopt, wire(kBook, 1)}}.encode());
  EXPECT_EQ(me.head, 31);
  ASSERT_EQ(me.arrItemBody.size(), 3u);
  EXPECT_EQ(me.arrItemBody[0]->itemOption[0]->getOptionString(), "Op0 +12");
  EXPECT_EQ(me.arrItemBody[2]->indexUI, 2);
  EXPECT_EQ(me.body, 57);
  EXPECT_EQ(me.leg, 150);  // nothing worn on the legs: the race's own
  EXPECT_EQ(logged("body"), 2);

  deliver(Cmd::Body, smsg::Body{0, 32, {std::nullopt, wire(kTrousers, 1)}}.encode());
  EXPECT_EQ(me.body, 149);  // the shirt came off
  EXPECT_EQ(me.leg, 58);
  EXPECT_EQ(logged("body"), 1);

  // Only kind 0 is read; a cut message changes nothing.
  const auto before = me.arrItemBody;
  // A well-formed message of kind 1 with head 99 and no slots. Had it been applied, the head would
  // be 99 and the worn items gone.
  deliver(Cmd::Body, build([](myWriter& w) {
            w.writeByte(1);
            w.writeShort(99);
            w.writeByte(0);
          }));
  // The head, 40, stands near the start of the message, so most prefixes contain it whole. The
  // head staying 32 below shows that nothing is applied until the complete message has been read.
  const Bytes full = smsg::Body{0, 40, {wire(kShirt, 1, {{1, 5}})}}.encode();
  for (size_t keep = 1; keep < full.size(); ++keep)
    deliver(Cmd::Body, Bytes(full.begin(), full.begin() + static_cast<long>(keep)));
  EXPECT_EQ(me.head, 32);
  EXPECT_EQ(me.arrItemBody, before);
  EXPECT_EQ(me.leg, 58);
}

TEST_F(ItemsTest, MiscellanyKinds) {
  // 0: the hat.
  deliver(Cmd::Miscellany, build([](myWriter& w) {
            w.writeByte(0);
            w.writeShort(310);
          }));
  EXPECT_EQ(Char::myCharz().idHat, 310);

  // 2: a title banner, cut short first: no entry and no request.
  const Bytes banner = build([](myWriter& w) {
    w.writeByte(2);
    w.writeInt(77);
    w.writeByte(3);
    w.writeShort(12);
  });
  deliver(Cmd::Miscellany, Bytes(banner.begin(), banner.end() - 1));
  EXPECT_TRUE(CanvasState::S().danhHieu.empty());
  EXPECT_TRUE(session_.sent.empty());
  deliver(Cmd::Miscellany, banner);
  EXPECT_EQ(CanvasState::S().danhHieu.at(77), "12,3");
  ASSERT_EQ(session_.sent.size(), 1u);
  EXPECT_EQ(session_.sent[0].command, 66);
  // The recorded request holds its payload in another byte type than the reader takes, hence the
  // cast; the bytes themselves are the same.
  myReader r(std::span<const int8_t>(reinterpret_cast<const int8_t*>(session_.sent[0].data.data()),
                                     session_.sent[0].data.size()));
  EXPECT_EQ(r.readUTF(), "banner_12");

  // 3: the water picture.
  deliver(Cmd::Miscellany, build([](myWriter& w) {
            w.writeByte(3);
            w.writeShort(45);
          }));
  EXPECT_EQ(CanvasState::S().id_water1, 45);
  ASSERT_TRUE(SmallImage::S().imgNew);
  // The picture table is indexed by picture id, so it needs at least 46 entries before entry 45
  // may be looked at.
  ASSERT_GT(SmallImage::S().imgNew->size(), 45u);
  EXPECT_TRUE((*SmallImage::S().imgNew)[45]);

  // 4: a server message line, after those already waiting; 1 carries nothing.
  CanvasState::S().messageServer.push_back("trước");
  // Both kinds carry the same text, so a kind 1 that was wrongly queued would show as a third
  // line.
  for (int8_t kind : {4, 1}) {
    deliver(Cmd::Miscellany, build([kind](myWriter& w) {
              w.writeByte(kind);
              w.writeUTF("Máy chủ bảo trì lúc 12 giờ");
            }));
  }
  EXPECT_EQ(CanvasState::S().messageServer,
            (std::deque<std::string>{"trước", "Máy chủ bảo trì lúc 12 giờ"}));
  // Looks back over all the kinds: none after the first touched the hat, and only the banner sent
  // a request.
  EXPECT_EQ(Char::myCharz().idHat, 310);
  EXPECT_EQ(session_.sent.size(), 1u);
}

// ---------------------------------------------------------------- the starting kit

const content::Content& shipped() {
  // Loaded once and kept for the rest of the run, so the returned reference stays valid for every
  // test that asks for it.
  static const content::LoadResult loaded = content::load(RS_CONTENT_DIR);
  EXPECT_TRUE(loaded.ok()) << loaded.error;
  return *loaded.content;
}

TEST(StartingKit, EveryRaceGetsWornItemsOfItsOwnAndFitsTheBag) {
  const content::Content& c = shipped();
  const content::KitLoad kit = content::loadStartingKit(RS_CONTENT_DIR, c);
  ASSERT_TRUE(kit.ok()) << kit.error;
  // kAnyRace ends the range of real races and also marks items that fit every race, which is why
  // it is both the loop bound and an accepted gender below.
  for (int race = 0; race < content::kAnyRace; ++race) {
    int worn = 0;
    for (const auto& k : content::kitFor(*kit.kit, race)) {
      const content::ItemKind& item = c.items.at(static_cast<size_t>(k.item));
      EXPECT_TRUE(item.gender == race || item.gender == content::kAnyRace) << item.name;
      worn += k.worn ? 1 : 0;
    }
    EXPECT_GE(worn, 1) << race;
  }
}

TEST(StartingKit, BrokenRowsAreRefusedWithTheirLine) {
  namespace fs = std::filesystem;
  const content::Content& c = shipped();
  // The process id keeps test programs running at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("rs-kit-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // One row and a piece of the message it must be refused with. Each row is meant to break a
  // single rule, so the message shows which check caught it.
  struct Case {
    const char* row;
    const char* why;
  };
  // Items 0 and 3: shirts of race 0; 1: a shirt of race 1; 20: beans (stack); 27: a letter.
  const Case cases[] = {
      {"0\t999\t1\tbag\t-", "no item 999"},
      {"0\t1\t1\tbody\t-", "not for race 0"},
      {"3\t27\t2\tbag\t-", "does not stack"},
      {"3\t20\t1\tbody\t-", "cannot be worn"},
      {"0\t3\t1\tbody\t-", "already wears"},
      {"3\t20\t0\tbag\t-", "quantity"},
      {"3\t20\t1\tpocket\t-", "place"},
      {"3\t20\t1\tbag\t3", "not id:value"},
      {"3\t20\t1\tbag\t999:1", "option id"},
      {"3\t20\t1\tbag\t1:x", "not a whole number"},
      {"4\t20\t1\tbag\t-", "race"},
      {"3\t20\t1\tbag", "columns"},
  };
  for (const Case& k : cases) {
    std::ofstream(dir / "starting_kit.tsv") << "# test\nrace\titem\tquantity\tplace\toptions\n0\t0\t1\tbody\t-\n"
                                            << k.row << "\n";
    const content::KitLoad r = content::loadStartingKit(dir, c);
    EXPECT_FALSE(r.ok()) << k.row;
    EXPECT_NE(r.error.find("starting_kit.tsv:4:"), std::string::npos) << r.error;
    EXPECT_NE(r.error.find(k.why), std::string::npos) << r.error;
  }
  // Over-full bag: 21 bag rows for one race.
  {
    std::ofstream out(dir / "starting_kit.tsv");
    out << "race\titem\tquantity\tplace\toptions\n";
    // Each row takes a slot of its own, although all of them name the same stacking item.
    for (int i = 0; i < content::kKitBagSlots + 1; ++i) out << "3\t20\t1\tbag\t-\n";
  }
  EXPECT_NE(content::loadStartingKit(dir, c).error.find("bag items"), std::string::npos);
  fs::remove(dir / "starting_kit.tsv");
  // With the file gone, loading must report an error and not hand back an empty kit.
  EXPECT_FALSE(content::loadStartingKit(dir, c).ok());
  fs::remove_all(dir);
}

TEST(ItemEncoders, RefuseWhatTheClientCouldNotRead) {
  // The slot count travels in one byte, so 255 is the largest bag that can be announced; an option
  // id of 256 fails for the same reason.
  ItemSlots tooMany(256);
  EXPECT_THROW(smsg::Bag::whole(tooMany).encode(), std::length_error);
  EXPECT_THROW(smsg::Bag::whole({wire(kBean, 1, {{256, 1}})}).encode(), std::length_error);
  ItemRecord longText = wire(kBean, 1);
  // 40000 would still fit an unsigned 16-bit length, so this shows that the encoder's limit on a
  // text lies below that.
  longText.content.assign(40000, 'a');
  EXPECT_THROW((smsg::Body{0, 1, {longText}}.encode()), std::length_error);
  // An empty bag is valid and takes two bytes: kind 0 and a count of 0.
  EXPECT_EQ(smsg::Bag::whole({}).encode(), (Bytes{0, 0}));
}

}  // namespace
}  // namespace rs
