// The audio service's bookkeeping: one id counter, sound effects shared by GUID, and the music
// slot's volume rules.
#include "host/Audio.h"
#include "host/RunState.h"
#include "host/adapter/Sound.h"

#include "data/CatalogDirs.h"
#include "data/FileUtil.h"
#include "data/resource/Bgm.h"
#include "data/resource/Se.h"

#include <gtest/gtest.h>

namespace Morva::Engine {
namespace {

using Common::Resource::Bgm;
using Common::Resource::Se;

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        Common::CatalogDirs::sResourceDir = "assets/resources/";
        Common::FileUtil::initializeFromText("F\tse/a.wav\tse/\nF\tbgm/m.ogg\tbgm/\n");
        Audio::Initialize();
    }
    void TearDown() override { Host::resetRunState(); }

    static void setPath(Common::Resource::ResourceItem& r, const std::string& path) { r.path = path; }
};

TEST_F(AudioTest, SoundEffectsWithOneGuidShareAnIdUntilTheirLastUnload) {
    Se first, twin, missing;
    setPath(first, "assets/resources/se/a.wav");
    twin.guId = first.guId;
    setPath(twin, "assets/resources/se/a.wav");
    setPath(missing, "assets/resources/se/none.wav");

    const int id = Audio::LoadSound(&first);
    EXPECT_EQ(Audio::LoadSound(&twin), id);
    EXPECT_EQ(Audio::instance()->findSe(id)->refCount, 2);
    EXPECT_EQ(Audio::GetSeId(&twin), id);

    // A clip that does not load still takes an id, but is not entered.
    const int none = Audio::LoadSound(&missing);
    EXPECT_EQ(none, id + 1);
    EXPECT_EQ(Audio::instance()->findSe(none), nullptr);
    EXPECT_EQ(Audio::LoadSound(nullptr), -1);

    Audio::UnloadSound(&twin);
    EXPECT_EQ(Audio::GetSeId(&first), id);
    Audio::UnloadSound(id);
    EXPECT_EQ(Audio::GetSeId(&first), -1);
    EXPECT_EQ(Audio::instance()->seCount(), 0u);
    EXPECT_EQ(Audio::LoadSound(&first), id + 2);
}

TEST_F(AudioTest, TheSameMusicAgainOnlyChangesItsVolumeAndMasterVolumesReapply) {
    Bgm music;
    setPath(music, "assets/resources/bgm/m.ogg");
    Audio::PlayBgm(&music, 0.8f, 1);
    auto now = Audio::GetNowBgm(false);
    ASSERT_TRUE(now && now->sound);
    Audio::PlayBgm(&music, 0.6f, 1.2f);
    EXPECT_EQ(Audio::GetNowBgm(false), now);
    EXPECT_EQ(now->sound->playCount(), 1);
    EXPECT_FLOAT_EQ(now->sound->volume(), 0.6f);
    EXPECT_FLOAT_EQ(now->sound->tempo(), 1.2f);
    // The per-play volume is not kept.
    Audio::setMasterVolume(0.5f, 1);
    EXPECT_FLOAT_EQ(now->sound->volume(), 0.5f);

    // Detached and swapped back, it plays again in the slot; a missing file leaves it there.
    EXPECT_EQ(Audio::GetNowBgm(true), now);
    EXPECT_EQ(Audio::GetNowBgm(false), nullptr);
    Audio::SwapBgm(now);
    EXPECT_EQ(Audio::GetNowBgm(false), now);
    Bgm absent;
    setPath(absent, "assets/resources/bgm/none.ogg");
    Audio::PlayBgm(&absent);
    EXPECT_EQ(Audio::GetNowBgm(false), now);
    Audio::StopBgm();
    EXPECT_EQ(Audio::GetNowBgm(false), nullptr);
}

} // namespace
} // namespace Morva::Engine
