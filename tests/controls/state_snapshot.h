// A snapshot of every part of the viewer state that a key command can change, for tests that
// compare the state before and after a command.
#pragma once

#include <ostream>

#include "controls/viewer_state.h"

namespace viewer {

// Everything a key command can change, except the window (F1 is tested with the real window).
struct Snapshot {
    // The order of the fields matters, because Take fills them by position. A new field also needs
    // its place in the comparison, the output and Take.
    bool lightingOn, reflectionOn, light0On, light1On, smoothShading, positionalLights, wireframe,
        backgroundOn, torusDirty;
    int useTriangleStrip, stepMode, stepPending;
    double turns, segmentsPerTurn;
    float tiltAngle, spinAngle, tiltSpeed, spinSpeed, viewDistance;

    // Floats and doubles are compared exactly, so an expected value must be computed with the same
    // operations as the state. A field left out here would let a change to it go unnoticed.
    bool operator==(const Snapshot& o) const
    {
        return lightingOn == o.lightingOn && reflectionOn == o.reflectionOn &&
               light0On == o.light0On && light1On == o.light1On &&
               smoothShading == o.smoothShading && positionalLights == o.positionalLights &&
               wireframe == o.wireframe && backgroundOn == o.backgroundOn &&
               torusDirty == o.torusDirty && useTriangleStrip == o.useTriangleStrip &&
               stepMode == o.stepMode && stepPending == o.stepPending && turns == o.turns &&
               segmentsPerTurn == o.segmentsPerTurn && tiltAngle == o.tiltAngle &&
               spinAngle == o.spinAngle && tiltSpeed == o.tiltSpeed && spinSpeed == o.spinSpeed &&
               viewDistance == o.viewDistance;
    }
};

// GoogleTest finds this operator through the namespace of Snapshot and uses it to print both sides
// of a failed comparison.
inline std::ostream& operator<<(std::ostream& out, const Snapshot& s)
{
    // At the stream's default six significant digits, two values that differ very slightly can
    // print alike although the comparison failed.
    return out << "{light " << s.lightingOn << " refl " << s.reflectionOn << " l0 " << s.light0On
               << " l1 " << s.light1On << " smooth " << s.smoothShading << " pos "
               << s.positionalLights << " wire " << s.wireframe << " bg " << s.backgroundOn
               << " dirty " << s.torusDirty << " tri " << s.useTriangleStrip << " stepMode "
               << s.stepMode << " pending " << s.stepPending << " turns " << s.turns << " segs "
               << s.segmentsPerTurn << " tilt " << s.tiltAngle << " spin " << s.spinAngle
               << " tiltSpeed " << s.tiltSpeed << " spinSpeed " << s.spinSpeed << " dist "
               << s.viewDistance << "}";
}

// Copies the globals by value, so a snapshot keeps its contents when later commands change the
// state.
inline Snapshot Take()
{
    // Exchanging two neighbours of the same type, such as turns and segmentsPerTurn, would still
    // compile.
    return {lightingOn,       reflectionOn, light0On,     light1On,        smoothShading,
            positionalLights, wireframe,    backgroundOn, torusDirty,      useTriangleStrip,
            stepMode,         stepPending,  turns,        segmentsPerTurn, tiltAngle,
            spinAngle,        tiltSpeed,    spinSpeed,    viewDistance};
}

}  // namespace viewer
