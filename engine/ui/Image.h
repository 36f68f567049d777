#pragma once
// Images: a rect filled with a colour, or with a sprite tinted by it. Simple stretches the sprite over the
// rect; sliced keeps its borders at their size and stretches the middle; filled shows a part of it, cut
// along an axis or swept around a point.

#include "engine/ui/Graphic.h"

#include <memory>
#include <string>

namespace engine {

struct Sprite;

enum class ImageType { Simple = 0, Sliced = 1, Filled = 3 };
enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };

class Image : public Graphic {
public:
    AssetRef sprite;                    // image file under content/; none: plain colour
    ImageType type = ImageType::Simple; // "imageType" in templates
    glm::vec4 border{0.0f};             // sliced: left, bottom, right, top, sprite texels = canvas units
    bool fillCenter = true;             // sliced: draw the middle
    FillMethod fillMethod = FillMethod::Radial360;
    float fillAmount = 1.0f; // 0..1
    // Where the fill starts. Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial90 (about a
    // corner): 0 lower left, 1 upper left, 2 upper right, 3 lower right. Radial180 (about an edge's middle)
    // and Radial360 (about the centre, starting from that side): 0 bottom, 1 left, 2 top, 3 right for
    // Radial180; 0 bottom, 1 right, 2 top, 3 left for Radial360.
    int fillOrigin = 0;
    bool fillClockwise = true; // radial fills: the way the sweep turns on screen

    // A sprite made in code, drawn in place of the file; null goes back to the file.
    void SetSprite(std::shared_ptr<Sprite> s) { _override = std::move(s); }
    // The sprite drawn: the one set in code, else the file's (loaded on first use), else null.
    const Sprite* CurrentSprite();
    // Why the file's sprite could not be loaded ("" when it could, or when there is none).
    const std::string& SpriteError() const { return _error; }

    const UiTexture* PopulateMesh(UiMesh& mesh, float pixelScale) override;
    float PreferredWidth() override;
    float PreferredHeight() override;

    static void Reflect(TypeBuilder<Image>& b);

private:
    std::shared_ptr<Sprite> _override;
    std::shared_ptr<Sprite> _loaded;
    std::string _loadedPath;
    std::string _error;
};

} // namespace engine
