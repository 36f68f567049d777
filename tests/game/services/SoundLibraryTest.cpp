// The sound library: every cue the game's code and content name is in the shipped list, and every shipped
// sound decodes, peaks below -1 dBFS and starts and ends in silence; the music loops without a seam.

#include "../core/GameFixture.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "game/services/SoundM.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <unistd.h>

using namespace engine;
using Ruvo::Sound::AuCon;
using Ruvo::Sound::SoundM;

namespace fs = std::filesystem;

namespace {

const fs::path SOURCE_ROOT = fs::path(DRIPDALE_TEST_DIR) / ".." / ".." / "..";

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Cue names in quotes ("SE_..."), leaving out JSON keys and designer field names (b.Field("SE_...")).
void CollectCues(const fs::path& dir, const std::set<std::string>& exts,
                 std::map<std::string, std::string>& out) {
    static const std::regex cue(R"re("(SE_[A-Za-z0-9_]+)")re");
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file() || !exts.count(e.path().extension().string())) continue;
        const std::string text = ReadAll(e.path());
        for (auto it = std::sregex_iterator(text.begin(), text.end(), cue); it != std::sregex_iterator();
             ++it) {
            const size_t end = size_t(it->position(0) + it->length(0));
            const size_t next = text.find_first_not_of(" \t", end);
            if (next != std::string::npos && text[next] == ':') continue; // a JSON key
            const size_t start = size_t(it->position(0));
            if (start >= 6 && text.compare(start - 6, 6, "Field(") == 0) continue; // a designer field
            out.emplace((*it)[1].str(), fs::relative(e.path(), SOURCE_ROOT).string());
        }
    }
}

struct SoundLibrary : GameFixture {
    SoundM* sm = nullptr;
    void SetUp() override {
        GameFixture::SetUp();
        sm = GameObject::Create("Sound")->AddComponent<SoundM>();
    }
};

TEST_F(SoundLibrary, EveryCueNamedInCodeAndContentIsInTheList) {
    std::map<std::string, std::string> named; // cue -> a file naming it
    CollectCues(SOURCE_ROOT / "game", {".cpp", ".h"}, named);
    CollectCues(SOURCE_ROOT / "content", {".json"}, named);
    ASSERT_GE(named.size(), 17u) << "the scan finds the cues the game plays";
    for (const auto& [cue, file] : named)
        EXPECT_NE(SoundM::AuCon(cue), nullptr) << cue << " (named in " << file << ")";
    EXPECT_EQ(SoundM::AuCon("SE_NoSuchCue"), nullptr);
}

TEST_F(SoundLibrary, EveryCueDecodesPeaksBelowMinusOneDbAndEndsInSilence) {
    AuCon* any = SoundM::AuCon("SE_HitGem");
    ASSERT_NE(any, nullptr);
    std::vector<AuCon*> cues;
    GameObject* list = any->gameObject()->Parent();
    for (int i = 0; i < list->ChildCount(); ++i) cues.push_back(list->Child(i)->GetComponent<AuCon>());
    std::set<std::string> clipsInList;
    for (AuCon* c : cues) {
        ASSERT_NE(c, nullptr);
        ASSERT_FALSE(c->Clips.empty()) << c->Name();
        for (size_t i = 0; i < c->Clips.size(); ++i) {
            clipsInList.insert(c->Clips[i].path);
            EXPECT_NE(c->Clip(i), nullptr) << c->Name() << " clip " << i;
        }
    }
    // Every shipped sound file, listed or not (the music and the goal tones too).
    int files = 0;
    const fs::path root = fs::path(Content::Resolve("sounds"));
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string ext = e.path().extension().string();
        if (ext != ".ogg" && ext != ".wav") continue;
        ++files;
        const std::string rel = "sounds/" + fs::relative(e.path(), root).generic_string();
        std::string why;
        auto clip = AudioClip::LoadFile(e.path().string(), &why);
        ASSERT_NE(clip, nullptr) << rel << ": " << why;
        const auto& s = clip->Samples();
        const int ch = clip->Channels();
        int peak = 0;
        for (int16_t v : s) peak = std::max(peak, std::abs(int(v)));
        EXPECT_LT(20.0 * std::log10(peak / 32768.0), -1.0) << rel << " peaks too high";
        EXPECT_GT(20.0 * std::log10(peak / 32768.0), -12.0) << rel << " is far too quiet";
        const bool loops = rel.find("bgm/") != std::string::npos || rel.find("items/") != std::string::npos;
        if (loops) {
            // A loop: the step from its last frame to its first is no bigger than the steps inside it.
            double maxStep = 0.0;
            for (size_t i = size_t(ch); i < s.size(); ++i)
                maxStep = std::max(maxStep, std::fabs(double(s[i]) - s[i - size_t(ch)]));
            for (int c = 0; c < ch; ++c) {
                const double seam = std::fabs(double(s[size_t(c)]) - s[s.size() - size_t(ch) + size_t(c)]);
                EXPECT_LE(seam, maxStep) << rel << " channel " << c << " has a seam";
            }
        } else {
            // Starts and ends in silence: first and last frames, and the last 5 ms, under -50 dBFS.
            EXPECT_LT(std::abs(int(s.front())), 104) << rel << " starts with a click";
            EXPECT_LT(std::abs(int(s.back())), 104) << rel << " ends with a click";
            const size_t tail = size_t(clip->Rate() / 200) * size_t(ch);
            double sum = 0.0;
            for (size_t i = s.size() - tail; i < s.size(); ++i) sum += double(s[i]) * s[i];
            EXPECT_LT(20.0 * std::log10(std::sqrt(sum / double(tail)) / 32768.0 + 1e-9), -50.0)
                << rel << " is cut off";
        }
        if (!loops) {
            EXPECT_TRUE(clipsInList.count(rel)) << rel << " is in no cue";
        }
    }
    EXPECT_GE(files, int(cues.size()) + 2);
}

// The build's sounds are what the tool makes from the source, byte for byte: a fresh run into another folder
// gives the same files.
TEST(SoundGenerator, IsDeterministic) {
    const fs::path fresh = fs::temp_directory_path() / ("dd-sounds-" + std::to_string(::getpid()));
    fs::remove_all(fresh);
    const std::string cmd = std::string(DRIPDALE_BINARY_DIR) + "/gen_sounds " + fresh.string();
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    const fs::path built = fs::path(DRIPDALE_BINARY_DIR) / "content" / "sounds";
    int compared = 0;
    for (const auto& e : fs::recursive_directory_iterator(fresh)) {
        if (!e.is_regular_file()) continue;
        const fs::path rel = fs::relative(e.path(), fresh);
        EXPECT_EQ(ReadAll(e.path()), ReadAll(built / rel)) << rel << " differs between two runs";
        ++compared;
    }
    EXPECT_GE(compared, 20);
    fs::remove_all(fresh);
}

} // namespace
