// The matrix stack: the one store of the matrices shaders receive. Fixed
// slots hold the view, the projection, the light's view-projection and the
// matrices derived from them; a stack of 64 model matrices takes push and pop.
//
// A matrix is 16 floats, row-major for row vectors (v' = v · M, translation
// in the last row; A then B is A · B) — the same memory as the math library's
// column-major matrices for column vectors. Main thread only.
#pragma once

#include <cstdint>

// Matrix slots.
enum : std::uint32_t {
    kMatrixView = 2,
    kMatrixProjection = 3,
    kMatrixModelView = 32,
    kMatrixViewProjection = 33,
    kMatrixModelViewProjection = 34,
    kMatrixModelInverse = 35,
    kMatrixModelViewInverse = 36,
    kMatrixModelViewProjectionInverse = 37,
    kMatrixLightViewProjection = 38,
    kMatrixModelStack = 64, // + depth: the model stack entries 0 to 63
    kMatrixSlotCount = 128,
    kMatrixStackDepth = 64,
};

class IMatrixStack {
public:
    virtual ~IMatrixStack() = default;
    virtual bool initialize() = 0;
    virtual void finalize() = 0;
    // View-projection, model-view, model-view-projection and the three inverses.
    virtual void updateDerived() = 0;
    // The new top starts as a copy of the previous one; refused (and
    // reported) when the 64 entries are in use.
    virtual void push() = 0;
    virtual std::int32_t pop() = 0;
    virtual void loadIdentity() = 0;
    virtual bool loadMatrix(const float* m) = 0;
    virtual bool loadMatrixAt(std::uint32_t entry, const float* m) = 0;
    virtual bool getMatrix(std::uint32_t slot, float* out) = 0;
    virtual bool getTop(float* out) = 0;
    // current = m · current (m applied first).
    virtual void multiplyMatrix(const float* m) = 0;
    virtual void lookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ, float upX,
                        float upY, float upZ) = 0;
    virtual void perspective(float fovY, float aspect, float nearZ, float farZ) = 0;
    virtual void orthographic(float left, float right, float bottom, float top, float nearZ, float farZ) = 0;
    virtual void setView(const float* m) = 0;
    virtual void setProjection(const float* m) = 0;
    virtual void setLightViewProjection(const float* m) = 0;
};

class CMatrixStackBase {
public:
    explicit CMatrixStackBase(IMatrixStack* native) : native_(native) {}
    virtual ~CMatrixStackBase() = default;
    IMatrixStack* native() const { return native_; }

protected:
    IMatrixStack* native_;
};

class CMatrixStack : public CMatrixStackBase {
public:
    using CMatrixStackBase::CMatrixStackBase;
    bool initialize() { return native_->initialize(); }
    void finalize() { native_->finalize(); }
    void updateDerived() { native_->updateDerived(); }
    void push() { native_->push(); }
    std::int32_t pop() { return native_->pop(); }
    void loadIdentity() { native_->loadIdentity(); }
    bool loadMatrix(const float* m) { return native_->loadMatrix(m); }
    bool loadMatrixAt(std::uint32_t entry, const float* m) { return native_->loadMatrixAt(entry, m); }
    bool getMatrix(std::uint32_t slot, float* out) { return native_->getMatrix(slot, out); }
    bool getTop(float* out) { return native_->getTop(out); }
    void multiplyMatrix(const float* m) { native_->multiplyMatrix(m); }
    void lookAt(float ex, float ey, float ez, float tx, float ty, float tz, float ux, float uy, float uz)
    {
        native_->lookAt(ex, ey, ez, tx, ty, tz, ux, uy, uz);
    }
    void perspective(float fovY, float aspect, float nearZ, float farZ) { native_->perspective(fovY, aspect, nearZ, farZ); }
    void orthographic(float l, float r, float b, float t, float n, float f) { native_->orthographic(l, r, b, t, n, f); }
    void setView(const float* m) { native_->setView(m); }
    void setProjection(const float* m) { native_->setProjection(m); }
    void setLightViewProjection(const float* m) { native_->setLightViewProjection(m); }
};

// Start-up, right after the graphics device: makes and initialises the stack.
bool createMatrixStack();
// Finalizes and destroys the stack (tests; the game keeps it until exit).
void releaseMatrixStack();
CMatrixStack* matrixGetStack();
bool matrixGet(std::uint32_t slot, float* out);
bool matrixGetTop(float* out);
void matrixUpdateDerived();
