// Runs the game binary headless the way a player or a script would, and reads what it says.

#include "RunGame.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The summary text is checked as well as the status, so a run that exits early with 0 and prints
// no count still fails.
TEST(GameRun, ShippedContentChecksClean) {
    GameOutput r = RunGame("--check-content");
    EXPECT_EQ(r.status, 0) << r.out;
    // The leading space matters: without it " 10 errors" would match too.
    EXPECT_NE(r.out.find(" 0 errors"), std::string::npos) << r.out;
}

// A copy of the shipped content with broken assets: each is reported where a template names it.
TEST(GameRun, CheckContentDecodesEveryAssetItNames) {
    namespace fs = std::filesystem;
    const fs::path shipped = fs::path(DRIPDALE_EXE).parent_path() / "content";
    // The process id keeps this folder apart from that of another test process running at the same
    // time.
    const fs::path dir = fs::temp_directory_path() / ("dripdale-check-assets-" + std::to_string(getpid()));
    // Leftovers have to go first, because a recursive copy without an overwrite option reports an
    // error on a file that already exists.
    fs::remove_all(dir);
    fs::copy(shipped, dir, fs::copy_options::recursive);
    // The stream is a temporary, so it is flushed and closed at the end of the statement and the
    // game later reads the finished file.
    auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary | std::ios::trunc) << text;
    };
    // Reads the whole file and closes it before write() truncates the same path. A file no longer
    // than keep would come through unchanged, so keep must be smaller than the asset.
    auto cut = [&](const std::string& name, size_t keep) {
        std::ifstream in(dir / name, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        in.close();
        write(name, bytes.substr(0, keep));
    };
    // Seven edits give nine messages: this one picture is named in three places, and each of the
    // other six breakages is reported once.
    cut("textures/matcap/candy.png", 300);
    write("materials/Ray.mat", R"({"shader": 5})");
    // Ray.mat above is still valid JSON with a value of the wrong type, while these bytes cannot
    // be parsed at all, so the two reach different messages.
    write("materials/Ground.mat", std::string("\x93\x11\xfe random bytes \x01", 18));
    write("materials/Background.mat", R"({"shader": "shaders/nowhere.shader"})");
    write("shaders/effects/Ray.shader", "// pass Main\n// vertex\nvoid main() {}\n");
    cut("settings/DefaultSetting", 40);
    fs::remove(dir / "scenes/Loading.json");

    GameOutput r = RunGame("--check-content --content " + dir.string());
    EXPECT_EQ(r.status, 1) << r.out;
    const char* expected[] = {
        "(MatcapSettingForGnd): field `Tex`: textures/matcap/candy.png: not an image",
        "materials/ball/Ball.mat: properties/_MainTex: the texture textures/matcap/candy.png: not an image",
        "materials/items/Gem.mat: properties/_MainTex: the texture textures/matcap/candy.png: not an image",
        "(MeshRenderer): field `material`: materials/Ray.mat: shader: expected the path of a shader file",
        "(MeshRenderer): field `material`: materials/Ground.mat: invalid JSON",
        "materials/Background.mat: shader: shaders/nowhere.shader: cannot open",
        "shaders/effects/Ray.shader:1: pass 'Main' has no `// fragment` section",
        "scenes/Loading.json: the game starts with this scene: cannot open",
        "settings/DefaultSetting: cannot be decrypted",
    };
    // Each message is searched for on its own, so the order in which the game reports them is
    // free.
    for (const char* e : expected) EXPECT_NE(r.out.find(e), std::string::npos) << e << "\n" << r.out;
    // The count comes from the table, here ": 9 errors", so one unexpected extra error fails the
    // test even when all the listed ones are present. The colon and space keep 19 from passing as
    // 9.
    std::string count = ": ";
    count += std::to_string(std::size(expected));
    count += " errors";
    EXPECT_NE(r.out.find(count), std::string::npos) << r.out;
    // The checks above are EXPECTs, which do not leave the test, so the copy is removed after a
    // failed check too.
    fs::remove_all(dir);
}

TEST(GameRun, HeadlessRunOfAFixedNumberOfFramesTracesAndExitsCleanly) {
    auto dir = std::filesystem::temp_directory_path() / ("dripdale-run-test-" + std::to_string(getpid()));
    // The folder is removed and not made again, so finding it after the run proves that the game
    // created it.
    std::filesystem::remove_all(dir);
    GameOutput r =
        RunGame("--headless --frames 120 --fixed-dt 0.0166667 --trace --seed 7 --data-dir " + dir.string());
    EXPECT_EQ(r.status, 0) << r.out;
    // A trace line holds the frame, the seconds, the event and its fields. The newline in the
    // search text pins the last field, so 0.95 would not match 0.9.
    EXPECT_NE(r.out.find("0 0.000 timescale 1 0.9\n"), std::string::npos) << r.out;
    EXPECT_TRUE(std::filesystem::is_directory(dir)) << "the data folder is made on demand";
    std::filesystem::remove_all(dir);
}

TEST(GameRun, ScreenshotsAreWrittenAtTheirFrameAndAnUnwritableOneFailsTheRun) {
    auto png =
        std::filesystem::temp_directory_path() / ("dripdale-shot-test-" + std::to_string(getpid()) + ".png");
    // A picture left by an earlier run would make the check pass without this run writing
    // anything.
    std::filesystem::remove(png);
    GameOutput r = RunGame("--headless --size 90x160 --frames 4 --screenshot " + png.string() + "@2");
    EXPECT_EQ(r.status, 0) << r.out;
    std::FILE* f = std::fopen(png.c_str(), "rb");
    // This has to be an ASSERT: reading from a null file below would be undefined.
    ASSERT_NE(f, nullptr);
    unsigned char sig[8] = {};
    EXPECT_EQ(std::fread(sig, 1, 8, f), 8u);
    std::fclose(f);
    // A PNG file starts with the byte 0x89 followed by the letters PNG, so the comparison skips
    // the first byte.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(sig) + 1, 3), "PNG");
    std::filesystem::remove(png);

    // Frame 1 is reached in a run of two frames, so the failure comes from writing the file. A
    // picture asked for past the last frame is a different error and ends with status 2.
    GameOutput bad = RunGame("--headless --frames 2 --screenshot /nonexistent-dir/x.png@1");
    EXPECT_EQ(bad.status, 1) << bad.out;
    EXPECT_NE(bad.out.find("screenshot '/nonexistent-dir/x.png'"), std::string::npos) << bad.out;
}

TEST(GameRun, AScriptedDragSteersTheThumbAcrossTheGround) {
    // At a thumb line every 30 frames, 90 frames (1.5 s) give the three samples compared below:
    // the start, the drag and the time after the finger lifts.
    GameOutput r = RunGame("--headless --size 360x640 --frames 90 --fixed-dt 0.0166667 --trace --scene "
                           "scenes/Main.json --input " +
                           std::string(DRIPDALE_TEST_DIR) + "/fixtures/steer-right.txt");
    EXPECT_EQ(r.status, 0) << r.out;
    // "<frame> <seconds> thumb <x> <z> <activity>" every 30 frames.
    std::vector<std::array<float, 3>> thumb;
    std::istringstream lines(r.out);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream f(line);
        std::string frame, seconds, event;
        std::array<float, 3> v{};
        // The chain stops at the first mismatch, so other events and thumb lines with fewer than
        // three numbers are skipped.
        if (f >> frame >> seconds >> event && event == "thumb" && f >> v[0] >> v[1] >> v[2])
            thumb.push_back(v);
    }
    // The checks below read up to thumb[2], so fewer samples must end the test here.
    ASSERT_GE(thumb.size(), 3u) << r.out;
    // The first index is the sample and the second the value: 0 is x, 1 is z and 2 is the
    // activity.
    EXPECT_GT(thumb[1][0], thumb[0][0] + 0.05f) << "a drag to the right moves the thumb right on screen";
    EXPECT_LT(thumb[1][1], thumb[0][1]) << "the camera's heading turns screen-right toward -z";
    EXPECT_GT(thumb[1][2], 0.5f) << "moving makes it active";
    EXPECT_LT(thumb[2][2], thumb[1][2]) << "after the finger lifts its activity decays";
}

TEST(GameRun, PathFlagsReadRelativePathsFromTheCurrentFolderAndShippedNamesFromContent) {
    auto here = std::filesystem::current_path();
    // The working folder belongs to the whole process and the game inherits it. It is put back
    // right after the run, before any check, so the second run and later tests start from the
    // original folder.
    std::filesystem::current_path(std::string(DRIPDALE_TEST_DIR) + "/fixtures/gravity");
    GameOutput local = RunGame("--headless --size 90x160 --frames 2 --trace --level-order order.json");
    std::filesystem::current_path(here);
    EXPECT_EQ(local.status, 0) << local.out;
    GameOutput shipped = RunGame("--headless --size 90x160 --frames 2 --level-order levels/order.json");
    EXPECT_EQ(shipped.status, 0) << shipped.out;
}

TEST(GameRun, BadFlagsScenesAndContentFailWithAClearMessage) {
    const std::string BAD_ORDERS = std::string(DRIPDALE_TEST_DIR) + "/fixtures/badorders/";
    // Status 2 goes with a command line that cannot be used, status 1 with a scene that fails to
    // load. Frames count from 0, so a run of 5 frames ends at frame 4 and a picture asked for at
    // frame 5 is never taken.
    struct Case {
        std::string args;
        int status;
        std::string says;
    } cases[] = {
        {"--frames", 2, "--frames"},
        {"--size 12", 2, "--size"},
        {"--no-such-flag", 2, "--no-such-flag"},
        {"--headless --frames 1 --scene scenes/absent.json", 1, "absent.json"},
        {"--headless --frames 1 --input /nonexistent/touches.txt", 2, "cannot open input script"},
        {"--headless --frames 1 --level-order /nonexistent/order.json", 2, "--level-order"},
        {"--headless --frames 1 --level-order " + BAD_ORDERS + "empty.json", 2, "holds no level"},
        {"--headless --frames 1 --level-order " + BAD_ORDERS + "missing-level.json", 2, "no-such-level.json"},
        {"--headless --frames 5 --screenshot x.png@5", 2, "never taken"},
    };
    for (const Case& c : cases) {
        GameOutput r = RunGame(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
    }
    GameOutput bad =
        RunGame("--check-content --content " + std::string(DRIPDALE_TEST_DIR) + "/fixtures/badcontent");
    EXPECT_EQ(bad.status, 1) << bad.out;
    EXPECT_NE(bad.out.find("levels/broken.json: /components/0 (MainCamM): field `Camm`: unknown field"),
              std::string::npos)
        << bad.out;
    EXPECT_NE(bad.out.find("field `Cam`: no object at path 'Nowhere'"), std::string::npos) << bad.out;
    EXPECT_NE(bad.out.find("scenes/Loading.json: the game starts with this scene: cannot open"),
              std::string::npos)
        << bad.out;
    // Three of the four messages are looked up above; the total makes sure that errors neither
    // vanish nor multiply.
    EXPECT_NE(bad.out.find("checked 3 content files: 4 errors"), std::string::npos) << bad.out;
    // A level's gem count must be what its gem markers make: the all-gems crown compares against it.
    GameOutput gems =
        RunGame("--check-content --content " + std::string(DRIPDALE_TEST_DIR) + "/fixtures/badgems");
    EXPECT_EQ(gems.status, 1) << gems.out;
    EXPECT_NE(gems.out.find("LevelM: field `GemCnt`: 3, but its gem markers make 4"), std::string::npos)
        << gems.out;
    EXPECT_NE(gems.out.find("MarkerGem 'Gem3': field `Worth`: 0"), std::string::npos) << gems.out;

    GameOutput v = RunGame("--version");
    EXPECT_EQ(v.status, 0);
    // With a start position of 0, rfind can match only at the very beginning, which makes this a
    // test for a prefix.
    EXPECT_EQ(v.out.rfind("dripdale ", 0), 0u) << v.out;
}

TEST(GameRun, ARestingBallRollsIntoTheDentAFingerKeepsPressingBesideIt) {
    // 760 frames at 1/60 s last about 12.7 s. The finger comes down at 9 s, so the ball has time
    // to settle first and more than 3 s to roll afterwards.
    GameOutput r =
        RunGame("--headless --size 180x320 --frames 760 --fixed-dt 0.0166667 --trace --level-order " +
                std::string(DRIPDALE_TEST_DIR) + "/fixtures/flat/order.json --input " +
                std::string(DRIPDALE_TEST_DIR) + "/fixtures/rub-in-place.txt");
    EXPECT_EQ(r.status, 0) << r.out;
    // The last ball and thumb positions before the finger comes down (9 s) and at the end of the run.
    std::array<float, 3> ballBefore{}, ballAfter{}, thumbAfter{};
    // A position of all zeros is a possible reading, so flags record whether a sample was seen.
    bool before = false, after = false;
    for (const TraceLine& t : ParseTrace(r.out)) {
        // A ball line carries either a position or a word such as "appear" or "dead". The words
        // must be ruled out first, since stof throws on them.
        if (t.event == "ball" && t.fields.size() >= 3 && t.fields[0] != "appear" && t.fields[0] != "dead") {
            std::array<float, 3> p{std::stof(t.fields[0]), std::stof(t.fields[1]), std::stof(t.fields[2])};
            // Each later line overwrites the earlier one, so the last position of each period
            // remains.
            if (t.seconds < 9.0)
                ballBefore = p, before = true;
            else
                ballAfter = p, after = true;
        }
        if (t.event == "thumb" && t.fields.size() == 3 && t.seconds >= 9.0)
            thumbAfter = {std::stof(t.fields[0]), std::stof(t.fields[1]), std::stof(t.fields[2])};
    }
    ASSERT_TRUE(before && after) << r.out.substr(0, 3000);
    // The ball's fields are x, y, z and the thumb's are x, z, activity, so the ball's third value
    // is compared with the thumb's second. Height is left out of the distance.
    auto flatDist = [](std::array<float, 3> b, float x, float z) { return std::hypot(b[0] - x, b[2] - z); };
    // Both gaps are measured to the thumb's final position, so they differ only by how far the
    // ball moved.
    float startGap = flatDist(ballBefore, thumbAfter[0], thumbAfter[1]);
    float endGap = flatDist(ballAfter, thumbAfter[0], thumbAfter[1]);
    EXPECT_GT(startGap, 0.1f) << "the ball rested away from where the thumb presses";
    EXPECT_LT(endGap, 0.04f) << "it rolled into the dent";
    EXPECT_LT(ballAfter[1], ballBefore[1] - 0.03f) << "and sits lower, at the dent's bottom";
    EXPECT_GT(thumbAfter[2], 0.9f) << "the rubbing finger keeps the thumb active";
}
