#pragma once
// A read-back manager whose active reader is a hand-made 64 x 64 grid.

#include "../core/GameFixture.h"
#include "CpuHMapReader.h"
#include "game/ground/HMapReaderM.h"

struct GroundFixture : GameFixture {
    CpuHMapReader* grid = nullptr;
    HMapReaderM* mgr = nullptr;

    void SetUp() override {
        GameFixture::SetUp();
        // Fields are set before the object turns active, as a scene load would do.
        engine::GameObject* g = engine::GameObject::Create("HMap");
        g->SetActive(false);
        grid = g->AddComponent<CpuHMapReader>();
        mgr = g->AddComponent<HMapReaderM>();
        mgr->ReaderReadPixel = grid;
        g->SetActive(true);
        ASSERT_EQ(HMapReaderM::ST(), mgr);
        ASSERT_EQ(mgr->ActiveReader(), grid);
    }
};
