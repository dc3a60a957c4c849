/*
 * Runs a scene through a chain of full-screen passes that smooth its edges and add bloom. begin()
 * sizes the off-screen targets to the surface and redirects drawing into them; the caller then
 * draws its scene, and end() filters it and writes the picture to the framebuffer that was bound
 * before. initialize() must have built all the programs, with a current OpenGL context, or begin()
 * returns false and drawing goes on where it was. The passes share one quad buffer and two
 * quarter-size textures that take turns as source and target. A positive width_ marks that the
 * targets exist, and begun_ ties an end() to a successful begin().
 */
#include "SystemLayer/graphics/PostEffects.h"

#include <GL/glew.h>

#include <algorithm>

#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/graphics/GraphicsDevice.h"
#include "SystemLayer/graphics/Texture.h"

namespace {

// ---- programs (GLSL 1.30) ------------------------------------------------------------------------
//
// One vertex shader for all: the full-screen quad in clip space with its
// texture coordinate. Five fragment shaders: bright pass, horizontal and
// vertical blur, tone map, FXAA.

const char kQuadVertex[] = R"(#version 130
invariant gl_Position;
in vec3 position;
in vec2 texture;
out vec2 tcoord;
void main()
{
    gl_Position = vec4(position, 1.0);
    tcoord = texture;
}
)";

// Bright pass: a pixel with any colour channel at the threshold keeps its
// colour with its strictly largest channel boosted; everything else goes black.
const char kBrightPass[] = R"(#version 130
uniform sampler2D tex;
uniform float threshold;
in vec2 tcoord;
out vec4 fragColor;
void main()
{
    vec4 c = texture(tex, tcoord);
    if (c.r >= threshold || c.g >= threshold || c.b >= threshold) {
        vec3 scale = vec3(1.0);
        if (c.r > c.g && c.r > c.b)
            scale.r = 2.65;
        else if (c.g > c.r && c.g > c.b)
            scale.g = 3.0;
        else if (c.b > c.r && c.b > c.g)
            scale.b = 3.0;
        fragColor = vec4(c.rgb * scale, c.a);
    } else {
        fragColor = vec4(0.0);
    }
}
)";

// One direction of the separable Gaussian: weight 0 at the centre, weight i
// at i texels either side; samples outside the texture are left out.
#define VORLANTH_BLUR(axis, size)                                                                                      \
    "#version 130\n"                                                                                                   \
    "uniform sampler2D tex;\n"                                                                                         \
    "uniform float weight[10];\n"                                                                                      \
    "uniform int weight_num;\n"                                                                                        \
    "in vec2 tcoord;\n"                                                                                                \
    "out vec4 fragColor;\n"                                                                                            \
    "void main()\n"                                                                                                    \
    "{\n"                                                                                                              \
    "    float stepSize = 1.0 / float(textureSize(tex, 0)." size ");\n"                                               \
    "    vec3 sum = texture(tex, tcoord).rgb * weight[0];\n"                                                          \
    "    for (int i = 1; i < weight_num; ++i) {\n"                                                                     \
    "        vec2 offset = vec2(0.0);\n"                                                                               \
    "        offset." axis " = float(i) * stepSize;\n"                                                                 \
    "        vec2 ahead = tcoord + offset;\n"                                                                          \
    "        vec2 behind = tcoord - offset;\n"                                                                         \
    "        if (ahead." axis " <= 1.0)\n"                                                                             \
    "            sum += texture(tex, ahead).rgb * weight[i];\n"                                                       \
    "        if (behind." axis " >= 0.0)\n"                                                                            \
    "            sum += texture(tex, behind).rgb * weight[i];\n"                                                      \
    "    }\n"                                                                                                          \
    "    fragColor = vec4(sum, 1.0);\n"                                                                                \
    "}\n"
// Steps along x by one texel of the source. In a texture 400 texels wide the step is 0.0025; at
// tcoord.x = 0.00625 the samples behind for i = 1 and 2 count, while those for i = 3 and 4 fall
// below 0 and are left out. The other weights are not scaled up to make good the loss.
const char kBlurHorizontal[] = VORLANTH_BLUR("x", "x");
const char kBlurVertical[] = VORLANTH_BLUR("y", "y");
#undef VORLANTH_BLUR

// Tone map: the bloom, scaled by the luminance level, exposed and
// gamma-lifted, screen-blended over the scene.
const char kToneMap[] = R"(#version 130
uniform sampler2D tex0;
uniform sampler2D tex1;
uniform float exposure;
uniform float luminance;
in vec2 tcoord;
out vec4 fragColor;
void main()
{
    const float gamma = 0.8;
    vec3 scene = texture(tex0, tcoord).rgb;
    vec3 bloom = texture(tex1, tcoord).rgb * (luminance * 0.8);
    bloom = vec3(1.0) - exp(-bloom * exposure);
    bloom = pow(bloom, vec3(1.0 / gamma));
    fragColor = vec4(scene + bloom - scene * bloom, 1.0);
}
)";

// FXAA in its reduced single-pass form.
const char kFxaa[] = R"(#version 130
uniform sampler2D tex;
uniform float resolution_x;
uniform float resolution_y;
in vec2 tcoord;
out vec4 fragColor;
const float FXAA_REDUCE_MIN = 1.0 / 128.0;
const float FXAA_REDUCE_MUL = 1.0 / 8.0;
const float FXAA_SPAN_MAX = 8.0;
void main()
{
    vec2 r = vec2(1.0 / resolution_x, 1.0 / resolution_y);
    vec3 luma = vec3(0.299, 0.587, 0.114);
    float lumaNW = dot(texture(tex, tcoord + vec2(-1.0, -1.0) * r).rgb, luma);
    float lumaNE = dot(texture(tex, tcoord + vec2(1.0, -1.0) * r).rgb, luma);
    float lumaSW = dot(texture(tex, tcoord + vec2(-1.0, 1.0) * r).rgb, luma);
    float lumaSE = dot(texture(tex, tcoord + vec2(1.0, 1.0) * r).rgb, luma);
    float lumaM = dot(texture(tex, tcoord).rgb, luma);
    float lumaMin = min(lumaM, min(min(lumaNW, lumaNE), min(lumaSW, lumaSE)));
    float lumaMax = max(lumaM, max(max(lumaNW, lumaNE), max(lumaSW, lumaSE)));

    vec2 dir;
    dir.x = -((lumaNW + lumaNE) - (lumaSW + lumaSE));
    dir.y = (lumaNW + lumaSW) - (lumaNE + lumaSE);
    float dirReduce = max((lumaNW + lumaNE + lumaSW + lumaSE) * (0.25 * FXAA_REDUCE_MUL), FXAA_REDUCE_MIN);
    float rcpDirMin = 1.0 / (min(abs(dir.x), abs(dir.y)) + dirReduce);
    dir = clamp(dir * rcpDirMin, vec2(-FXAA_SPAN_MAX), vec2(FXAA_SPAN_MAX)) * r;

    vec3 rgbA = 0.5 * (texture(tex, tcoord + dir * (1.0 / 3.0 - 0.5)).rgb +
                       texture(tex, tcoord + dir * (2.0 / 3.0 - 0.5)).rgb);
    vec3 rgbB = rgbA * 0.5 + 0.25 * (texture(tex, tcoord + dir * -0.5).rgb + texture(tex, tcoord + dir * 0.5).rgb);
    float lumaB = dot(rgbB, luma);
    fragColor = vec4((lumaB < lumaMin || lumaB > lumaMax) ? rgbA : rgbB, 1.0);
}
)";

// initialize() stores the program built from entry i in programs_[i], and end() picks programs by
// index, so the order here must agree with those indices.
const char* const kFragmentSources[] = {kBrightPass, kBlurHorizontal, kBlurVertical, kToneMap, kFxaa};
// Used only in diagnostics; the order must match the sources above.
const char* const kProgramNames[] = {"bright pass", "horizontal blur", "vertical blur", "tone map", "FXAA"};

// The quad: position x, y, z and texture u, v, drawn as a strip of four.
const float kQuad[20] = {
    1.0f, 1.0f, 0.0f, 1.0f, 1.0f,   //
    -1.0f, 1.0f, 0.0f, 0.0f, 1.0f,  //
    1.0f, -1.0f, 0.0f, 1.0f, 0.0f,  //
    -1.0f, -1.0f, 0.0f, 0.0f, 0.0f, //
};

const float kBlurWeights[5] = {0.227027f, 0.1945946f, 0.1216216f, 0.054054f, 0.016216f};

// Returns the shader even when it doesn't compile. The failure still reaches the caller, because a
// program with an uncompiled shader attached doesn't link and buildProgram() then returns 0.
GLuint compileShader(GLenum kind, const char* source, const char* name)
{
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        // Zero-filled, so the message below prints an empty string if the driver writes no log.
        char log[512] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        diagPrint("post effect: the %s shader of the %s program does not compile: %s\n",
                  kind == GL_VERTEX_SHADER ? "vertex" : "fragment", name, log);
    }
    return shader;
}

// Null when either shader does not compile or the program does not link.
GLuint buildProgram(const char* fragmentSource, const char* name)
{
    GLuint vertex = compileShader(GL_VERTEX_SHADER, kQuadVertex, name);
    GLuint fragment = compileShader(GL_FRAGMENT_SHADER, fragmentSource, name);
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    // An attached shader is only marked for deletion here and lives as long as the program holds
    // it, so deleting the program later frees both shaders as well.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    // Attribute locations take effect at link time, so they must be bound before glLinkProgram.
    // drawQuad() relies on 0 for the position and 1 for the texture coordinate.
    glBindAttribLocation(program, 0, "position");
    glBindAttribLocation(program, 1, "texture");
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        char log[512] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        diagPrint("post effect: the %s program does not link: %s\n", name, log);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// Makes a texture with storage but no defined contents, so a pass or a clear must fill it before
// it is sampled. Leaves no 2D texture bound on the active unit.
GLuint makeTexture(GLint internalFormat, GLsizei width, GLsizei height, GLenum format, GLenum type, GLint filter,
                   GLint wrap)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, type, nullptr);
    // Only level 0 exists, so the minifying filter must be one without mipmaps. OpenGL's default
    // filter expects a full mipmap chain and would leave the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

// glUniform1f acts on the program in use, so useQuadProgram() must have selected the same program
// first. A name the linked program doesn't have gives location -1, which OpenGL ignores silently.
void setUniform(GLuint program, const char* name, float value)
{
    glUniform1f(glGetUniformLocation(program, name), value);
}

// The value is the number of a texture unit, not the name of a texture; like setUniform(), it
// needs the program to be in use.
void setSampler(GLuint program, const char* name, int unit)
{
    glUniform1i(glGetUniformLocation(program, name), unit);
}

// The fixed-function switches the quads must not meet (a scissor or depth
// left by the scene, blending of the last set), saved and given back.
class QuadState {
public:
    // Records each switch before turning it off. The object must live as long as the quads are
    // being drawn, since its destructor gives the state back.
    QuadState()
    {
        for (std::size_t i = 0; i < kCount; ++i) {
            enabled_[i] = glIsEnabled(kSwitches[i]) == GL_TRUE;
            glDisable(kSwitches[i]);
        }
    }
    ~QuadState()
    {
        // The constructor turned all four off, so only those that were on need a call.
        for (std::size_t i = 0; i < kCount; ++i)
            if (enabled_[i])
                glEnable(kSwitches[i]);
    }

private:
    static constexpr GLenum kSwitches[4] = {GL_DEPTH_TEST, GL_BLEND, GL_CULL_FACE, GL_SCISSOR_TEST};
    // Sizes enabled_ and both loops, so it must stay equal to the length of kSwitches when a
    // switch is added or removed.
    static constexpr std::size_t kCount = 4;
    bool enabled_[kCount] = {};
};

} // namespace

// The one chain is constructed on the first call; its OpenGL objects come later, from initialize()
// and begin().
SPFX& SPFX::instance()
{
    static SPFX chain;
    return chain;
}

// Only stores the values; end() reads them, so a change shows from the next end() on.
void SPFX::setLevels(float luminance, float threshold)
{
    luminance_ = luminance;
    threshold_ = threshold;
}

void SPFX::initialize()
{
    // Makes a second call replace the old objects instead of leaking them. It also drops the
    // targets, which the next begin() creates again.
    finalize();
    ready_ = true;
    // The loop goes on after a failure, so the log names each program that doesn't build; a single
    // failure is enough to keep ready_ false.
    for (int i = 0; i < kProgramCount; ++i) {
        programs_[i] = buildProgram(kFragmentSources[i], kProgramNames[i]);
        ready_ = ready_ && programs_[i] != 0;
    }
    if (!ready_)
        diagPrint("post effect: a program did not build; the chain stays off\n");

    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // Reserves 80 bytes, four vertices of five floats, without contents. They are written through
    // the mapping below, which must be closed before the buffer is drawn from.
    glBufferData(GL_ARRAY_BUFFER, sizeof kQuad, nullptr, GL_STATIC_DRAW);
    if (void* mapped = glMapBuffer(GL_ARRAY_BUFFER, GL_WRITE_ONLY)) {
        std::copy(kQuad, kQuad + 20, static_cast<float*>(mapped));
        glUnmapBuffer(GL_ARRAY_BUFFER);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    quadBuffer_ = buffer;
}

// Each name is set to 0 once deleted, so a repeated call deletes nothing twice. Clearing begun_
// turns an end() still to come into a no-op.
void SPFX::finalize()
{
    for (std::uint32_t& program : programs_) {
        if (program != 0)
            glDeleteProgram(program);
        program = 0;
    }
    if (quadBuffer_ != 0) {
        GLuint buffer = quadBuffer_;
        glDeleteBuffers(1, &buffer);
        quadBuffer_ = 0;
    }
    releaseTargets();
    ready_ = false;
    begun_ = false;
}

// Replaces the targets with a set of the given size. Returns false with width_ at 0, meaning no
// targets, when the size is below 1 or a framebuffer is incomplete.
bool SPFX::createTargets(std::int32_t width, std::int32_t height)
{
    releaseTargets();
    // Set before anything is created, because releaseTargets() deletes only while width_ is
    // positive; the failure path below depends on that to free a partial set.
    width_ = width;
    height_ = height;
    if (width < 1 || height < 1) {
        width_ = height_ = 0;
        return false;
    }
    // Read after the old targets are gone, so the binding restored below can't be a framebuffer
    // that this call has just deleted.
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);

    sceneColor_ = makeTexture(GL_RGBA16F, width, height, GL_RGBA, GL_FLOAT, GL_LINEAR, GL_CLAMP);
    // A texture rather than a renderbuffer; the scene needs depth to draw correctly, though no
    // pass in end() samples it.
    sceneDepth_ = makeTexture(GL_DEPTH_COMPONENT24, width, height, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, GL_NEAREST,
                              GL_CLAMP);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    sceneFramebuffer_ = framebuffer;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor_, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, sceneDepth_, 0);
    // The check applies to the framebuffer bound at that moment, so each one is tested before the
    // next is bound.
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

    quarterWidth_ = quarterOf(width);
    quarterHeight_ = quarterOf(height);
    for (int i = 0; i < 2; ++i) {
        // Floating-point storage keeps values above 1, which the bright pass can produce: a
        // dominant red of 0.9 becomes 0.9 × 2.65 = 2.385. Clamping to the edge keeps linear
        // filtering from mixing in a border colour.
        blurTexture_[i] = makeTexture(GL_RGBA32F, quarterWidth_, quarterHeight_, GL_RGBA, GL_FLOAT, GL_LINEAR,
                                      GL_CLAMP_TO_EDGE);
        glGenFramebuffers(1, &framebuffer);
        blurFramebuffer_[i] = framebuffer;
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, blurTexture_[i], 0);
        complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    // The caller's binding comes back on success and failure alike, and before the release below,
    // which might otherwise delete the framebuffer in use.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
    if (!complete) {
        diagPrint("post effect: the %d x %d targets are incomplete; the chain stays off\n", width, height);
        releaseTargets();
        return false;
    }
    return true;
}

void SPFX::releaseTargets()
{
    // width_ stands for the whole set: it is positive from the start of createTargets() until this
    // method resets it. Names not yet made are 0, which the delete calls ignore.
    if (width_ > 0) {
        GLuint framebuffers[3] = {sceneFramebuffer_, blurFramebuffer_[0], blurFramebuffer_[1]};
        GLuint textures[4] = {sceneColor_, sceneDepth_, blurTexture_[0], blurTexture_[1]};
        glDeleteFramebuffers(3, framebuffers);
        glDeleteTextures(4, textures);
    }
    sceneFramebuffer_ = sceneColor_ = sceneDepth_ = 0;
    blurFramebuffer_[0] = blurFramebuffer_[1] = 0;
    blurTexture_[0] = blurTexture_[1] = 0;
    width_ = height_ = 0;
    quarterWidth_ = quarterHeight_ = 0;
}

// Returns true when drawing now goes into the scene target and end() has work to do; on false the
// framebuffer that was bound stays bound.
bool SPFX::begin(CSurface* surface)
{
    // Cleared first, so that after any early return the matching end() does nothing, even if an
    // earlier begin() was never ended.
    begun_ = false;
    if (surface == nullptr)
        return false;
    const auto width = static_cast<std::int32_t>(surface->getWidth());
    const auto height = static_cast<std::int32_t>(surface->getHeight());
    // Also while the chain is off, so that switching it on finds the targets.
    if (width != width_ || height != height_)
        createTargets(width, height);
    if (enabled_ == 0 || width_ == 0 || !ready_)
        return false;

    // The framebuffer bound now is where end() puts the finished picture, so the caller must bind
    // its real destination before begin().
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    savedFramebuffer_ = static_cast<std::uint32_t>(bound);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFramebuffer_);
    glEnable(GL_DEPTH_TEST);
    // glClear leaves depth untouched while depth writes are off, so they must be on before the
    // clear below.
    gfxSetDepthWrite(true);
    glClearDepth(1.0);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    begun_ = true;
    return true;
}

// Must come before the setters and drawQuad(), which act on the program and framebuffer selected
// here. A texture of 0 means the pass doesn't use that unit, and the unit keeps its binding.
void SPFX::useQuadProgram(std::uint32_t program, std::uint32_t framebuffer, std::uint32_t texture0,
                          std::uint32_t texture1)
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    const std::uint32_t textures[2] = {texture0, texture1};
    for (GLuint unit = 0; unit < 2; ++unit) {
        if (textures[unit] == 0)
            continue;
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, textures[unit]);
        glBindSampler(unit, 0); // the texture's own filtering and wrapping
    }
    // Unit 0 is active again on return, whichever units were filled.
    glActiveTexture(GL_TEXTURE0);
    glUseProgram(program);
}

// Draws with whatever program, framebuffer and viewport are current, so the caller sets those
// first.
void SPFX::drawQuad()
{
    glBindBuffer(GL_ARRAY_BUFFER, quadBuffer_);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    // A vertex is 20 bytes, five floats, with the texture coordinate after three of them at byte
    // 12. Both offsets count from the start of the buffer bound above, so the binding must come
    // before these calls.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<const void*>(0));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<const void*>(12));
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisableVertexAttribArray(0);
    glDisableVertexAttribArray(1);
}

// Runs the passes in a fixed order, each reading what an earlier one wrote. On return the
// framebuffer saved by begin() is bound again and holds the result.
void SPFX::end()
{
    if (!begun_ || enabled_ == 0 || width_ == 0)
        return;
    // A second end() without a new begin() returns at the test above.
    begun_ = false;
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Lives until the method returns, so depth test, blending, culling and scissor stay off for
    // every quad below.
    QuadState state;

    // Anti-alias the scene into the caller's framebuffer.
    glViewport(0, 0, width_, height_);
    // Reads the scene texture and writes to the caller's framebuffer, because a pass must not
    // sample the texture it is drawing into. That is why the result has to be copied back
    // afterwards.
    useQuadProgram(programs_[kFxaa], savedFramebuffer_, sceneColor_, 0);
    setSampler(programs_[kFxaa], "tex", 0);
    setUniform(programs_[kFxaa], "resolution_x", static_cast<float>(width_));
    setUniform(programs_[kFxaa], "resolution_y", static_cast<float>(height_));
    drawQuad();

    // Copy it back: the scene texture now holds the anti-aliased picture. A
    // multisampled source resolves as it copies; it takes no linear filter
    // (the rectangles are equal, so nearest gives the same pixels).
    glBindFramebuffer(GL_READ_FRAMEBUFFER, savedFramebuffer_);
    // Only the draw side moves to the scene target; the read side stays on the caller's
    // framebuffer, which holds the smoothed picture.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, sceneFramebuffer_);
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &samples);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                      samples > 0 ? GL_NEAREST : GL_LINEAR);

    // The bloom at a quarter of the size: bright pass into A, then three
    // rounds of horizontal (A to B) and vertical (B to A) blur.
    glViewport(0, 0, quarterWidth_, quarterHeight_);
    // The smaller viewport does the downscaling: the quad still spans the whole scene texture,
    // which is sampled with linear filtering.
    useQuadProgram(programs_[kBrightPass], blurFramebuffer_[0], sceneColor_, 0);
    setSampler(programs_[kBrightPass], "tex", 0);
    // The level is raised by 15 percent and capped at 1: 0.8 becomes 0.92, while 0.9 would give
    // 1.035 and becomes 1. With the cap, a channel at full brightness still passes.
    setUniform(programs_[kBrightPass], "threshold", std::min(threshold_ * 1.15f, 1.0f));
    drawQuad();
    for (int round = 0; round < 3; ++round) {
        for (int pass = 0; pass < 2; ++pass) {
            const std::uint32_t program = programs_[pass == 0 ? kBlurHorizontal : kBlurVertical];
            // Pass 0 reads texture 0 and writes framebuffer 1; pass 1 does the reverse. Each round
            // therefore ends in texture 0, the one the tone map reads, and the source is never the
            // target.
            useQuadProgram(program, blurFramebuffer_[1 - pass], blurTexture_[pass], 0);
            setSampler(program, "tex", 0);
            glUniform1fv(glGetUniformLocation(program, "weight"), 5, kBlurWeights);
            // Five weights reach four texels to each side. The shader's array has room for ten,
            // and this count keeps the loop off the entries that are not set here.
            glUniform1i(glGetUniformLocation(program, "weight_num"), 5);
            drawQuad();
        }
    }

    // Screen-blend the tone-mapped bloom over the anti-aliased scene.
    glViewport(0, 0, width_, height_);
    // Overwrites the smoothed picture in the caller's framebuffer. Blending can stay off because
    // the shader reads the scene as well and does the mixing itself.
    useQuadProgram(programs_[kToneMap], savedFramebuffer_, sceneColor_, blurTexture_[0]);
    setSampler(programs_[kToneMap], "tex0", 0);
    setSampler(programs_[kToneMap], "tex1", 1);
    // With luminance 1, a bloom of 0.5 is scaled to 0.4, exposed to 1 - exp(-0.8) = 0.551 and
    // lifted by the power 1.25 to 0.474. Over a scene value of 0.5 that gives 0.5 + 0.474 - 0.237
    // = 0.737. The screen formula stays within 1 while both inputs do.
    setUniform(programs_[kToneMap], "exposure", 2.0f);
    setUniform(programs_[kToneMap], "luminance", luminance_);
    drawQuad();
    glActiveTexture(GL_TEXTURE0);
    glUseProgram(0);

    // The passes used two viewport sizes of their own, so the caller's rectangle is put back last.
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

// Hands out a copy of the current OpenGL names; the chain still owns the objects. Names not
// created yet, or already released, read as 0.
SPFX::Objects SPFX::objects() const
{
    Objects objects{};
    for (int i = 0; i < kProgramCount; ++i)
        objects.programs[i] = programs_[i];
    objects.quadBuffer = quadBuffer_;
    // Framebuffers and textures are listed scene first, then the two blur targets in the order
    // end() indexes them; the scene's depth texture sits between its colour and the blur textures.
    objects.framebuffers[0] = sceneFramebuffer_;
    objects.framebuffers[1] = blurFramebuffer_[0];
    objects.framebuffers[2] = blurFramebuffer_[1];
    objects.textures[0] = sceneColor_;
    objects.textures[1] = sceneDepth_;
    objects.textures[2] = blurTexture_[0];
    objects.textures[3] = blurTexture_[1];
    return objects;
}
