#pragma once
// Texts: UTF-8 strings drawn with a font's glyph atlas, broken into lines at '\n' and, when wrapping, at
// spaces where a line would pass the rect's width. Glyphs are rasterised at the size they cover on screen
// (font size times the canvas scale), so they stay sharp on any screen.

#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

#include <string>

namespace engine {

enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };

class Text : public Graphic {
public:
    std::string text;  // UTF-8
    int fontSize = 14; // pixels per em, canvas units
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    // Truncate drops the lines that do not fit in the rect's height.
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Overflow;
    float lineSpacing = 1.0f; // times the font's line height

    const UiTexture* PopulateMesh(UiMesh& mesh, float pixelScale) override;
    // The widest line when nothing wraps; the lines' height when wrapped at the rect's width.
    float PreferredWidth() override;
    float PreferredHeight() override;

    static void Reflect(TypeBuilder<Text>& b);
};

} // namespace engine
