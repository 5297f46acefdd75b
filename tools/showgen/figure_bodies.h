// Figure bodies: the meshes of the two dancers, one per node of their shared layout, each a
// closed surface whose vertices are shared (smooth shading, outlines only on the silhouette),
// and each limb rounded at both joints so that two limbs meeting at a joint close over it.
//
// Frames are the file's (z up); a figure faces -y with its right side at -x. The right side's
// limbs are built here; the left side's are their mirror images.
#pragma once

#include "geometry.h"

namespace player::showgen {

// A dancer's build: the lengths of the body and the shape of the person.
struct Build {
    float torsoHeight;   // hips to neck
    float shoulderX;     // shoulder joint distance from the middle
    float hipX;          // hip joint distance from the middle
    float upperArm, forearm, thigh, shin;
    float limbRadius;    // the upper arm's at the shoulder; the other limbs follow from it
    float ankleHeight, heelBack, toeFront;  // the foot: ankle above the sole, heel and toes from the ankle
    bool woman;          // a woman's proportions, her hair and a skirt; else a man in a hat and tails
};

// The hip joints sit this far below the hips' node.
constexpr float kHipJointDrop = 4.0f;

// Hips to neck, with the pelvis the thighs hang from and the shoulders the arms hang from.
Geometry torsoBody(const Build& b);
// The neck and the head with a face, her hair or his hat; the node sits at the neck's base.
Geometry headBody(const Build& b);
Geometry upperArmBody(const Build& b);
Geometry forearmBody(const Build& b);
// The right hand from the wrist: palm towards the body, fingers together, the thumb forward.
Geometry handBody(const Build& b);
Geometry thighBody(const Build& b);
Geometry shinBody(const Build& b);
// The right shoe from the ankle: the sole flat at -ankleHeight from heelBack behind to toeFront
// in front.
Geometry footBody(const Build& b);
// Hung from the hips at their node: her skirt, or the tails of his coat.
Geometry hemBody(const Build& b);

}  // namespace player::showgen
