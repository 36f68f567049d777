#pragma once
// The prompt to update the application, in the main scene: once, when the settings say a newer version is
// published and this version is not excused (IgnoreUpdateList, IgnoreUpdateUnder). Checked when the
// component is created and, until shown, again whenever new settings arrive. At most once per run.

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class PlzUpdate : public engine::Component {
public:
    // Two to four dot-separated non-negative integers; missing parts rank below any present one.
    using Version = std::array<long long, 4>;
    static std::optional<Version> ParseVersion(std::string_view text);

    // Whether the running version appVer should be asked to update under these settings.
    static bool ShouldPrompt(std::string_view appVer, const std::string& newestVer,
                             const std::optional<std::vector<std::string>>& ignoreList,
                             const std::string& ignoreUnder);

    bool Shown() const { return _shown; }

    void OnCreate() override;
    void OnDestroy() override;
    static void Reflect(engine::TypeBuilder<PlzUpdate>&) {}

    // The check; shows the prompt when it should.
    void plzUpdateDialog();

private:
    bool _shown = false;
};
