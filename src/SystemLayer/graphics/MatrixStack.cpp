// The matrix stack. The arithmetic is the math library's, whose column-major
// product A × B is the product B · A of the row-major description used here:
// so "V · P" is m4Mul(P, V), and so on.
#include "SystemLayer/graphics/MatrixStack.h"

#include <cstring>

#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/math/MgsMath.h"
#include "SystemLayer/graphics/DeviceObjects.h"

namespace {

// Keeps the matrices in one float buffer, 16 floats per slot. Changing the view, the projection or
// the top of the model stack leaves the derived slots as they were until updateDerived() runs.
// Apart from initialize() and finalize(), the methods that touch matrices expect the buffer to
// exist and don't check for it.
class IWin32MatrixStack final : public IMatrixStack {
public:
    bool initialize() override
    {
        // A repeated call reuses the buffer and only resets its contents. The size is 128 slots of
        // 16 floats, 8192 bytes.
        if (matrices_ == nullptr)
            matrices_ = static_cast<float*>(deviceAlloc(sizeof(float) * 16 * kMatrixSlotCount, "MatrixStackBuffer"));
        if (matrices_ == nullptr)
            return false;
        // Slots with no named use become identity too, so getMatrix() gives defined values for any
        // slot below 128.
        for (std::uint32_t slot = 0; slot < kMatrixSlotCount; ++slot)
            m4MakeIdentity(at(slot));
        depth_ = 0;
        return true;
    }

    void finalize() override
    {
        deviceFree(matrices_);
        matrices_ = nullptr;
        depth_ = 0;
    }

    void updateDerived() override
    {
        const float* view = at(kMatrixView);
        const float* projection = at(kMatrixProjection);
        const float* model = top();
        // The order matters: model-view-projection reads the view-projection made here, and the
        // last two inverses read products made above them.
        m4Mul(at(kMatrixViewProjection), projection, view);                     // V · P
        m4Mul(at(kMatrixModelView), view, model);                               // M · V
        m4Mul(at(kMatrixModelViewProjection), at(kMatrixViewProjection), model); // M · VP
        m4Inverse(at(kMatrixModelInverse), model);
        m4Inverse(at(kMatrixModelViewInverse), at(kMatrixModelView));
        m4Inverse(at(kMatrixModelViewProjectionInverse), at(kMatrixModelViewProjection));
    }

    // The model stack holds 64 entries: a push at depth 63 has nowhere to go
    // and is refused, so the matrices past the stack are never written.
    void push() override
    {
        if (depth_ >= static_cast<std::int32_t>(kMatrixStackDepth) - 1) {
            diagPrint("matrix stack: push at depth %d refused, the stack is full\n", depth_);
            return;
        }
        // The copy goes in before depth_ moves, while top() is still the old entry. At depth 62 it
        // fills slot 64 + 63 = 127, the last one in the buffer.
        std::memcpy(at(kMatrixModelStack + depth_ + 1), top(), sizeof(float) * 16);
        ++depth_;
    }

    // Returns the depth after the pop; at depth 0 it stays at 0. The popped matrix stays in memory
    // until a later push or load overwrites it.
    std::int32_t pop() override
    {
        if (depth_ > 0)
            --depth_;
        return depth_;
    }

    void loadIdentity() override { m4MakeIdentity(top()); }

    bool loadMatrix(const float* m) override
    {
        if (m == nullptr)
            return false;
        std::memcpy(top(), m, sizeof(float) * 16);
        return true;
    }

    // The entry counts from the bottom of the stack, not from the top, and depth_ doesn't move:
    // entry 5 is slot 69 whatever the depth.
    bool loadMatrixAt(std::uint32_t entry, const float* m) override
    {
        if (entry >= kMatrixStackDepth || m == nullptr)
            return false;
        std::memcpy(at(kMatrixModelStack + entry), m, sizeof(float) * 16);
        return true;
    }

    bool getMatrix(std::uint32_t slot, float* out) override
    {
        if (slot >= kMatrixSlotCount || out == nullptr)
            return false;
        std::memcpy(out, at(slot), sizeof(float) * 16);
        return true;
    }

    bool getTop(float* out) override
    {
        if (out == nullptr)
            return false;
        std::memcpy(out, top(), sizeof(float) * 16);
        return true;
    }

    void multiplyMatrix(const float* m) override
    {
        if (m == nullptr)
            return;
        // The product is written over the top, so its old value is copied first and the
        // multiplication doesn't read the matrix it is overwriting.
        float current[16];
        std::memcpy(current, top(), sizeof current);
        m4Mul(top(), current, m); // m · current
    }

    void lookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ, float upX, float upY,
                float upZ) override
    {
        m4MakeLookAt(at(kMatrixView), Vec3{eyeX, eyeY, eyeZ}, Vec3{targetX, targetY, targetZ}, Vec3{upX, upY, upZ});
    }

    // Shares the projection slot with orthographic() and setProjection(), so the latest call wins.
    void perspective(float fovY, float aspect, float nearZ, float farZ) override
    {
        m4MakePerspective(at(kMatrixProjection), fovY, aspect, nearZ, farZ);
    }

    void orthographic(float left, float right, float bottom, float top, float nearZ, float farZ) override
    {
        m4MakeOrthographic(at(kMatrixProjection), left, right, bottom, top, nearZ, farZ);
    }

    void setView(const float* m) override { copyInto(kMatrixView, m); }
    void setProjection(const float* m) override { copyInto(kMatrixProjection, m); }
    void setLightViewProjection(const float* m) override { copyInto(kMatrixLightViewProjection, m); }

private:
    float* at(std::uint32_t slot) { return matrices_ + slot * 16; }
    float* top() { return at(kMatrixModelStack + static_cast<std::uint32_t>(depth_)); }
    // A null matrix leaves the slot as it was.
    void copyInto(std::uint32_t slot, const float* m)
    {
        if (m != nullptr)
            std::memcpy(at(slot), m, sizeof(float) * 16);
    }

    float* matrices_ = nullptr;
    std::int32_t depth_ = 0;
};

CMatrixStack* globalStack = nullptr;

} // namespace

bool createMatrixStack()
{
    if (globalStack != nullptr)
        return true;
    // The wrapper only forwards to the native object and doesn't destroy it, so each failure path
    // below and releaseMatrixStack() delete both.
    auto* native = deviceNew<IWin32MatrixStack>("MatrixStackNativeInstance");
    CMatrixStack* wrapper = native != nullptr ? deviceNew<CMatrixStack>("MatrixStackGlobalInstance", native) : nullptr;
    if (wrapper == nullptr) {
        deviceDelete(native);
        return false;
    }
    if (!wrapper->initialize()) {
        native->finalize();
        deviceDelete(wrapper);
        deviceDelete(native);
        return false;
    }
    globalStack = wrapper;
    // Counted only once the stack is complete, so each birth pairs with the one death reported on
    // release.
    deviceObjectBorn(DeviceObjectKind::MatrixStack);
    return true;
}

void releaseMatrixStack()
{
    if (globalStack == nullptr)
        return;
    // The native pointer is kept in the wrapper, so it must be read before the wrapper is deleted.
    // The cast holds because createMatrixStack() installs no other type.
    auto* native = static_cast<IWin32MatrixStack*>(globalStack->native());
    deviceDelete(globalStack);
    globalStack = nullptr;
    native->finalize();
    deviceDelete(native);
    deviceObjectDied(DeviceObjectKind::MatrixStack);
}

CMatrixStack* matrixGetStack()
{
    return globalStack;
}

// Returns false and leaves out unwritten while there is no stack.
bool matrixGet(std::uint32_t slot, float* out)
{
    return globalStack != nullptr && globalStack->getMatrix(slot, out);
}

bool matrixGetTop(float* out)
{
    return globalStack != nullptr && globalStack->getTop(out);
}

void matrixUpdateDerived()
{
    if (globalStack != nullptr)
        globalStack->updateDerived();
}
