// The two objects that move over a world of the card layer's map:
//   VxMapWalker  the player's piece: stands on a point, walks link by link
//                along the shortest route to a goal at 6 map pixels a frame,
//                stops early at a point holding an event and shows that
//                event's marker above its head;
//   VxMapCursor  the pointer steered by the second stick or moved by touch:
//                snaps to points, keeps a margin from the screen edges by
//                scrolling the camera, and names the selected point.
// The walker works in map pixels, the cursor in 1920 x 1080 screen units;
// both go through the camera's view rectangle and scale. Main thread only.
#pragma once

#include <cstdint>

#include "GameLayer/cards/VxMapBaseData.h"

struct GptTexture;
struct VxMapCamera;

inline constexpr float kVxWalkerSpeed = 6.0f;
inline constexpr std::int32_t kVxCursorHoldFrames = 10;

struct VxMapWalker {
    GptTexture* sheet;            // "/Map/worldmap_sheet00.tid", the owner's
    float z;
    float x, y;                   // map position
    std::uint8_t moving;
    float targetX, targetY;
    float stepX, stepY;
    float offsetX, offsetY;       // the picture stands 32 map pixels above the position
    std::int32_t animation;       // -1 none
    std::int32_t animationEntry;
    std::int32_t animationCounter;
    std::int32_t current;         // the point stood on or walked to
    std::int32_t goal;
    std::uint8_t walking;         // a link is being crossed
    std::int32_t segmentStart, segmentEnd, segmentSlot, segmentStep;
    VxMapCamera* camera;
    VxMapBaseData* table;
    VxMapPointIcon marker;        // 52 map pixels above the position
    std::uint8_t visible;

    // Nothing without both table and camera; else placed on the current point.
    void Init(GptTexture* sheetTexture, VxMapBaseData* pointTable, VxMapCamera* mapCamera);
    void Release();
    // Stands on the point and makes it current in the save data.
    void PlaceAt(std::int32_t index);
    // False without a table or for the point stood on; else starts the
    // first step of the walk.
    bool SetGoal(std::int32_t index);
    bool StepToward(std::int32_t from, std::int32_t goalIndex);
    // One frame; true when a link was finished this frame.
    bool Update();
    void MoveTo(float px, float py, float speed);

    bool IsWalking() const { return walking != 0; }
    bool IsMoving() const { return moving != 0; }
    void GetPosition(float* px, float* py) const
    {
        *px = x;
        *py = y;
    }
    bool IsReady() const;
    void SetVisible(bool on) { visible = on ? 1 : 0; }
    void ShowEventMarker(const std::uint8_t* event);
    void HideMarker() { marker.Hide(); }
    void Draw(float alpha);

private:
    void StepSprite();
    void StepAnimation();
};

struct VxMapCursor {
    std::uint8_t visible;         // reacts to the stick
    std::uint8_t shown;           // drawn
    float x, y;                   // screen position
    std::int32_t snapped;         // point index, -1 none
    std::int32_t holdCounter;
    std::int32_t animationCounter; // 0-23
    VxMapBaseData* table;
    VxMapCamera* camera;

    void Init(VxMapBaseData* pointTable, VxMapCamera* mapCamera);
    // Kept inside the map's margins, unsnapped, then snapped to a point
    // within 16 units (window sound 3); with `scroll` the screen margins
    // scroll the camera first.
    void MoveTo(float screenX, float screenY, bool scroll);
    void SnapTo(std::int32_t index);
    // A snapped cursor follows its point; a free one is moved there.
    void Refresh(float screenX, float screenY);
    // The second stick, 10 units a frame at full tilt.
    void Update();
    void EdgeScroll();
    std::int32_t GetSnapped() const { return snapped; }
    float GetX() const { return x; }
    float GetY() const { return y; }
    void Draw(GptTexture* sheetTexture, float alpha);
};
