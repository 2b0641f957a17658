// Icons the packaged set does not hold, through the dispatch: the version table (-77), the
// request an undrawable icon makes, its picture (-67, plain or sealed), the store that keeps
// it for the next start while its version holds.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/ClientInstance.h"
#include "net/Sessions.h"
#include "platform/Paths.h"
#include "protocol/Controller.h"
#include "store/Rms.h"
#include "ui/SmallImage.h"
#include "ui/mGraphics.h"
#include "wire/IconMessages.h"
#include "../support/Bytes.h"
#include "../support/HeadlessClient.h"
#include "../support/RecordingSession.h"

namespace rs {
namespace {

using test::messageOf;

// A number beyond the icon table: no sheet holds it, nothing is built in.
constexpr int kIcon = 5000;

std::vector<int8_t> png() {
  const auto bytes = plat::readAsset("world/x1/icon/2030.png", 0);
  EXPECT_TRUE(bytes) << "the asset tool's single icons are missing";
  return bytes ? std::vector<int8_t>(bytes->begin(), bytes->end()) : std::vector<int8_t>();
}

smsg::IconVersions versions(int8_t v) {
  smsg::IconVersions m;
  m.versions.assign(kIcon + 1, 0);
  m.versions[kIcon] = v;
  return m;
}

class Icons : public test::RunningClientTest {
 protected:
  Icons() : RunningClientTest("rs_icons") {}
  void beforeStart() override { Sessions::S().install(main_s, second_s); }

  static void deliver(std::unique_ptr<Message> m) { Controller::gI().onMessage(*m); }
  void draw() { SmallImage::drawSmallImage(g, kIcon, 10, 10, 0, 0); }
  int asked() const {
    int n = 0;
    for (const auto& s : main_s.sentWith(-67)) n += s.as<req::RequestIcon>() && s.as<req::RequestIcon>()->id == kIcon;
    return n;
  }
  // The picture icon kIcon draws with: its width in device pixels (1: the placeholder).
  static int shownWidth() {
    const auto& s = SmallImage::S();
    if (!s.imgNew || s.imgNew->size() <= size_t(kIcon) || !(*s.imgNew)[kIcon]) return 0;
    const ImagePtr& img = (*s.imgNew)[kIcon]->img;
    return img ? img->getRealImageWidth() : 0;
  }

  test::RecordingSession main_s, second_s;
  mGraphics g;
};

TEST_F(Icons, AnUnknownIconIsAskedForOnceKeptAndDrawnFromTheStoreNextTime) {
  second_s.connected = false;  // icon requests go to the main session then
  deliver(messageOf(versions(9)));
  draw();
  draw();
  EXPECT_EQ(asked(), 1) << "asked for once, however often drawn";
  EXPECT_EQ(shownWidth(), 1) << "nothing to show before the picture";

  deliver(messageOf(smsg::IconPicture{kIcon, std::nullopt, png()}));
  EXPECT_EQ(shownWidth(), 16);
  const auto kept = Rms::loadRMS("x1icon" + std::to_string(kIcon));
  ASSERT_TRUE(kept);
  ASSERT_FALSE(kept->empty());
  EXPECT_EQ((*kept)[0], 9) << "kept with its version";
  EXPECT_EQ(std::vector<int8_t>(kept->begin() + 1, kept->end()), png());

  // The next start: the same version is announced, the picture comes from the store.
  startClient();
  second_s.connected = false;
  main_s.sent.clear();
  deliver(messageOf(versions(9)));
  draw();
  EXPECT_EQ(asked(), 0);
  EXPECT_EQ(shownWidth(), 16);

  // A new version of the picture: the kept one is stale and the icon is asked for again.
  deliver(messageOf(versions(10)));
  draw();
  EXPECT_EQ(asked(), 1);
}

TEST_F(Icons, SealedPicturesAreOpenedAndADamagedOneIsDropped) {
  SmallImage::S().isEncryptIcon = true;
  deliver(messageOf(versions(3)));
  draw();
  smsg::IconPicture sealed{kIcon, "5eed", smsg::sealIconPicture("5eed", png())};
  smsg::IconPicture damaged = sealed;
  damaged.bytes.back() = static_cast<int8_t>(damaged.bytes.back() ^ 0x40);
  deliver(messageOf(damaged));
  EXPECT_EQ(shownWidth(), 1) << "a damaged picture was shown";
  EXPECT_FALSE(Rms::loadRMS("x1icon" + std::to_string(kIcon)));
  // The plain layout does not read as sealed either.
  deliver(messageOf(smsg::IconPicture{kIcon, std::nullopt, png()}));
  EXPECT_EQ(shownWidth(), 1);
  deliver(messageOf(sealed));
  EXPECT_EQ(shownWidth(), 16);
}

}  // namespace
}  // namespace rs
