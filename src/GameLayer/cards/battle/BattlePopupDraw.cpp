// The number popups of the parameter draw task: each popup of the pool waits
// its delay, then rises from its unit for its life (16 frames for the plain
// numbers, 24 for the rest), drawn facing the camera from the number sheet
// (skill icons from the card parts sheet), and is removed after its last frame.
// Each popup's quads are placed by its matrix here, under the one world matrix
// of the pass, so that popups of one sheet are drawn together.
#include <cstdint>

#include "GameLayer/cards/SysDraw.h"
#include "GameLayer/cards/battle/BattleData.h"
#include "GameLayer/cards/battle/BattleEffects.h"
#include "GameLayer/cards/battle/BattlePictures.h"
#include "GameLayer/cards/battle/BattleScreen.h"
#include "SystemLayer/core/math/MgsMath.h"
#include "SystemLayer/window/WndGraphics.h"

namespace {

// The window graphics with every vertex of a quad moved by a matrix first.
class PlacedGraphics final : public WndGraphics {
public:
    explicit PlacedGraphics(WndGraphics& next) : next_(next) {}
    void place(const float* matrix) { matrix_ = matrix; }

    void setScreenSpace(float width, float height) override { next_.setScreenSpace(width, height); }
    void setWorldMatrix(const float* matrix) override { next_.setWorldMatrix(matrix); }
    void setPrimShader(std::int32_t variant) override { next_.setPrimShader(variant); }
    void setCullMode(std::int32_t index) override { next_.setCullMode(index); }
    void setDepthMode(std::int32_t function, bool write) override { next_.setDepthMode(function, write); }
    void drawPrim(std::int32_t kind, const WndVertex* vertices, std::int32_t count, GptTexture* texture) override
    {
        if (matrix_ == nullptr || kind != kWndPrimQuad || count != 2 || vertices == nullptr) {
            next_.drawPrim(kind, vertices, count, texture);
            return;
        }
        WndVertex placed[4];
        for (int i = 0; i < 4; ++i) {
            placed[i] = vertices[i];
            Vec4 p{};
            mgsMatrixTransformXYZW(&p, matrix_, vertices[i].x, vertices[i].y, vertices[i].z, vertices[i].w);
            placed[i].x = p.x;
            placed[i].y = p.y;
            placed[i].z = p.z;
            placed[i].w = p.w;
        }
        next_.drawPrim(kind, placed, count, texture);
    }
    GptTexture* createTexture(const char* name, std::uint32_t width, std::uint32_t height) override
    {
        return next_.createTexture(name, width, height);
    }
    GptTexture* loadTexture(std::int32_t archiveId, const char* path) override { return next_.loadTexture(archiveId, path); }
    void releaseTexture(GptTexture* texture) override { next_.releaseTexture(texture); }
    bool textureReady(const GptTexture* texture) override { return next_.textureReady(texture); }
    bool textureFailed(const GptTexture* texture) override { return next_.textureFailed(texture); }
    void textureSize(const GptTexture* texture, std::uint32_t* width, std::uint32_t* height) override
    {
        next_.textureSize(texture, width, height);
    }
    void prepareGlyphPage(GptTexture* texture) override { next_.prepareGlyphPage(texture); }
    std::uint8_t* lockTexture(GptTexture* texture) override { return next_.lockTexture(texture); }
    void unlockTexture(GptTexture* texture) override { next_.unlockTexture(texture); }
    bool texturesAreBgra() override { return next_.texturesAreBgra(); }

private:
    WndGraphics& next_;
    const float* matrix_ = nullptr;
};

constexpr float kRisePerFrame = 1.0f / 32.0f;
constexpr float kPopupScale = 0.015f;
constexpr float kSheetScale = 0.5f;

// A texel rectangle of the sheet at half size with its top-left at (x, y).
void drawCell(GptTexture* sheet, float x, float y, float u0, float v0, float u1, float v1)
{
    if (sheet == nullptr)
        return;
    sysDrawTexels(sheet, x, y, x + (u1 - u0) * kSheetScale, y + (v1 - v0) * kSheetScale, u0, v0, u1, v1, 0.0f, 1, 1,
                  1, 1);
}

void drawStatIcon(GptTexture* sheet, int n, float x, float y)
{
    const float u = n <= 8 ? 114.0f * n - 568.0f : 114.0f * n - 1024.0f;
    const float v = n <= 8 ? 440.0f : 476.0f;
    drawCell(sheet, x, y, u, v, u + 112.0f, v + 34.0f);
}

// The up or down sign at (x, y), its arrow moving with the frame count.
void drawSign(GptTexture* sheet, bool up, float x, float y, std::uint32_t f)
{
    const float step = static_cast<float>(f % 6);
    if (up) {
        drawCell(sheet, x, y, 8, 314, 53, 343);
        drawCell(sheet, x + 45.0f * kSheetScale, y - 2.5f - step, 4, 352, 29, 386);
    } else {
        drawCell(sheet, x, y, 73, 313, 160, 343);
        drawCell(sheet, x + 87.0f * kSheetScale, y - 2.0f + step, 36, 352, 61, 386);
    }
}

void drawPicture(const BattlePopup& popup, std::uint32_t f)
{
    GptTexture* sheet = batGetNumberSheet();
    const std::uint32_t kind = popup.kind;
    if (kind >= 1 && kind <= 4) {
        batDrawLargeNumber(popup.value, 0.0f, 0.0f, 0.0f, kSheetScale, static_cast<std::int32_t>(kind) - 1);
    } else if (kind >= 5 && kind <= 11) {
        drawStatIcon(sheet, static_cast<int>(kind), -45.0f, 0.0f);
        const bool up = popup.value > 0;
        drawSign(sheet, up, up ? -10.0f : -30.0f, 12.0f, f);
        batDrawLargeNumber(up ? popup.value : -popup.value, 35.0f, 0.0f, 0.0f, kSheetScale, 4);
    } else if (kind >= 12 && kind <= 18) {
        drawStatIcon(sheet, static_cast<int>(kind) - 7, -45.0f, 6.0f);
        batDrawLargeNumber(popup.value, 20.0f, 0.0f, 0.0f, kSheetScale, 4);
    } else if (kind == 19) {
        drawCell(sheet, -140.0f * kSheetScale * 0.5f, 0.0f, 345, 481, 485, 506);
    } else if (kind == 20) {
        const float half = 27.0f * kSheetScale * 0.5f;
        drawCell(sheet, -half, 0.0f, 459, 441, 486, 472);
        drawCell(sheet, -half - 66.0f * kSheetScale, 1.5f, 27, 444, 93, 469);
        drawCell(sheet, half, 1.5f, 267, 444, 311, 469);
    } else if (kind == 21 && popup.value > 0) {
        const int d = popup.value - 1;
        // NOLINTNEXTLINE(bugprone-integer-division): the cell of a six-column sheet
        const float u = 348.0f + 80.0f * static_cast<float>(d % 6), v = 2.0f + 64.0f * static_cast<float>(d / 6);
        drawCell(sysCardPartsSheet(), -76.0f * kSheetScale * 0.5f, 0.0f, u, v, u + 76.0f, v + 62.0f);
    }
}

// The popup's world matrix: at its position, facing the camera, local y down.
void facingMatrix(const BattlePopup& popup, float out[16])
{
    const BattleCameraData* camera = batGetCameraData();
    const float heading = camera != nullptr ? camera->heading : 0.0f;
    const float elevation = camera != nullptr ? camera->elevation : 0.0f;
    float scale[16], rx[16], ry[16], move[16], a[16], b[16];
    m4MakeScale(scale, Vec3{-kPopupScale, -kPopupScale, kPopupScale});
    m4MakeRotationX(rx, -elevation);
    m4MakeRotationY(ry, heading);
    m4MakeTranslation(move, Vec3{popup.x, popup.y, popup.z});
    m4Mul(a, rx, scale);
    m4Mul(b, ry, a);
    m4Mul(out, move, b);
}

// One frame of a popup: kind 0 goes at once; one still waiting counts its delay down.
void stepPopup(BattlePopup* popup, PlacedGraphics& placed)
{
    if (popup->kind == 0) {
        batRemovePopup(popup);
        return;
    }
    if (popup->delay > 0) {
        --popup->delay;
        return;
    }
    const std::uint32_t f = batAgePopup(popup);
    float x = 0.0f, y = 0.0f, z = 0.0f;
    batGetPopupPos(popup, &x, &y, &z);
    batSetPopupPos(popup, x, y + kRisePerFrame, z);
    float matrix[16];
    facingMatrix(*popup, matrix);
    placed.place(matrix);
    drawPicture(*popup, f);
    placed.place(nullptr);
    if (f > batPopupLife(popup->kind))
        batRemovePopup(popup);
}

} // namespace

std::uint32_t batPopupLife(std::uint32_t kind)
{
    if (kind == 0)
        return 0;
    return kind <= 4 ? 16u : 24u;
}

void batDrawParams()
{
    BattlePopupPool* pool = batGetPopupPool();
    if (pool == nullptr || pool->head.next == nullptr)
        return;
    WndGraphics& graphics = wndGraphics();
    graphics.setDepthMode(0, true);
    graphics.setPrimShader(0);
    graphics.setCullMode(0);
    graphics.setWorldMatrix(nullptr);
    PlacedGraphics placed(graphics);
    WndGraphics* before = wndSetGraphics(&placed);
    for (BattlePopup* node = pool->head.next; node != nullptr && node != &pool->tail;) {
        BattlePopup* next = node->next;
        stepPopup(node, placed);
        node = next;
    }
    wndSetGraphics(before);
}
