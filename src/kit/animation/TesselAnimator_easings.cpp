// The easing curves of TesselAnimator. Each maps raw progress t (0 at the start, 1 at the end;
// the finishing tick may pass a little more than 1) to a value between start a and end b.

#include "TesselAnimator.h"

#include <cmath>

namespace {

// This is π/2, so halfPi * t sweeps a quarter of a sine wave as t runs from 0 to 1.
constexpr double halfPi = 1.5707963267948966;

// Every InOut curve is its family's In curve up to the midpoint and its Out curve after it.
template <double (*In)(double, double, double), double (*Out)(double, double, double)>
double inOut(double a, double b, double t) {
    const double middle = a + (b - a) / 2;
    // For t above 0.5, abs(1 - 2t) equals 2t - 1, so both halves run their curve over 0 to 1: t =
    // 0.25 gives In(a, middle, 0.5) and t = 0.75 gives Out(middle, b, 0.5).
    return t <= 0.5 ? In(a, middle, 2 * t) : Out(middle, b, std::abs(1 - 2 * t));
}

// The bounce shape: four parabolas, the last one settling just short of 1 (B(1) = 0.99765...).
double bounce(double u) {
    // Trace: u = 0.2 gives 7.5625 x 0.04 = 0.3025, and u = 0.5454 sits at the floor of the second
    // parabola, 0.75.
    if (u < 0.3636)
        return 7.5625 * u * u;
    if (u < 0.7272)
        return 7.5625 * std::pow(u - 0.5454, 2) + 0.75;
    if (u < 0.909)
        return 7.5625 * std::pow(u - 0.8181, 2) + 0.9375;
    return 7.5625 * std::pow(u - 0.9581, 2) + 0.984375;
}

} // namespace

double TesselAnimator::easeLinear(double a, double b, double t) {
    // From 10 to 30, t = 0.25 gives 7.5 + 7.5 = 15.
    return a * (1 - t) + b * t;
}

double TesselAnimator::easeQuadIn(double a, double b, double t) {
    return (b - a) * t * t + a;
}

double TesselAnimator::easeQuadOut(double a, double b, double t) {
    // Equal to (b - a)(2t - t²) + a, so t = 0.5 already covers three quarters of the way.
    return -(b - a) * t * (t - 2) + a;
}

double TesselAnimator::easeQuadInOut(double a, double b, double t) {
    return inOut<easeQuadIn, easeQuadOut>(a, b, t);
}

double TesselAnimator::easeCubicIn(double a, double b, double t) {
    return (b - a) * std::pow(t, 3) + a;
}

double TesselAnimator::easeCubicOut(double a, double b, double t) {
    // At t = 0.5 this covers 1 - 0.125 = 0.875 of the way.
    return (b - a) * (std::pow(t - 1, 3) + 1) + a;
}

double TesselAnimator::easeCubicInOut(double a, double b, double t) {
    return inOut<easeCubicIn, easeCubicOut>(a, b, t);
}

double TesselAnimator::easeQuartIn(double a, double b, double t) {
    return (b - a) * std::pow(t, 4) + a;
}

double TesselAnimator::easeQuartOut(double a, double b, double t) {
    return (b - a) * (1 - std::pow(t - 1, 4)) + a;
}

double TesselAnimator::easeQuartInOut(double a, double b, double t) {
    return inOut<easeQuartIn, easeQuartOut>(a, b, t);
}

double TesselAnimator::easeQuintIn(double a, double b, double t) {
    return (b - a) * std::pow(t, 5) + a;
}

double TesselAnimator::easeQuintOut(double a, double b, double t) {
    return (b - a) * (std::pow(t - 1, 5) + 1) + a;
}

double TesselAnimator::easeQuintInOut(double a, double b, double t) {
    return inOut<easeQuintIn, easeQuintOut>(a, b, t);
}

double TesselAnimator::easeSineIn(double a, double b, double t) {
    // sin(halfPi * t - halfPi) runs from -1 at t = 0 to 0 at t = 1, giving exactly a and b.
    return (b - a) * (1 + std::sin(halfPi * t - halfPi)) + a;
}

double TesselAnimator::easeSineOut(double a, double b, double t) {
    return (b - a) * std::sin(halfPi * t) + a;
}

double TesselAnimator::easeSineInOut(double a, double b, double t) {
    return inOut<easeSineIn, easeSineOut>(a, b, t);
}

double TesselAnimator::easeExpoIn(double a, double b, double t) {
    // At t = 0 this gives a + (b - a)/1024, not exactly a; at t = 1 it gives b.
    return (b - a) * std::pow(2, 10 * (t - 1)) + a;
}

double TesselAnimator::easeExpoOut(double a, double b, double t) {
    // Mirror of ExpoIn: it starts at a but reaches only 1023/1024 of the way at t = 1.
    return (b - a) * (1 - std::pow(2, -10 * t)) + a;
}

double TesselAnimator::easeExpoInOut(double a, double b, double t) {
    return inOut<easeExpoIn, easeExpoOut>(a, b, t);
}

double TesselAnimator::easeCircIn(double a, double b, double t) {
    // For t above 1, 1 - t² is negative and sqrt returns NaN, which the wrapper's apply leaves
    // unapplied.
    return -(b - a) * (std::sqrt(1 - t * t) - 1) + a;
}

double TesselAnimator::easeCircOut(double a, double b, double t) {
    return (b - a) * std::sqrt(1 - (t - 1) * (t - 1)) + a;
}

double TesselAnimator::easeCircInOut(double a, double b, double t) {
    return inOut<easeCircIn, easeCircOut>(a, b, t);
}

double TesselAnimator::easeElasticIn(double a, double b, double t) {
    // The formula divides by zero at t = 1, where its limit is the end value.
    if (t == 1)
        return b;
    // Near t = 1, sin(25(t - 1))/(t - 1) tends to 25, and 0.04 x 25 = 1, which is why the limit is
    // b.
    return (b - a) * (0.04 * t / (t - 1)) * std::sin(25 * (t - 1)) + a;
}

double TesselAnimator::easeElasticOut(double a, double b, double t) {
    // The formula divides by zero at t = 0, the first tick of every operation; its limit there
    // is the start value.
    if (t == 0)
        return a;
    // Near 0, (0.04 - 0.04/t) sin(25t) tends to -0.04 x 25 = -1, cancelling the +1; at t = 1 the
    // first term vanishes and the value is b.
    return (b - a) * ((0.04 - 0.04 / t) * std::sin(25 * t) + 1) + a;
}

double TesselAnimator::easeElasticInOut(double a, double b, double t) {
    return inOut<easeElasticIn, easeElasticOut>(a, b, t);
}

double TesselAnimator::easeBackIn(double a, double b, double t) {
    // The factor 2.70158t - 1.70158 is negative below t ≈ 0.63, so the value first moves past a
    // away from b before turning; t = 1 gives b.
    return (b - a) * t * t * (2.70158 * t - 1.70158) + a;
}

double TesselAnimator::easeBackOut(double a, double b, double t) {
    const double u = t - 1;
    // At t = 0, u = -1 gives -1 + 1 = 0, so a; the value overshoots past b before settling there
    // at t = 1.
    return (b - a) * (u * u * (2.70158 * u + 1.70158) + 1) + a;
}

double TesselAnimator::easeBackInOut(double a, double b, double t) {
    return inOut<easeBackIn, easeBackOut>(a, b, t);
}

double TesselAnimator::easeBounceIn(double a, double b, double t) {
    // bounce(1) = 0.99765..., so t = 0 starts about 0.0023 of the way from a, and t = 1 gives
    // bounce(0) = 0, exactly b.
    return (b - a) * (1 - bounce(1 - t)) + a;
}

double TesselAnimator::easeBounceOut(double a, double b, double t) {
    // Ends at bounce(1), just short of b.
    return (b - a) * bounce(t) + a;
}

double TesselAnimator::easeBounceInOut(double a, double b, double t) {
    return inOut<easeBounceIn, easeBounceOut>(a, b, t);
}

std::map<int, TesselAnimator::EasingFunction> TesselAnimator::makeEasingFunctions() {
    // Keyed by each enumerator's int value; the 31 entries run from Linear to BounceInOut.
    return {
        {int(Easings::Linear), easeLinear},
        {int(Easings::QuadIn), easeQuadIn},
        {int(Easings::QuadOut), easeQuadOut},
        {int(Easings::QuadInOut), easeQuadInOut},
        {int(Easings::CubicIn), easeCubicIn},
        {int(Easings::CubicOut), easeCubicOut},
        {int(Easings::CubicInOut), easeCubicInOut},
        {int(Easings::QuartIn), easeQuartIn},
        {int(Easings::QuartOut), easeQuartOut},
        {int(Easings::QuartInOut), easeQuartInOut},
        {int(Easings::QuintIn), easeQuintIn},
        {int(Easings::QuintOut), easeQuintOut},
        {int(Easings::QuintInOut), easeQuintInOut},
        {int(Easings::SineIn), easeSineIn},
        {int(Easings::SineOut), easeSineOut},
        {int(Easings::SineInOut), easeSineInOut},
        {int(Easings::ExpoIn), easeExpoIn},
        {int(Easings::ExpoOut), easeExpoOut},
        {int(Easings::ExpoInOut), easeExpoInOut},
        {int(Easings::CircIn), easeCircIn},
        {int(Easings::CircOut), easeCircOut},
        {int(Easings::CircInOut), easeCircInOut},
        {int(Easings::ElasticIn), easeElasticIn},
        {int(Easings::ElasticOut), easeElasticOut},
        {int(Easings::ElasticInOut), easeElasticInOut},
        {int(Easings::BackIn), easeBackIn},
        {int(Easings::BackOut), easeBackOut},
        {int(Easings::BackInOut), easeBackInOut},
        {int(Easings::BounceIn), easeBounceIn},
        {int(Easings::BounceOut), easeBounceOut},
        {int(Easings::BounceInOut), easeBounceInOut},
    };
}
