/*
 * Each function describes one record with a single key at time 0, builds the KVD bytes and wraps
 * them in a CL3 container.
 */
#include "support/KvEffects.h"

#include "support/Cl3Writer.h"
#include "support/KvdWriter.h"

namespace testsupport {

std::vector<std::uint8_t> blinkEffectPackage()
{
    KvdWriter w;
    // Refers into the writer's vector, so another record() call may invalidate it.
    KvdRecord& r = w.record("blink");
    r.flags = kvdStart | kvdEndWithTimeline;
    r.track(4) = {kvdKey(0, {1})};
    Cl3Writer c;
    c.addFile("fx/blink.kvd", w.build());
    return c.build();
}

std::vector<std::uint8_t> cardTransformPackage(float progress)
{
    KvdWriter w;
    KvdRecord& r = w.record("Card");
    r.flags = kvdStart;
    r.track(5) = {kvdKey(0, {progress, 0})};
    Cl3Writer c;
    c.addFile("Kosuri/CardTransform.kvd", w.build());
    return c.build();
}

} // namespace testsupport
