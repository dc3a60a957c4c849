// The screen post-effect chain of the 3D view. While it is on, the 3D order
// draws its scenes into the chain's own half-float framebuffer (begin), and
// at the end of the 3D render the chain writes the picture back into the
// framebuffer that was bound at begin (end): anti-aliased (FXAA), with a
// bloom made of a bright pass, a separable Gaussian blur at a quarter of the
// width and height, and a tone-mapped screen blend. It talks to OpenGL
// directly; it is off at start.
//
// One object, made on first use and destroyed at process exit (its
// destructor leaves OpenGL alone: finalize, called by the graphics device's
// finalize, deletes the objects). Main thread only, on the render pass.
#pragma once

#include <cstdint>

class CSurface;

class SPFX {
public:
    // The levels the chain starts with.
    static constexpr float kStartLuminance = 0.6f;
    static constexpr float kStartThreshold = 0.8f;

    static SPFX& instance();
    virtual ~SPFX() = default;

    void setEnable(std::uint8_t enabled) { enabled_ = enabled; }
    void setLevels(float luminance, float threshold);
    // Builds the five programs and the quad buffer (graphics device
    // initialize). A program that does not build is reported and leaves the
    // chain off.
    void initialize();
    // Deletes the programs, the quad buffer and the targets (graphics device
    // finalize).
    void finalize();
    // Makes or remakes the targets at the surface's size (also while the chain
    // is off); true when the following draws go into the chain.
    bool begin(CSurface* surface);
    // Writes the effects into the framebuffer saved by begin.
    void end();

    bool isEnabled() const { return enabled_ != 0; }
    float luminance() const { return luminance_; }
    float threshold() const { return threshold_; }
    bool isReady() const { return ready_; }
    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }
    std::int32_t quarterWidth() const { return quarterWidth_; }
    std::int32_t quarterHeight() const { return quarterHeight_; }

    // The OpenGL objects the chain holds (0 where none), for tests.
    struct Objects {
        std::uint32_t programs[5];
        std::uint32_t quadBuffer;
        std::uint32_t framebuffers[3]; // scene, blur A, blur B
        std::uint32_t textures[4];     // scene colour, scene depth, blur A, blur B
    };
    Objects objects() const;
    // The blur target A's texture, which holds the bloom after end (tests).
    std::uint32_t bloomTexture() const { return blurTexture_[0]; }
    // The size rule of the blur targets.
    static std::int32_t quarterOf(std::int32_t size) { return size / 4; }

private:
    SPFX() = default;
    SPFX(const SPFX&) = delete;
    SPFX& operator=(const SPFX&) = delete;

    bool createTargets(std::int32_t width, std::int32_t height);
    void releaseTargets();
    // Binds the framebuffer and the source textures and uses the program; the
    // caller sets the uniforms, then drawQuad draws the strip.
    void useQuadProgram(std::uint32_t program, std::uint32_t framebuffer, std::uint32_t texture0,
                        std::uint32_t texture1);
    void drawQuad();

    std::uint8_t enabled_ = 0;
    float luminance_ = kStartLuminance;
    float threshold_ = kStartThreshold;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::uint32_t savedFramebuffer_ = 0;
    std::uint32_t sceneFramebuffer_ = 0;
    std::uint32_t sceneColor_ = 0;
    std::uint32_t sceneDepth_ = 0;
    enum { kBrightPass, kBlurHorizontal, kBlurVertical, kToneMap, kFxaa, kProgramCount };
    std::uint32_t programs_[kProgramCount] = {};
    std::int32_t quarterWidth_ = 0;
    std::int32_t quarterHeight_ = 0;
    std::uint32_t blurFramebuffer_[2] = {};
    std::uint32_t blurTexture_[2] = {};
    std::uint32_t quadBuffer_ = 0;
    bool ready_ = false;
    bool begun_ = false; // begin sent this render's draws into the chain
};
