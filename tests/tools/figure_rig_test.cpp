// The dancers' leg solver, on its own: legs solved for tables of hips and foot places are put
// together again joint by joint from the turns it returns, and the foot must land where it
// was placed, turned as it was placed, with the knee bending forward.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "figure_rig.h"

namespace player::showgen {
namespace {

// kStage is the height of the stage surface that the solver stands feet on; z points up, and kSide
// is the x axis.
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kStage = -1.0f;
const Vector kUp(0.0f, 0.0f, 1.0f);
const Vector kSide(1.0f, 0.0f, 0.0f);

// Degrees to radians: 180 gives kPi.
float deg(float d) { return d * kPi / 180.0f; }

// The opening dancer's right leg.
const Leg kLeg{Vector(-6.0f, 0.0f, -4.0f), 23.0f, 22.0f, 4.0f, 2.6f, 10.5f};

// World positions of the hip, knee and ankle joints, and the foot's world rotation, rebuilt from
// the solver's turns.
struct Chain {
    Vector hip, knee, ankle;
    Rotation foot;
};

Chain chainOf(const Leg& leg, Vector hipAt, const Rotation& hips, const LegTurns& turns) {
    Chain c;
    // The turns compose from the hips outward: the thigh turns relative to the hips, the shin
    // relative to the thigh, and the foot relative to the shin.
    const Rotation thigh = hips * turns.thigh, shin = thigh * turns.shin;
    // The hip joint is offset from hipAt by the turned hipJoint: with unturned hips at (0, 0, 50)
    // and hipJoint (-6, 0, -4) the hip lands at (-6, 0, 46).
    c.hip = hipAt + hips * leg.hipJoint;
    // Each bone hangs along its own -z, so an unturned thigh of 23 puts the knee 23 below the hip.
    c.knee = c.hip + thigh * Vector(0.0f, 0.0f, -leg.thigh);
    c.ankle = c.knee + shin * Vector(0.0f, 0.0f, -leg.shin);
    c.foot = shin * turns.foot;
    return c;
}

void expectNear(Vector a, Vector b, float eps, const char* what) {
    // Each component is checked on its own, so a failure names the axis and the `what` that
    // differ.
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
}

void expectSameTurn(const Rotation& a, const Rotation& b, float eps) {
    // The rotation's x, y and z vectors are compared in turn, so two rotations match only when all
    // nine numbers agree within eps.
    expectNear(a.x, b.x, eps, "x axis");
    expectNear(a.y, b.y, eps, "y axis");
    expectNear(a.z, b.z, eps, "z axis");
}

// The knee ahead of the line from hip to ankle, on the foot's front side.
float kneeAhead(const Chain& c, const FootPlace& place) {
    // A yaw of 0 faces the foot along -y, the same side as the toes at -toeFront in
    // solePoints-style corners below.
    const Vector front(std::sin(place.yaw), -std::cos(place.yaw), 0.0f);
    const Vector line = normalised(c.ankle - c.hip);
    const Vector out = c.knee - c.hip;
    // Removing the part of hip-to-knee that lies along the hip-to-ankle line leaves the knee's
    // sideways offset; a positive dot with front puts the knee ahead.
    const Vector across = out - line * dot(out, line);
    return dot(across, front);
}

TEST(FigureRig, ATurnGivesBackTheRotationItCameFrom) {
    const struct {
        Vector axis;
        float degrees;
    } cases[] = {{kSide, 30.0f}, {kUp, -120.0f}, {normalised(Vector(1.0f, 2.0f, -0.5f)), 75.0f},
                 {normalised(Vector(-0.3f, 0.2f, 1.0f)), 179.0f}, {kUp, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        // Each case is followed by a 10 degree turn about x, so the 0 degree case tests that 10
        // degree turn alone.
        const Rotation r = Rotation::about(c.axis, deg(c.degrees)) * Rotation::about(kSide, deg(10.0f));
        const Turn t = r.turn();
        // Rebuilding from the returned axis and angle must give r again, and the angle must stay
        // at most pi; the 179 degree case lies close to that bound.
        expectSameTurn(Rotation::about(t.axis, t.angle), r, 1e-4f);
        EXPECT_LE(t.angle, kPi + 1e-5f);
        // r times its inverse must give the identity Rotation.
        expectSameTurn(r * r.inverse(), Rotation{}, 1e-5f);
    }
}

TEST(FigureRig, ASolvedLegPutsTheFootWhereItWasPlacedAndBendsTheKneeForward) {
    const struct {
        const char* name;
        Vector hips;
        float hipYaw, hipRoll;
        FootPlace place;
    } cases[] = {
        {"standing under the hip", Vector(0.0f, 0.0f, 50.0f), 0.0f, 0.0f, {Vector(-6.0f, 0.0f, 0.0f), 0.0f, 0.0f, 0.0f}},
        {"crouching", Vector(0.0f, 3.0f, 36.0f), 0.0f, 0.0f, {Vector(-6.0f, 0.0f, 0.0f), 0.0f, 0.0f, 0.0f}},
        {"turned, hips tipped", Vector(2.0f, -1.0f, 48.0f), 40.0f, 6.0f, {Vector(-4.0f, -3.0f, 0.0f), deg(30.0f), 0.0f, 0.0f}},
        {"on the toes", Vector(0.0f, 0.0f, 48.0f), 0.0f, 0.0f, {Vector(-6.0f, 2.0f, 0.0f), 0.0f, 0.0f, deg(35.0f)}},
        {"on the heel", Vector(0.0f, 0.0f, 49.0f), 0.0f, 0.0f, {Vector(-6.0f, -2.0f, 0.0f), 0.0f, 0.0f, deg(-15.0f)}},
        {"lifted forward", Vector(0.0f, 0.0f, 48.0f), 0.0f, 0.0f, {Vector(-6.0f, -20.0f, 0.0f), 0.0f, 18.0f, deg(40.0f)}},
        {"a side step", Vector(0.0f, 0.0f, 47.0f), -25.0f, 0.0f, {Vector(-14.0f, 2.0f, 0.0f), deg(-25.0f), 0.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The hips are yawed about z after being rolled about y.
        const Rotation hips = Rotation::about(kUp, deg(c.hipYaw)) * Rotation::about(Vector(0.0f, 1.0f, 0.0f), deg(c.hipRoll));
        // The solver's turns are rebuilt joint by joint by chainOf, so the checks below do not
        // depend on how solveLeg reached them.
        const Chain chain = chainOf(kLeg, c.hips, hips, solveLeg(kLeg, c.hips, hips, c.place, kStage));
        expectNear(chain.ankle, ankleFor(kLeg, c.place, kStage), 1e-3f, "ankle");
        // footOrientation gives the turn the placed foot should have.
        expectSameTurn(chain.foot, footOrientation(c.place), 1e-4f);
        EXPECT_GT(kneeAhead(chain, c.place), 0.0f) << "the knee bends backwards";
        // The sole's lowest corner is on the stage (or as high as the foot was lifted).
        float lowest = 1e30f;
        // The heel corner lies heelBack behind the ankle and the toe corner toeFront in front,
        // both ankleHeight below it in the foot's frame.
        for (const Vector corner : {Vector(0.0f, kLeg.heelBack, -kLeg.ankleHeight), Vector(0.0f, -kLeg.toeFront, -kLeg.ankleHeight)})
            lowest = std::min(lowest, (chain.ankle + chain.foot * corner).z);
        // The lowest corner must sit at kStage plus the lift: for "lifted forward", -1 + 18 = 17.
        EXPECT_NEAR(lowest, kStage + c.place.lift, 1e-3f);
    }
}

TEST(FigureRig, AFootOutOfReachIsApproachedWithTheLegStraightNeverPushedUnderTheStage) {
    // A hip at 60 puts the hip joint at 56, and the thigh and shin together span only 23 + 22 =
    // 45.
    const Vector hipAt(0.0f, 0.0f, 60.0f);
    const FootPlace far{Vector(-6.0f, 0.0f, 0.0f), 0.0f, 0.0f, 0.0f};
    const Chain chain = chainOf(kLeg, hipAt, Rotation{}, solveLeg(kLeg, hipAt, Rotation{}, far, kStage));
    // With the leg straight, hip to ankle is the two bone lengths, within 0.2.
    EXPECT_NEAR((chain.ankle - chain.hip).length(), kLeg.thigh + kLeg.shin, 0.2f);
    // The ankle stays above where the placed foot would put it instead of being pulled down to it.
    EXPECT_GT(chain.ankle.z, ankleFor(kLeg, far, kStage).z);
    // highestHips, which also takes the foot place and the stage height, must report a height
    // below 60, confirming the place is out of reach from there.
    EXPECT_LT(highestHips(kLeg, Vector(0.0f, 0.0f, 0.0f), Rotation{}, far, kStage), hipAt.z);
}

TEST(FigureRig, ALegWhoseAnkleRestsKeepsItsRestAndStandsOnHeelOrToes) {
    const float rest = deg(-8.0f);
    const FootPlace place{Vector(-6.0f, 1.0f, 0.0f), deg(20.0f), 0.0f, 0.0f};
    const Rotation flat = Rotation::about(kUp, place.yaw);
    // The heel and toe points of the flat, yawed foot on the stage: the places one end must keep
    // when it bears the weight.
    const Vector heel = Vector(place.spot.x, place.spot.y, kStage) + flat * Vector(0.0f, kLeg.heelBack, 0.0f);
    const Vector toes = Vector(place.spot.x, place.spot.y, kStage) + flat * Vector(0.0f, -kLeg.toeFront, 0.0f);
    const struct {
        const char* name;
        float hipY, wanted;
        bool heelDown;
        float near;  // how near the hips come to where they were wanted
    } cases[] = {{"standing", 1.0f, 51.5f, false, 0.3f},
                 {"sitting back", 4.0f, 48.0f, false, 0.3f},
                 {"a deep crouch, up on the toes", 4.0f, 34.0f, false, 0.3f},
                 {"a dip with the heel kept down (the hips stay higher)", 1.0f, 50.0f, true, 2.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The hip starts at z 0 because solveRestingLeg returns the height it reaches, and the
        // chain is then rebuilt at that height.
        const Vector hipAt(0.0f, c.hipY, 0.0f);
        const RestingLeg leg = solveRestingLeg(kLeg, hipAt, Rotation{}, place, kStage, rest, c.wanted, 60.0f, c.heelDown);
        EXPECT_NEAR(leg.hipHeight, c.wanted, c.near);
        // The foot keeps its resting turn of -8 degrees about x relative to the shin in every
        // case.
        expectSameTurn(leg.turns.foot, Rotation::about(kSide, rest), 1e-4f);
        const Chain chain = chainOf(kLeg, Vector(0.0f, c.hipY, leg.hipHeight), Rotation{}, leg.turns);
        // A small tolerance lets a straight knee pass while still catching a backward bend.
        EXPECT_GT(kneeAhead(chain, place), -1e-3f) << "the knee bends backwards";
        const Vector worldHeel = chain.ankle + chain.foot * Vector(0.0f, kLeg.heelBack, -kLeg.ankleHeight);
        const Vector worldToes = chain.ankle + chain.foot * Vector(0.0f, -kLeg.toeFront, -kLeg.ankleHeight);
        // Whichever end bears the weight is where the flat foot had it; the other is above.
        const bool onHeel = (worldHeel - heel).length() < 1e-2f;
        const bool onToes = (worldToes - toes).length() < 1e-2f;
        EXPECT_TRUE(onHeel || onToes);
        // Neither end of the sole goes below the stage, within 1e-3.
        EXPECT_GE(std::min(worldHeel.z, worldToes.z), kStage - 1e-3f);
        // When the heel is asked to stay down it must be the end that bears the weight; otherwise
        // either end may.
        if (c.heelDown) {
            EXPECT_TRUE(onHeel);
        }
    }
}

}  // namespace
}  // namespace player::showgen
