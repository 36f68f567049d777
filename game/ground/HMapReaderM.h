#pragma once
// Owner of the height map read-back: picks the first reader the device supports when it is first
// initialised, keeps it for the whole run, and asks it for one read each time the height texture has been
// refreshed. After a level change it can fill the reader's buffers, so that the map matches the new ground
// at once, and then tells its listeners.

#include "game/core/HCallback.h"
#include "game/core/StonBase.h"
#include "game/ground/HMapReader.h"

class HMapReaderM : public StonComponent<HMapReaderM> {
public:
    using Evt = HCallback<>;

    static constexpr int CAP_WIDE = 64;

    // Scene-assigned candidates, tried in this order; the pixel reader is the fallback and must be set.
    engine::Ref<HMapReader> ReaderCS;
    engine::Ref<HMapReader> ReaderIOS;
    engine::Ref<HMapReader> ReaderReadPixel;

    // Height at column x, row y from the active reader; indexes outside 0..63 are clamped. Before a reader
    // is chosen (or when none could be), the flat ground of an unread map.
    float ReadH(int x, int y) const;
    // The reader chosen at start, or null.
    HMapReader* ActiveReader() const { return _reader.Get(); }

    // Called by the height field generator right after it has refreshed the 64 x 64 height texture.
    void OnHMapUpdated();
    // The next refresh also fills the buffers (after a level change or a forced level load).
    void SetNeedFillBuffers() { _needFillBuffers = true; }
    bool NeedFillBuffers() const { return _needFillBuffers; }

    // Listeners run after each fill, on the main thread, in the refresh that made it.
    void AddEventFilledBuffers(const Evt::Entry& callback) { FillBufCallback_.AddUnique(callback); }
    void RemEventFilledBuffers(const Evt::Entry& callback) { FillBufCallback_.Remove(callback); }

    static void Reflect(engine::TypeBuilder<HMapReaderM>& b);

protected:
    void initedSton() override;
    void readySton() override {}
    void releaseSton() override {}

private:
    void ChooseReader();

    engine::Ref<HMapReader> _reader;
    bool _needFillBuffers = false;
    Evt FillBufCallback_;
};
