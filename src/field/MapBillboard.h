#pragma once
// A sprite-sheet quad that faces the camera: one cell of a sheet of divX columns and divY rows,
// standing on its foot point, its top leaning towards the camera so that a sprite seen from
// above keeps its height on screen.
#include "host/adapter/BrisalMath.h"
#include "host/adapter/Color.h"
#include "host/adapter/DrawInfo.h"
#include "host/adapter/Drawable.h"

#include <array>
#include <memory>
#include <string>

namespace BrisalGfx {
class Shader;
class Texture;
} // namespace BrisalGfx

namespace Morva::Engine {

class MapBillboard : public BrisalGfx::Drawable {
public:
    // The largest shift, in units, of the top corners towards the camera.
    static constexpr float BIL_ADJUST_LIMIT = 3.0f;

    // The sheet at path cut into divX x divY cells, at 48 / scale sheet pixels per unit.
    MapBillboard(const std::string& path, int divX, int divY, float scale);
    ~MapBillboard() override;
    MapBillboard(const MapBillboard&) = delete;
    MapBillboard& operator=(const MapBillboard&) = delete;

    // Loads the sheet by its file name from the texture folders, else by its path; without one
    // nothing is drawn. Divisions below 1 count as 1.
    void changeGraphic(const std::string& path, int divX, int divY);
    void setIndex(int x, int y) {
        iX = x;
        iY = y;
    }
    // Releases the texture, the shader and the draw state.
    void finalize();
    // Builds the quad for the render's camera and draws it; nothing without a texture.
    void draw(BrisalGfx::Render& scn) override;
    // Whether a screen point lies within the quad last drawn, its extent held to inMaxSize on
    // each axis where that is not negative.
    bool isHit(BrisalMath::Vector3 inPos, BrisalMath::Vector3 inMaxSize) const;
    bool isHit(BrisalMath::Vector3 inPos) const { return isHit(inPos, {-1, -1, -1}); }

    std::array<BrisalGfx::VertexPositionTextureColor, 6> vertices{};
    std::shared_ptr<BrisalGfx::Shader> legacytex;
    int divX = 1, divY = 1;
    int iX = 0, iY = 0;
    BrisalMath::Vector2 sz;
    BrisalMath::Vector3 mOrigin;
    std::shared_ptr<BrisalGfx::Texture> mTex;
    int layer = -1;
    std::unique_ptr<BrisalGfx::DrawInfo> di;
    BrisalGfx::Color color{1, 1, 1, 1};
    BrisalGfx::BLENDTYPE blend = BrisalGfx::BLENDTYPE::kOPAQUE;
    float pixelunit = 48;
};

} // namespace Morva::Engine
