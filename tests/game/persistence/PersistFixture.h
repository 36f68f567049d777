#pragma once
// A fresh data folder, an unloaded preference store, a known device and a captured trace per test.
// Restart() stands for the next run of the program: the manager goes, memory is forgotten, and a new
// manager loads from what reached storage.

#include "../core/GameFixture.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Application.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/PrefStore.h"
#include "game/persistence/EncStr.h"
#include "game/persistence/PrefsM.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

struct PersistFixture : GameFixture {
    std::filesystem::path dir;
    std::string trace;

    void SetUp() override {
        GameFixture::SetUp();
        dir = std::filesystem::temp_directory_path() /
              ("dd-persist-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        engine::Application::SetDataDir(dir.string());
        engine::Application::SetDeviceModel("Pixel 7");
        engine::Application::SetSystemLanguage("en-US");
        engine::Log::SetEnabled(false);
        engine::PrefStore::Reset();
        PrefsM::ResetStatics();
        engine::Trace::SetSink(&trace);
        engine::Trace::SetEnabled(true);
    }
    void TearDown() override {
        GameFixture::TearDown();
        engine::Trace::SetSink(nullptr);
        engine::PrefStore::Reset();
        PrefsM::ResetStatics();
        engine::Log::SetEnabled(true);
        engine::Application::SetDataDir("");
        engine::Application::SetDeviceModel("");
        std::filesystem::remove_all(dir);
    }

    // Creates the manager as start-up does (its registration loads the save data) and runs the first frame,
    // after which it receives the application's background and quit events.
    PrefsM* Launch() {
        engine::GameObject* g = engine::GameObject::Create("Manager");
        PrefsM* p = g->AddComponent<PrefsM>();
        Frames(1);
        return p;
    }
    // Ends this run without any save (a kill), then launches again.
    PrefsM* Restart() {
        if (PrefsM::IsExistSton()) engine::World::DestroyImmediate(PrefsM::ST()->gameObject());
        engine::PrefStore::Reset();
        trace.clear();
        return Launch();
    }

    std::string FilePath() const { return (dir / PrefsM::DVCF_NAME).string(); }
    std::string FileBytes() const { return engine::DataFolder::ReadFile(FilePath()).value_or("<none>"); }
    void PutFile(const std::string& bytes) const { std::ofstream(FilePath(), std::ios::binary) << bytes; }
    // Stores a document as the file copy, encrypted the way the manager writes it.
    void PutFileJson(const std::string& json) const {
        EncStr::Bytes b = EncStr::EncDataToByte(json, PrefsM::ENC_HEAD_DVCF);
        PutFile(std::string(b.begin(), b.end()));
    }
    // Stores a document as the preference copy and writes the store to disk.
    static void PutPrefsJson(const std::string& json) {
        engine::PrefStore::SetString(PrefsM::PREFS_KEY, EncStr::EncData(json, PrefsM::ENC_HEAD_PRFS));
        engine::PrefStore::Save();
        engine::PrefStore::Reset();
    }
    static void PutPrefsText(const std::string& text) {
        engine::PrefStore::SetString(PrefsM::PREFS_KEY, text);
        engine::PrefStore::Save();
        engine::PrefStore::Reset();
    }
    // A document written by this device and this version, so that only what a test changes differs.
    static std::string Doc(const std::string& dt, int gems, const std::string& lastLv = "") {
        return R"({"dt":")" + dt + R"(","dvc":{"dt":")" + dt + R"(","ID":"dev-1","Model":"Pixel 7","Ver":")" +
               engine::Application::Version() + R"(","LchCnt":3,"LchCntV":2,"GemCnt":)" +
               std::to_string(gems) + R"(},"cmn":{"dt":")" + dt + R"(","ID":"prog-1","LstLv":")" + lastLv +
               R"("}})";
    }
    // The preference copy as it is on disk (not as held in memory).
    std::string PrefsFileBytes() const {
        return engine::DataFolder::ReadFile(engine::PrefStore::FilePath()).value_or("<none>");
    }

    bool Traced(const std::string& line) const { return trace.find(" " + line + "\n") != std::string::npos; }
    int CountTraced(const std::string& line) const {
        int n = 0;
        for (size_t at = trace.find(" " + line + "\n"); at != std::string::npos;
             at = trace.find(" " + line + "\n", at + 1))
            ++n;
        return n;
    }
};
