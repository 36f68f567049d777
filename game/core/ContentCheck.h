#pragma once
// What `dripdale --check-content` checks beyond the object trees and assets: every level order under
// content/levels/ and each level it names, as the catalogue will load them, and the files the game starts
// from.

namespace engine {
struct LoadReport;
}

class ContentCheck {
public:
    // Adds one error per problem, naming the order file, the entry and the level file; returns how many
    // order files were checked.
    static int CheckLevelOrders(engine::LoadReport& report);
    // Adds one error per broken script (phases and switches) in the object templates outside levels/ (the
    // levels' scripts are checked with their orders), naming the file; the files themselves are counted by
    // the template check.
    static void CheckTemplateScripts(engine::LoadReport& report);
    // The files the game cannot start well without: the loading scene, and the shipped default settings
    // (they must decrypt). Returns how many files were checked.
    static int CheckShipped(engine::LoadReport& report);
};
