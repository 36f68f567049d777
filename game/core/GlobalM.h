#pragma once
// Holder of the app's numeric store identifier on iOS, read by the store-link code.

#include "game/core/StonBase.h"

#include <string>

class GlobalM : public StonComponent<GlobalM> {
public:
    std::string m_IOS_AppStoreID; // decimal digits; a setting of the main scene

    const std::string& IOS_AppStoreID() const { return m_IOS_AppStoreID; }

    static void Reflect(engine::TypeBuilder<GlobalM>& b) {
        b.Field("m_IOS_AppStoreID", &GlobalM::m_IOS_AppStoreID);
    }

protected:
    void initedSton() override {}
    void readySton() override {}
    void releaseSton() override {}
};
