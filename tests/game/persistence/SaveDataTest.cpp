/*
 * Pins down how the saved data becomes JSON text and is read back, using texts written in the
 * tests instead of stored files. Most tests fill an AppData or DeviceData and write it with
 * ToJson, or hand a text to the readers in Useful, then compare single fields. Reading is
 * forgiving: a missing or unfit value keeps its default, and a text that is no JSON object gives a
 * default tree. Reading also adjusts what it found: an old review date is moved, a change of
 * version restarts some counters, and levels listed twice are merged. Writing changes the object
 * too, since it stamps the times and the version.
 */
#include "engine/platform/Application.h"
#include "game/persistence/PrefsM.h"
#include "game/persistence/Useful.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <vector>

using engine::Application;
using AppData = PrefsM::AppData;
using DeviceData = PrefsM::DeviceData;
using CommonData = PrefsM::CommonData;

namespace {

// ordered_json keeps the keys in the order of the text. The plain nlohmann::json type sorts them
// by name, so with it the order checks would compare nothing useful.
std::vector<std::string> Keys(const nlohmann::ordered_json& o) {
    std::vector<std::string> k;
    for (auto it = o.begin(); it != o.end(); ++it) k.push_back(it.key());
    return k;
}

} // namespace

// Each row is checked in both directions, so writer and reader have to agree on the same 19
// characters. The rows include a leap day and both ends of the range, years 1 and 9999.
TEST(RuvoDate, WritesAndReadsTheOneLayout) {
    struct Case {
        DateTime date;
        const char* text;
    } cases[] = {
        {RuvoDate::Make(2019, 1, 15), "2019-01-15T00:00:00"},
        {RuvoDate::Make(2024, 2, 29, 23, 59, 58), "2024-02-29T23:59:58"},
        {RuvoDate::Make(9999, 12, 31, 23, 59, 59), "9999-12-31T23:59:59"},
        {RuvoDate::MinDate(), "0001-01-01T00:00:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RuvoDate::ToStrH(c.date), c.text);
        EXPECT_EQ(RuvoDate::ToDateH(c.text), c.date) << c.text;
    }
    // One second before the minimum falls outside the range that can be written, so it is written
    // as the minimum itself.
    EXPECT_EQ(RuvoDate::ToStrH(RuvoDate::MinDate() - std::chrono::seconds(1)), "0001-01-01T00:00:00");
}

// The minimum date doubles as the answer for text that can't be read, so a caller can't tell a
// stored "0001-01-01T00:00:00" from a broken one. The rows cover wrong separators, missing
// seconds, a zone or fraction at the end, swapped parts and values outside the calendar.
// "+019-01-15T00:00:00" and "2019-1-15T00:00:000" have the right length of 19, so checking the
// length and parsing numbers loosely would let them through.
TEST(RuvoDate, AnyOtherLayoutReadsAsTheMinimumDate) {
    const char* cases[] = {
        "2019/01/15T00:00:00", "2019/01/15 00:00",     "2019-01-15T00:00",
        "2019-01-15 00:00:00", "2019-01-15T00:00:00Z", "2019-01-15T00:00:00.123",
        "15-01-2019T00:00:00", "2019-02-30T00:00:00",  "2019-13-01T00:00:00",
        "2019-01-15T24:00:00", "2019-01-15T10:60:00",  "0000-01-01T00:00:00",
        "+019-01-15T00:00:00", "2019-1-15T00:00:000",  "",
        "yyyy-MM-ddTHH:mm:ss",
    };
    for (const char* c : cases) EXPECT_EQ(RuvoDate::ToDateH(c), RuvoDate::MinDate()) << c;
}

TEST(SaveData, KeysAreWrittenInDeclarationOrder) {
    AppData d;
    // One level is needed so that the "ld" list holds a record whose keys can be looked at. LvDic
    // is keyed by level ID in memory but is written as a list.
    d.cmn.LvDic.emplace("lv-a", LvData("lv-a", 0));
    const auto j = nlohmann::ordered_json::parse(d.ToJson());
    EXPECT_EQ(Keys(j), (std::vector<std::string>{"dt", "dvc", "cmn"}));
    EXPECT_EQ(Keys(j["dvc"]),
              (std::vector<std::string>{"dt",     "ID",        "Model",     "Ver",     "LchCnt", "LchCntV",
                                        "HowTo",  "DrawQMode", "DrawQAuto", "PowSave", "Life",   "To1UP",
                                        "GemCnt", "Lang",      "MvSpd",     "MvAcc",   "VolSE",  "VolBG",
                                        "Haptic", "ReviewVer", "reviewDt"}));
    EXPECT_EQ(Keys(j["cmn"]), (std::vector<std::string>{"dt", "WrID", "ID", "LstLv", "ld"}));
    // ASSERT rather than EXPECT, because the next line indexes the first element and must not run
    // on an empty list.
    ASSERT_EQ(j["cmn"]["ld"].size(), 1u);
    EXPECT_EQ(Keys(j["cmn"]["ld"][0]), (std::vector<std::string>{"LV", "ID", "PT", "GT", "ND", "AG"}));
    // The JSON type matters as well as the value: the reader refuses 0 for Haptic and 2.5 for
    // Life, so a field written in another type would fall back to its default on the next read.
    EXPECT_TRUE(j["dvc"]["Haptic"].is_boolean());
    EXPECT_TRUE(j["dvc"]["Life"].is_number_integer());
    EXPECT_TRUE(j["dvc"]["MvAcc"].is_number_float());
}

// The values are chosen to differ from the known defaults (Life 5, To1UP 15, MvSpd 1, MvAcc 0.5,
// both volumes 1, Haptic true), so a field that the writer or the reader leaves out shows up as a
// mismatch. A new saved field needs a line in both halves of this test.
TEST(SaveData, EveryValueSurvivesAWriteAndARead) {
    AppData d;
    DeviceData& v = d.dvc;
    v.ID = "dev";
    // The quotes have to be escaped in the text and restored on reading.
    v.Model = "Model \"X\"";
    v.LchCnt = 40;
    v.LchCntV = 4;
    v.HowTo = true;
    v.DrawQMode = 2;
    v.DrawQAuto = -2;
    v.PowSave = true;
    v.Life = 2;
    v.To1UP = 7.25f;
    v.GemCnt = 120;
    // Bytes outside ASCII, which have to come back unchanged.
    v.Lang = "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4";
    v.MvSpd = 0.082f;
    v.MvAcc = 0.3f;
    // Zero is a real setting here. It must not be taken for a missing value, which would read back
    // as 1.
    v.VolSE = 0.0f;
    v.VolBG = 0.7f;
    v.Haptic = false;
    // This version is not below 1.0.9, so the reader leaves the review date alone and it can be
    // compared below.
    v.ReviewVer = "1.2.0";
    v.ReviewDate = RuvoDate::Make(2021, 3, 4, 5, 6, 7);
    d.cmn.ID = "prog";
    d.cmn.LstLv = "lv-b";
    LvData a("lv-a", 0), b("lv-b", 1);
    a.PT = 5, a.GT = 3, a.ND = 1, a.AG = 1, b.PT = 1;
    d.cmn.LvDic = {{"lv-a", a}, {"lv-b", b}};

    // ToJson stamps dt, Date and Ver in d itself, so the comparisons below use d as it is after
    // this call.
    const std::string json = d.ToJson();
    const AppData r = Useful::JsonToData<AppData>(json);
    EXPECT_EQ(r.dt, d.dt);
    EXPECT_EQ(r.Date, d.Date);
    const DeviceData& w = r.dvc;
    EXPECT_EQ(w.ID, "dev");
    EXPECT_EQ(w.Model, "Model \"X\"");
    EXPECT_EQ(w.Ver, Application::Version());
    // LchCntV, DrawQAuto and Life survive only because the text carries the running version. With
    // another Ver the reader would restart them at 0, 0 and 5.
    EXPECT_EQ(w.LchCnt, 40);
    EXPECT_EQ(w.LchCntV, 4);
    EXPECT_TRUE(w.HowTo);
    EXPECT_EQ(w.DrawQMode, 2);
    EXPECT_EQ(w.DrawQAuto, -2);
    EXPECT_TRUE(w.PowSave);
    EXPECT_EQ(w.Life, 2);
    EXPECT_EQ(w.To1UP, 7.25f);
    EXPECT_EQ(w.GemCnt, 120);
    EXPECT_EQ(w.Lang, v.Lang);
    EXPECT_EQ(w.MvSpd, 0.082f) << "a float is written as a double and reads back to the same float";
    EXPECT_EQ(w.MvAcc, 0.3f);
    EXPECT_EQ(w.VolSE, 0.0f);
    EXPECT_EQ(w.VolBG, 0.7f);
    EXPECT_FALSE(w.Haptic);
    EXPECT_EQ(w.ReviewVer, "1.2.0");
    EXPECT_EQ(w.ReviewDate, v.ReviewDate);
    EXPECT_EQ(r.cmn.ID, "prog");
    EXPECT_EQ(r.cmn.LstLv, "lv-b");
    ASSERT_EQ(r.cmn.LvDic.size(), 2u);
    // ToString prints index, ID and the four counters, so one comparison covers the whole record.
    EXPECT_EQ(r.cmn.LvDic.at("lv-a").ToString(), a.ToString());
    EXPECT_EQ(r.cmn.LvDic.at("lv-b").ToString(), b.ToString());
}

TEST(SaveData, BeforeWriteStampsTheSaveTimeAndTheRunningVersion) {
    AppData d;
    d.dvc.Ver = "0.0.1";
    d.dvc.ReviewDate = RuvoDate::Make(2020, 2, 2);
    // The stamp has to lie between two clock readings. The text holds whole seconds, so this works
    // only while UtcNow returns whole seconds too: with a fraction, "before" could be later than
    // the stamp cut down to its second.
    const DateTime before = RuvoDate::UtcNow();
    const auto j = nlohmann::ordered_json::parse(d.ToJson());
    const DateTime after = RuvoDate::UtcNow();
    // The root, the device part and the progress part each carry their own "dt", and all three are
    // stamped by the one write.
    for (const auto* o : {&j, &j["dvc"], &j["cmn"]}) {
        const DateTime t = RuvoDate::ToDateH((*o)["dt"].get<std::string>());
        EXPECT_GE(t, before);
        EXPECT_LE(t, after);
    }
    EXPECT_EQ(d.Date, RuvoDate::ToDateH(d.dt));
    EXPECT_EQ(j["dvc"]["Ver"], Application::Version());
    // The review date is data and not a save time, so the write must leave it as it was.
    EXPECT_EQ(j["dvc"]["reviewDt"], "2020-02-02T00:00:00");
}

// Unknown keys are skipped at the top level, with their nested content, and inside "dvc". The
// level record gives only ID and GT, so PT has to come from the defaults.
TEST(SaveData, MissingKeysKeepTheDefaultsAndUnknownKeysAreIgnored) {
    const AppData d = Useful::JsonToData<AppData>(
        R"({"extra": [1, {"x": 2}], "dvc": {"GemCnt": 7, "Bogus": true},
            "cmn": {"ld": [{"ID": "a", "GT": 2}]}})");
    EXPECT_EQ(d.Date, RuvoDate::MinDate());
    EXPECT_EQ(d.dvc.GemCnt, 7);
    EXPECT_EQ(d.dvc.Life, 5);
    EXPECT_EQ(d.dvc.To1UP, 15.0f);
    EXPECT_EQ(d.dvc.MvSpd, 1.0f);
    EXPECT_EQ(d.dvc.MvAcc, 0.5f);
    EXPECT_EQ(d.dvc.VolSE, 1.0f);
    EXPECT_EQ(d.dvc.VolBG, 1.0f);
    EXPECT_TRUE(d.dvc.Haptic);
    EXPECT_EQ(d.dvc.ID, "");
    ASSERT_EQ(d.cmn.LvDic.count("a"), 1u);
    EXPECT_EQ(d.cmn.LvDic.at("a").GT, 2);
    EXPECT_EQ(d.cmn.LvDic.at("a").PT, 0);
}

// A value that doesn't fit is dropped, not converted. 4294967296 is 2^32 and would become 0 if cut
// to 32 bits, -2147483649 is one below the smallest int, and 1e300 is beyond the range of a float.
// Each text is checked against all five fields, so a bad value must not disturb its neighbours
// either.
TEST(SaveData, ValuesOfTheWrongTypeOrRangeKeepTheirDefaults) {
    const char* cases[] = {
        R"({"Life": "3"})",       R"({"Life": 2.5})",        R"({"Life": true})",        R"({"Life": null})",
        R"({"Life": 1e12})",      R"({"Life": 4294967296})", R"({"Life": -2147483649})", R"({"Haptic": 0})",
        R"({"Haptic": "false"})", R"({"MvSpd": "fast"})",    R"({"MvSpd": 1e300})",      R"({"MvSpd": [1]})",
        R"({"Lang": 5})",         R"({"Lang": {"a": 1}})",   R"({"ID": null})",
    };
    const DeviceData defaults;
    for (const char* c : cases) {
        const DeviceData d = Useful::JsonToData<DeviceData>(c);
        EXPECT_EQ(d.Life, defaults.Life) << c;
        EXPECT_EQ(d.Haptic, defaults.Haptic) << c;
        EXPECT_EQ(d.MvSpd, defaults.MvSpd) << c;
        EXPECT_EQ(d.Lang, defaults.Lang) << c;
        EXPECT_EQ(d.ID, defaults.ID) << c;
    }
    // The conversion is allowed one way only: 2 is accepted for a float, while 2.5 above is
    // refused for an int.
    EXPECT_EQ(Useful::JsonToData<DeviceData>(R"({"Life": -3, "MvSpd": 2})").MvSpd, 2.0f)
        << "an integer is a number for a float field";

    // The same rule holds for whole branches. A number in place of "dvc" leaves the device
    // defaults, and an object in place of the "ld" list gives no levels.
    const AppData bad =
        Useful::JsonToData<AppData>(R"({"dt": 20190115, "dvc": 5, "cmn": {"ld": {"ID": "a"}}})");
    EXPECT_EQ(bad.Date, RuvoDate::MinDate());
    EXPECT_EQ(bad.dvc.Life, 5);
    EXPECT_TRUE(bad.cmn.LvDic.empty());
    const AppData mixed =
        Useful::JsonToData<AppData>(R"({"cmn": {"ld": [5, "b", null, {"ID": "a", "PT": 1}]}})");
    ASSERT_EQ(mixed.cmn.LvDic.size(), 1u) << "list elements that are not records are skipped";
    EXPECT_EQ(mixed.cmn.LvDic.at("a").PT, 1);
}

// The three readers report failure differently: JsonToDataOrNull returns no value, JsonToData
// returns a default tree, and JsonToDataOverwrite returns false and leaves its target untouched.
// "[]", "null", "5" and "\"text\"" are valid JSON but not objects, and they count as failures too,
// as do a second document, a trailing comma and a comment.
TEST(SaveData, TextThatHoldsNoDocumentGivesNothingOrADefaultTree) {
    // These are std::string and not char pointers because one entry contains a zero byte, and its
    // length of 5 has to be given explicitly.
    const std::string cases[] = {
        "",
        "{",
        "{\"dt\": \"2020-01-01T00:00:00\"",
        "[]",
        "null",
        "5",
        "\"text\"",
        "{} {}",
        std::string("\x8f\x00\x13{\xff", 5),
        "{\"dt\": \"\xff\xfe\"}",
        "{\"a\": 1,}",
        "// c\n{}",
    };
    for (const std::string& c : cases) {
        EXPECT_FALSE(Useful::JsonToDataOrNull<AppData>(c).has_value()) << ::testing::PrintToString(c);
        const AppData d = Useful::JsonToData<AppData>(c);
        EXPECT_EQ(d.Date, RuvoDate::MinDate());
        EXPECT_EQ(d.dvc.Life, 5);
        EXPECT_EQ(d.dvc.ID, "");
        AppData kept;
        kept.dvc.GemCnt = 9;
        EXPECT_FALSE(Useful::JsonToDataOverwrite(c, kept));
        EXPECT_EQ(kept.dvc.GemCnt, 9);
    }
    AppData over;
    over.dvc.GemCnt = 9;
    over.dvc.MvSpd = 0.25f;
    // Overwriting merges into the target: MvSpd goes from 0.25 to 2.
    EXPECT_TRUE(Useful::JsonToDataOverwrite(R"({"dvc": {"MvSpd": 2}})", over));
    EXPECT_EQ(over.dvc.MvSpd, 2.0f);
    EXPECT_EQ(over.dvc.GemCnt, 9) << "fields the text does not hold are left alone";
    // A null pointer gives an empty text, which the first case above shows to be no document when
    // it is read.
    EXPECT_EQ(Useful::ToJson<AppData>(nullptr), "");
}

TEST(SaveData, ReviewPromptsOfVersionsBefore109CountAsMadeOn20190115) {
    const DateTime stored = RuvoDate::Make(2020, 6, 1, 10, 0, 0);
    const DateTime migrated = RuvoDate::Make(2019, 1, 15);
    struct Case {
        const char* ver;
        DateTime expected;
    } cases[] = {
        {"1.0.8", migrated},    {"1.0", migrated},     {"0.9.9.9", migrated}, {"1.0.8.7", migrated},
        {"1.0.08", migrated},   {"1.0.9", stored},     {"1.0.9.0", stored},   {"1.1", stored},
        {"1.0.10", stored},     {"2.0.0.0", stored},   {"", stored},          {"abc", stored},
        {"1", stored},          {"1.0.8.1.2", stored}, {"1.x.8", stored},     {"1..8", stored},
        {"1.0.8-beta", stored}, {" 1.0.8", stored},    {"-1.0.8", stored},
    };
    for (const Case& c : cases) {
        // The version is pasted in without escaping, so a new case must not contain a quote or a
        // backslash.
        const std::string json =
            std::string(R"({"ReviewVer": ")") + c.ver + R"(", "reviewDt": "2020-06-01T10:00:00"})";
        EXPECT_EQ(Useful::JsonToData<DeviceData>(json).ReviewDate, c.expected)
            << "ReviewVer '" << c.ver << "'";
    }
}

// In these rows Lang is emptied only when the version changes to 1.2.2 on a device whose language
// is given as "ko-KR", "ko" or "Korean". Going to 1.2.3 or already being on 1.2.2 leaves it alone.
// An empty stored version counts as a change.
TEST(SaveData, VersionChangeRestartsThePerVersionState) {
    struct Case {
        const char* stored;
        const char* running;
        const char* language;
        bool changed;
        const char* lang;
    } cases[] = {
        {"1.2.1", "1.2.1", "ko-KR", false, "English"},
        {"1.2.1", "1.2.2", "en-US", true, "English"},
        {"1.2.1", "1.2.2", "ko-KR", true, ""},
        {"1.2.1", "1.2.2", "Korean", true, ""},
        {"1.2.1", "1.2.2", "ko", true, ""},
        {"1.2.1", "1.2.3", "ko-KR", true, "English"},
        {"1.2.2", "1.2.2", "ko-KR", false, "English"},
        {"", "1.0.0", "en", true, "English"},
    };
    for (const Case& c : cases) {
        DeviceData d;
        d.Ver = c.stored;
        // The first four values differ from what a restart gives, so it is visible: LchCntV 4
        // becomes 0, DrawQAuto -2 becomes 0 and Life 1 becomes 5. LchCnt and GemCnt run on across
        // versions.
        d.LchCnt = 9, d.LchCntV = 4, d.DrawQAuto = -2, d.Life = 1, d.GemCnt = 30, d.Lang = "English";
        d.ApplyVersionChange(c.running, c.language);
        SCOPED_TRACE(std::string(c.stored) + " -> " + c.running + " on " + c.language);
        EXPECT_EQ(d.LchCntV, c.changed ? 0 : 4);
        EXPECT_EQ(d.DrawQAuto, c.changed ? 0 : -2);
        EXPECT_EQ(d.Life, c.changed ? 5 : 1);
        EXPECT_EQ(d.LchCnt, 9);
        EXPECT_EQ(d.GemCnt, 30);
        EXPECT_EQ(d.Lang, c.lang);
    }
    // The read applies it against the running application.
    const DeviceData read = Useful::JsonToData<DeviceData>(R"({"Ver": "0.0.0.1", "LchCntV": 4, "Life": 1})");
    // The stored 4 and 1 can turn into 0 and 5 only if reading itself applies the version change.
    // This holds while the running version is not 0.0.0.1.
    EXPECT_EQ(read.LchCntV, 0);
    EXPECT_EQ(read.Life, 5);
}

TEST(SaveData, LevelsAreKeyedByIdAndADuplicateKeepsTheLargerCounters) {
    const AppData d = Useful::JsonToData<AppData>(
        R"({"cmn": {"ld": [{"LV": 0, "ID": "a", "PT": 5, "GT": 0, "ND": 1},
                           {"LV": 1, "ID": "b", "PT": 1},
                           {"LV": 0, "ID": "a", "PT": 2, "GT": 2, "AG": 1}]}})");
    ASSERT_EQ(d.cmn.LvDic.size(), 2u);
    // Each counter takes its own maximum over the two records: PT max(5, 2), GT max(0, 2), ND
    // max(1, 0) and AG max(0, 1). The result matches neither record on its own.
    EXPECT_EQ(d.cmn.LvDic.at("a").ToString(), "{Idx:0 ID:a PT:5 GT:2 ND:1 AG:1}");
    EXPECT_EQ(d.cmn.LvDic.at("b").ToString(), "{Idx:1 ID:b PT:1 GT:0 ND:0 AG:0}");
}

// Each copy holds the shared level "a" and one level of its own, so a merge has to give three
// levels: "a", "only-mine" and "only-theirs".
TEST(SaveData, MergingProgressTakesDateAndLastLevelFromTheLaterCopy) {
    auto Copy = [](DateTime date, const char* id, const char* last, int pt) {
        CommonData c;
        c.Date = date;
        c.ID = id;
        c.LstLv = last;
        LvData lv("a", 0);
        lv.PT = pt;
        c.LvDic.emplace("a", lv);
        c.LvDic.emplace(std::string("only-") + id, LvData(std::string("only-") + id, 1));
        return c;
    };
    const DateTime early = RuvoDate::Make(2020, 1, 1), late = RuvoDate::Make(2020, 1, 2);

    CommonData mine = Copy(early, "mine", "lv-mine", 3);
    mine.Merge(Copy(late, "theirs", "lv-theirs", 7));
    EXPECT_EQ(mine.Date, late);
    EXPECT_EQ(mine.LstLv, "lv-theirs");
    // The ID comes from the copy passed in, here and in the tie below, where the last level stays
    // with this copy.
    EXPECT_EQ(mine.ID, "theirs");
    EXPECT_EQ(mine.LvDic.at("a").PT, 7);
    EXPECT_EQ(mine.LvDic.size(), 3u);

    CommonData tie = Copy(late, "mine", "lv-mine", 9);
    tie.Merge(Copy(late, "theirs", "lv-theirs", 7));
    EXPECT_EQ(tie.LstLv, "lv-mine") << "this copy wins a tie";
    EXPECT_EQ(tie.ID, "theirs");
    // The counters don't follow the date: the larger one wins, 7 over 3 above and 9 over 7 here.
    EXPECT_EQ(tie.LvDic.at("a").PT, 9);
}

TEST(SaveData, GenGuidGivesDistinctLowerCaseGuids) {
    // regex_match has to match the whole string, so braces, capitals or extra characters fail.
    const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        const std::string g = PrefsM::GenGUID();
        EXPECT_TRUE(std::regex_match(g, form)) << g;
        seen.insert(g);
    }
    EXPECT_EQ(seen.size(), 50u);
}
