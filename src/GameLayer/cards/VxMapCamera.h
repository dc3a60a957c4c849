// The 2D camera of the card layer's world and base maps: the map point
// shown at the screen centre, a zoom of 0.64 to 1.0 and the map's bounds,
// from which it derives the visible rectangle of map pixels, kept inside the
// map for the 1920 x 1080 screen after every change. Three timed animations
// (a glide to a point, a zoom to a value, the plunge into a battle) and a
// sound when a zoom gesture starts or turns round.
//
// View factor f = 1 - (zoom x (1 + plunge) - 0.64): the visible rectangle is
// f x 1920 by f x 1080 map pixels, so screen distances times f are map
// distances. Everything is in 1920 x 1080 units. Main thread only.
#pragma once

#include <cstdint>

struct VxMapCamera {
    std::int32_t soundState;     // 0 a direction waits to be announced, 2 zoomed this frame, 1 last frame
    std::int32_t soundRequest;   // -1 none, 0 in, 1 out
    std::int32_t announced;      // the direction of the last sound, -1 none
    std::int32_t zoomDirection;  // -1 none, 0 in, 1 out
    float zoom;
    float centreX, centreY;
    float minX, minY, maxX, maxY;
    float view[4];               // the visible rectangle: left, top, right, bottom
    std::uint8_t gliding;
    float glideStartX, glideStartY, glideTargetX, glideTargetY;
    std::int32_t glideLeft, glideTotal;
    std::uint8_t zooming;
    float zoomStart, zoomTarget;
    std::int32_t zoomLeft, zoomTotal;
    std::uint8_t plunging;
    float plunge;                // extra zoom, 0-0.5
    std::int32_t plungeLeft, plungeTotal;

    void Reset();
    void SetBounds(float width, float height);
    void SetCentre(float x, float y);
    void ScrollBy(float dx, float dy);
    void SetZoom(float zoom);
    void ZoomBy(float delta);
    void ZoomScale(float factor);
    // Ignored while a glide runs.
    void GlideTo(float x, float y, std::int32_t frames);
    // Ignored while zooming or when the target is the zoom.
    void ZoomTo(float target, std::int32_t frames);
    void ToggleZoom();
    // Ignored while zooming.
    void StartPlunge(std::int32_t frames);
    void Update();

    bool IsGliding() const { return gliding != 0; }
    bool IsZooming() const { return zooming != 0; }
    float GetCentreX() const { return centreX; }
    float GetCentreY() const { return centreY; }
    // Left, top, right, bottom, in place.
    const float* GetViewRect() const { return view; }
    float GetViewLeft() const { return view[0]; }
    float GetViewTop() const { return view[1]; }
    float GetBoundsMaxX() const { return maxX; }
    float GetBoundsMaxY() const { return maxY; }
    float GetViewFactor() const;

    // After every change of centre, zoom, plunge or bounds.
    void Clamp();
};
